// The table of embedded UI files: its lookup order, content types, and the
// built files carried through brotli unchanged.
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "config/embedded_files.h"
#include "shell/assets.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, so the comparison with decompressed data is
// byte for byte.
std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A small table whose files decompress to their own path.
class Lookup : public ::testing::Test {
 protected:
  // Each path is compressed as its own content, so decompressing any entry gives back its path and
  // a served file is easy to tell apart from the others.
  void SetUp() override {
    for (std::string path : {"/index.html", "/assets/index-ab12cd34.js", "/assets/index-ab12cd34.css",
                             "/guide.html", "/docs/index.html"}) {
      // The buffer starts at the encoder's worst-case bound; the call writes the real compressed
      // length back into size, and the buffer is then cut to it.
      std::string& packed = packed_.emplace_back(BrotliEncoderMaxCompressedSize(path.size()), '\0');
      size_t size = packed.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, path.size(),
                            reinterpret_cast<const uint8_t*>(path.data()), &size,
                            reinterpret_cast<uint8_t*>(packed.data()));
      packed.resize(size);
      paths_.push_back(path);
    }
    std::vector<shell::EmbeddedFile> files;
    for (size_t i = 0; i < paths_.size(); ++i)
      files.push_back({paths_[i], reinterpret_cast<const unsigned char*>(packed_[i].data()), packed_[i].size()});
    // The table gets pointers into the strings of packed_, which live as members so those pointers
    // stay valid as long as assets_ does.
    assets_ = shell::EmbeddedAssets(std::move(files));
  }
  // The path of the file a request resolves to, or "(none)" when lookup returns null.
  std::string served(std::string_view request) {
    const auto* file = assets_.lookup(request);
    return file ? std::string(file->path) : "(none)";
  }

  std::deque<std::string> paths_, packed_;
  shell::EmbeddedAssets assets_;
};

// The cases trace the order: the exact path, with or without a leading "/", then path plus
// ".html", then path plus "/index.html", and last the page; for example "/guide/" loses its "/",
// "/guide" names no file, and "/guide.html" does.
TEST_F(Lookup, FollowsTheOrderPathHtmlIndexThenThePage) {
  struct Case {
    const char* request;
    const char* file;
  } cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/index-ab12cd34.js", "/assets/index-ab12cd34.js"},
      {"assets/index-ab12cd34.css", "/assets/index-ab12cd34.css"},
      {"/guide", "/guide.html"},          // path + ".html"
      {"/guide/", "/guide.html"},         // trailing "/" dropped first
      {"/docs", "/docs/index.html"},      // path + "/index.html"
      {"/docs/", "/docs/index.html"},
      // Every route of the page, and whatever names no file, is the page.
      {"/appointments", "/index.html"},
      {"/patients", "/index.html"},
      {"/patients/", "/index.html"},
      {"/consultations", "/index.html"},
      {"/follow-ups", "/index.html"},
      {"/stock", "/index.html"},
      {"/suppliers", "/index.html"},
      {"/purchase-orders", "/index.html"},
      {"/settings", "/index.html"},
      {"/assets/index-ab12cd3.js", "/index.html"},  // a misspelt asset
      {"/assets/", "/index.html"},
      {"/a/b/c", "/index.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(served(c.request), c.file) << "request " << c.request;
}

// With no "/index.html" in the table there is no page to fall back on, so an unknown route gets
// null while an exact path is still found; the null data of size 0 is never decompressed here.
TEST_F(Lookup, WithoutAPageNothingAnswersAnUnknownPath) {
  shell::EmbeddedAssets only_script({{"/app.js", nullptr, 0}});
  EXPECT_EQ(only_script.lookup("/patients"), nullptr);
  EXPECT_NE(only_script.lookup("/app.js"), nullptr);
}

// Every entry decompresses to its own path as set up; a good stream missing its last byte and four
// arbitrary bytes must both fail instead of giving partial output.
TEST_F(Lookup, DecompressesWhatWasStoredAndRefusesDamagedData) {
  for (const auto& file : assets_.files()) EXPECT_EQ(*shell::decompress(file), std::string(file.path));
  const auto& good = assets_.files().front();
  EXPECT_FALSE(shell::decompress({good.path, good.brotli, good.brotli_size - 1}).ok());  // truncated
  const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff};
  EXPECT_FALSE(shell::decompress({"/x", garbage, sizeof garbage}).ok());
}

