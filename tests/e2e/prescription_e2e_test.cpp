// The blank prescription leaves the page as a blob download of a PDF, as the
// page's savePdfFile hands it over where there is no save-file picker: the
// native save dialog offers the proposed name with the PDF filter, and the
// file written there is the whole PDF, one that a reader opens.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "host_test_support.h"
#include "shell/gtk/gobject_ptr.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::js_string;
using shell::gtk::GCharPtr;
using shell::gtk::GErrorPtr;
using shell::gtk::out;

// An A5 blank prescription written by the page's PDF writer around a known
// 840 × 1190 JPEG; a unit test of the writer keeps it byte for byte in step.
fs::path sample_pdf() { return fs::path(__FILE__).parent_path() / "blank_prescription_a5.pdf"; }

const std::string kProposedName = "ordonnance_vide_Nomeny_Luc_2026-03-01.pdf";

// The page's download of a PDF blob, the link removed at once and the blob's
// address revoked one second after the click.
std::string download_script(const std::string& bytes, const std::string& name) {
  GCharPtr base64(g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
  return "const bytes = Uint8Array.from(atob(" + js_string(base64.get()) + "), (c) => c.charCodeAt(0));\n" +
         "const url = URL.createObjectURL(new Blob([bytes], { type: 'application/pdf' }));\n"
         "const link = document.createElement('a');\n"
         "link.href = url;\n"
         "link.download = " + js_string(name) + ";\n"
         "document.body.append(link);\n"
         "link.click();\n"
         "link.remove();\n"
         "setTimeout(() => URL.revokeObjectURL(url), 1000);\n"
         "return 'clicked';";
}

struct Run {
  bool started = false;
  int status = -1;
  std::string out;
  std::string err;
};

Run run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  GCharPtr output, errors;
  GErrorPtr error;
  Run result;
  result.started = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, out(output),
                                out(errors), &result.status, out(error));
  result.out = output ? output.get() : "";
  result.err = error ? error->message : (errors ? errors.get() : "");
  return result;
}

// Answers as the scripted dialogs, the save dialog only after a person's
// pause, blocking the main thread meanwhile as the real dialog does.
class PausingSaveDialogs : public shell::Dialogs {
 public:
  PausingSaveDialogs(doubles::ScriptedDialogs& script, std::chrono::milliseconds pause) : script_(script), pause_(pause) {}
  std::optional<fs::path> save_file(const shell::FileDialogOptions& options) override {
    std::this_thread::sleep_for(pause_);
    return script_.save_file(options);
  }
  std::optional<fs::path> open_file(const shell::FileDialogOptions& options) override {
    return script_.open_file(options);
  }
  shell::MessageAnswer message(const std::string& title, const std::string& text,
                               shell::MessageButtons buttons) override {
    return script_.message(title, text, buttons);
  }
  void open_external(const fs::path& file) override { script_.open_external(file); }

 private:
  doubles::ScriptedDialogs& script_;
  std::chrono::milliseconds pause_;
};

void expect_saved_through_the_dialog(e2e::Harness& app, const fs::path& target) {
  const std::string pdf = test_support::read_bytes(sample_pdf());
  ASSERT_GT(pdf.size(), 1000u) << sample_pdf();
  auto clicked = app.js(download_script(pdf, kProposedName));
  ASSERT_TRUE(clicked.ok()) << clicked.error();
  EXPECT_TRUE(app.pump_until([&] { return fs::exists(target) && test_support::read_bytes(target) == pdf; }, 15s))
      << (fs::exists(target) ? fs::file_size(target) : 0) << " bytes written of " << pdf.size();

  const auto calls = app.dialogs().calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, doubles::ScriptedDialogs::Kind::Save);
  EXPECT_EQ(calls[0].options.default_name, kProposedName);
  EXPECT_EQ(calls[0].options.filter.name, "Fichier PDF");
  EXPECT_EQ(calls[0].options.filter.extensions, std::vector<std::string>{"pdf"});

  const Run info = run({"pdfinfo", target.string()});
  ASSERT_TRUE(info.started) << info.err;
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.err, "");
  const auto says = [&](const char* line) { return std::regex_search(info.out, std::regex(line)); };
  EXPECT_TRUE(says("\nPages: +1\n")) << info.out;
  EXPECT_TRUE(says("\nPage size: +420 x 595 pts \\(A5\\)\n")) << info.out;
  EXPECT_TRUE(says("\nPDF version: +1\\.4\n")) << info.out;
}

TEST(PrescriptionE2e, ThePdfDownloadIsOfferedUnderItsNameAndWrittenWhole) {
  e2e::Harness app;
  const fs::path target = app.root() / "Documents" / kProposedName;
  fs::create_directories(target.parent_path());
  app.dialogs().answer_file(target);
  app.start();
  expect_saved_through_the_dialog(app, target);
}

TEST(PrescriptionE2e, AUserWhoTakesLongerThanTheBlobLivesStillGetsTheWholeFile) {
  e2e::Harness app;
  const fs::path target = app.root() / "ordonnance.pdf";
  app.builder().dialogs(std::make_shared<PausingSaveDialogs>(app.dialogs(), 2500ms));
  app.dialogs().answer_file(target);
  app.start();
  expect_saved_through_the_dialog(app, target);
}

}  // namespace
