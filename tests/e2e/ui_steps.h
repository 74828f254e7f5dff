// Steps shared by the end-to-end tests of the stored document: what is in the
// state database, and what a person does in the window.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "e2e/harness.h"
#include "e2e/keys.h"
#include "e2e/pointer.h"
#include "host_test_support.h"

namespace e2e::steps {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline fs::path database(const Harness& app) { return app.data_dir() / "tessaroune.sqlite3"; }

// The document stored in a database file, once there is one.
inline std::optional<std::string> stored(const fs::path& file) {
  if (!fs::exists(file)) return std::nullopt;
  try {
    test_support::Db db(file);
    return db.text("SELECT value FROM app_state WHERE key = 'state'");
  } catch (const std::exception&) {
    return std::nullopt;  // the table is not there yet
  }
}

// Waits until the live database holds a document (that passes `ok`).
inline std::string wait_stored(Harness& app, const std::function<bool(const std::string&)>& ok = {}) {
  std::string text;
  app.pump_until(
      [&] {
        auto value = stored(database(app));
        if (value && (!ok || ok(*value))) text = *value;
        return !text.empty();
      },
      15s);
  return text;
}

// A fact about a document, worked out by the page's own JSON (`d` is the document).
inline std::string describe(Harness& app, const std::string& document, const std::string& expression) {
  auto out = app.js("const d = JSON.parse(" + js_string(document) + "); return String(" + expression + ");");
  return out ? *out : "error: " + out.error();
}

// Calls a host command from the page: "ok:<json>" or "rejected:<error>".
inline std::string invoke(Harness& app, const std::string& command, const std::string& args = "{}") {
  auto out = app.js("try { return 'ok:' + JSON.stringify(await window.__TESSAROUNE__.invoke(" +
                    js_string(command) + ", " + args + ")); } catch (e) { return 'rejected:' + e; }");
  return out ? *out : "harness error: " + out.error();
}

// The text of a page expression's value, else the harness's error.
inline std::string page_value(Harness& app, const std::string& expression) {
  auto text = app.js("return String(" + expression + ");");
  return text ? *text : text.error();
}

inline std::string page_text(Harness& app) { return page_value(app, "document.body.textContent"); }

inline bool shows(Harness& app, const std::string& text, std::chrono::milliseconds timeout = 10s) {
  return app.wait_for("document.body.textContent.includes(" + js_string(text) + ")", timeout);
}

// Where the element's centre is in the view, in the view's pixels, once it is there.
inline std::pair<double, double> centre_of(Harness& app, const std::string& selector) {
  EXPECT_TRUE(app.wait_for("document.querySelector(" + js_string(selector) + ")", 120s)) << selector;
  auto at = app.js("const r = document.querySelector(" + js_string(selector) +
                   ").getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2].join(' ');");
  double x = -1, y = -1;
  if (at) std::sscanf(at->c_str(), "%lf %lf", &x, &y);
  return {x, y};
}

// A person's click on the element: the pointer's press and release at its centre.
inline void click(Harness& app, const std::string& selector) {
  auto [x, y] = centre_of(app, selector);
  ASSERT_GE(x, 0) << selector << " in " << page_text(app);
  pointer::click_at(GTK_WIDGET(app.view()), x, y);
  app.pump(30ms);
}

// Clicks the first button whose text holds `label`.
inline void click_button(Harness& app, const std::string& label) {
  ASSERT_TRUE(app.wait_for("[...document.querySelectorAll('button')].some((b) => b.textContent.includes(" +
                           js_string(label) + "))"))
      << label << " in " << page_text(app);
  ASSERT_TRUE(app.js("[...document.querySelectorAll('button')].find((b) => b.textContent.includes(" +
                     js_string(label) + ")).click(); return 'ok';")
                  .ok());
}

// Follows the sidebar's link to `path`.
inline void open_screen(Harness& app, const std::string& path) {
  ASSERT_TRUE(app.wait_for("document.querySelector('a[href=\"" + path + "\"]')")) << page_text(app);
  ASSERT_TRUE(app.js("document.querySelector('a[href=\"" + path + "\"]').click(); return 'ok';").ok());
  ASSERT_TRUE(app.wait_for("location.pathname === " + js_string(path)));
}

// Types the text into the page's field as a person does: the field focused,
// its text selected, then one key press per character through the window.
// The web view handles keys after they are sent: the step ends once the page
// has seen every key released, so the next step finds them all in the field.
inline void type_into(Harness& app, const std::string& selector, const std::string& text) {
  auto focused = app.js(
      "const field = document.querySelector(" + js_string(selector) + "); if (!field) return 'missing';"
      "if (!window.__keysReleased) { window.__keysReleased = { count: 0 };"
      "  document.addEventListener('keyup', () => window.__keysReleased.count++, true); }"
      "window.__keysReleased.count = 0; field.focus(); field.select?.(); return 'ok';");
  ASSERT_TRUE(focused.ok() && *focused == "ok") << selector << ": " << (focused ? *focused : focused.error());
  gtk_widget_grab_focus(GTK_WIDGET(app.view()));
  keys::type(GTK_WIDGET(app.window()), text);
  const auto count = g_utf8_strlen(text.c_str(), -1);
  ASSERT_TRUE(app.wait_for("window.__keysReleased.count >= " + std::to_string(count)))
      << selector << ": " << *app.js("return String(window.__keysReleased.count);") << " of " << count << " keys";
}

// The value of the page's field once it reads `expected`, else as it stands.
inline std::string field_value(Harness& app, const std::string& selector, const std::string& expected) {
  const std::string value = "document.querySelector(" + js_string(selector) + ")?.value";
  app.wait_for(value + " === " + js_string(expected));
  auto read = app.js("return String(" + value + ");");
  return read ? *read : read.error();
}

// Creates the account "rasoa" on the sign-in screen; the page then shows the app.
inline void create_account(Harness& app) {
  ASSERT_TRUE(app.wait_for("document.querySelector('input[name=nomComplet]')"));
  ASSERT_TRUE(app.wait_for("document.querySelector('select[name=question2]')?.options.length > 2"));
  auto submitted = app.js(R"(
    const form = document.querySelector('input[name=nomComplet]').form;
    const values = { nomComplet: 'Dr Rasoa Hery', username: 'rasoa', password: 'motdepasse-solide',
                     answer1: 'Antsirabe', answer2: 'Koto' };
    for (const [name, value] of Object.entries(values)) form.elements[name].value = value;
    form.elements.question1.selectedIndex = 1;
    form.elements.question2.selectedIndex = 2;
    form.requestSubmit();
    return 'submitted';)");
  ASSERT_TRUE(submitted.ok()) << submitted.error();
  ASSERT_TRUE(shows(app, "Déconnexion", 15s)) << page_text(app);
}

// A started app with a signed-in account, on the appointments screen.
inline void sign_in(Harness& app) {
  app.start();
  ASSERT_FALSE(wait_stored(app).empty());
  create_account(app);
  if (::testing::Test::HasFatalFailure()) return;
  // The index address turns into the appointments' one in an effect after the
  // first paint: a link followed before it would be undone.
  ASSERT_TRUE(app.wait_for("location.pathname === '/appointments'")) << page_text(app);
}

// The text of the message dialog, once one shows.
inline std::string dialog_message(Harness& app) {
  if (!app.wait_for("document.querySelector('.important-dialog-message')")) return "(no dialog)";
  return *app.js("return document.querySelector('.important-dialog-message').textContent;");
}

// Plans a first appointment; answers the ISO date the form used.
inline std::string plan_appointment(e2e::Harness& app, const std::string& patient, const std::string& time) {
  click_button(app, "PLANIFIER");
  EXPECT_TRUE(app.wait_for("document.querySelector('input[name=patientNom]')"));
  auto date = app.js(R"(
    const form = document.querySelector('input[name=patientNom]').form;
    form.elements.patientNom.value = )" + js_string(patient) + R"(;
    form.elements.heure.value = )" + js_string(time) + R"(;
    const date = form.elements.date.value;
    form.requestSubmit();
    return date;)");
  EXPECT_TRUE(date.ok()) << date.error();
  return date ? *date : "";
}

inline const std::string restore_question = "Restaurer une sauvegarde va remplacer les données actuelles. Continuer ?";
inline const std::string restore_done = "Restauration terminée avec succès. Redémarrez l’application si nécessaire.";

// Restores `backup` from the settings screen as a person does: RESTAURATION,
// then CONFIRMER, the host's open dialog answering `backup`. Answers what the
// page then shows: the banner of a restore done, or the text of its message,
// which is then closed.
inline std::string restore_from_settings(Harness& app, const fs::path& backup) {
  app.dialogs().answer_file(backup);
  click_button(app, "RESTAURATION");
  if (const std::string asked = dialog_message(app); asked != restore_question) return "asked: " + asked;
  if (auto confirmed = app.js("document.querySelector('.important-dialog-ok').click(); return 'ok';"); !confirmed)
    return "(not confirmed) " + confirmed.error();
  const std::string message = "document.querySelector('.important-dialog-message')";
  // The question gone: a message of the outcome, or the banner.
  if (!app.wait_for("(() => { const m = " + message + "; return m ? m.textContent !== " + js_string(restore_question) +
                    " : document.body.textContent.includes(" + js_string(restore_done) + "); })()"))
    return "(nothing shown) " + page_text(app);
  auto shown = app.js("return " + message + "?.textContent ?? " + js_string(restore_done) + ";");
  if (auto closed = app.js("document.querySelector('.important-dialog-ok')?.click(); return 'ok';"); !closed)
    return "(not closed) " + closed.error();
  app.wait_for("!" + message);
  return shown ? *shown : shown.error();
}

}  // namespace e2e::steps