// The type comes from the exact extension of the final name only: an uppercase extension, none at
// all, or a dot only in a folder name gives application/octet-stream.
TEST(ContentType, FollowsTheExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-ab12cd34.js", "text/javascript"},
      {"/assets/index-ab12cd34.css", "text/css"},
      {"/logo.svg", "image/svg+xml"},
      {"/photo.JPG", "application/octet-stream"},  // extensions are exact, as the build writes them
      {"/data.json", "application/json"},
      {"/font.woff2", "font/woff2"},
      {"/noextension", "application/octet-stream"},
      {"/dir.d/file", "application/octet-stream"},  // a dot in a folder name is no extension
  };
  for (const auto& c : cases) EXPECT_EQ(shell::content_type(c.path), c.type) << c.path;
}

// Compares the files under the build folder, each written as "/" plus its generic relative path,
// with the table's paths, and checks that each entry decompresses to the bytes on disk and is
// smaller compressed.
TEST(BuiltUi, EveryBuiltFileIsEmbeddedAndComesBackUnchanged) {
  const fs::path dist = TESSAROUNE_DIST_DIR;
  shell::EmbeddedAssets assets = config::embedded_ui_files();
  std::set<std::string> on_disk, embedded;
  for (const auto& entry : fs::recursive_directory_iterator(dist))
    if (entry.is_regular_file()) on_disk.insert("/" + fs::relative(entry.path(), dist).generic_string());
  for (const auto& file : assets.files()) {
    embedded.insert(std::string(file.path));
    auto bytes = shell::decompress(file);
    ASSERT_TRUE(bytes.ok()) << file.path << ": " << bytes.error();
    // substr(1) drops the leading "/" so the path joins under dist; joining an absolute path would
    // discard dist.
    EXPECT_EQ(*bytes, read_bytes(dist / std::string(file.path).substr(1))) << file.path;
    // Strictly less: an entry that brotli did not shrink fails.
    EXPECT_LT(file.brotli_size, bytes->size()) << file.path << " is not compressed";
  }
  // Equal sets mean no built file is left out of the table and no entry lacks a file on disk.
  EXPECT_EQ(embedded, on_disk);
}

// The page must name exactly one script and one style under "/assets/index-" by their quoted
// root-relative paths, load its script as a module, and carry no Content-Security-Policy of its
// own.
TEST(BuiltUi, ThePageRefersToItsScriptAndStyleByRootRelativePaths) {
  shell::EmbeddedAssets assets = config::embedded_ui_files();
  std::string page = *shell::decompress(*assets.find_exact("/index.html"));
  int scripts = 0, styles = 0;
  for (const auto& file : assets.files()) {
    std::string path(file.path);
    if (path.rfind("/assets/index-", 0) != 0) continue;
    // "/assets/index-" is 14 characters and the hash 8, so "/assets/index-ab12cd34.js" is 25 long
    // with ".js" at offset 22, and the style's name is 26 long with ".css" there.
    bool js = path.size() == 25 && path.substr(22) == ".js";
    bool css = path.size() == 26 && path.substr(22) == ".css";
    EXPECT_TRUE(js || css) << path;
    // The quotes are part of the search, so a reference written as "./assets/..." or "assets/..."
    // would not match.
    EXPECT_NE(page.find("\"" + path + "\""), std::string::npos) << path << " is not referred to by the page";
    // Each bool adds 0 or 1, so the counts below catch a second script or style as well as a
    // missing one.
    scripts += js;
    styles += css;
  }
  EXPECT_EQ(scripts, 1);
  EXPECT_EQ(styles, 1);
  EXPECT_NE(page.find("type=\"module\""), std::string::npos);
  EXPECT_EQ(page.find("Content-Security-Policy"), std::string::npos);
}

}  // namespace
