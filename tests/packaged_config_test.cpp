// The packaged configuration as the build generates it from config/app.json.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "config/app_config.h"
#include "config/embedded_files.h"
#include "config/packaged_config.h"

namespace {

namespace fs = std::filesystem;

// Reads a whole file as bytes. A file that cannot be opened gives an empty string, so a missing
// file shows up as a failed comparison, not an exception.
std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const shell::Context& context() {
  // Built once, on the first call, from the embedded UI files; every test here then reads the same
  // context.
  static const shell::Context value = config::build_packaged_config(config::embedded_ui_files());
  return value;
}

TEST(PackagedConfig, IdentityAndPackage) {
  const auto& c = context();
  EXPECT_EQ(c.config.product_name, "Tessaroune Offline");
  EXPECT_EQ(c.config.version.major, 1);
  EXPECT_EQ(c.config.version.minor, 4);
  EXPECT_EQ(c.config.version.patch, 0);
  EXPECT_EQ(c.config.version.text(), "1.4.0");
  // At least two dot-separated parts, each starting with a lowercase letter and holding only
  // lowercase letters, digits and hyphens: "com.example.app" matches, "App" or "a..b" do not.
  EXPECT_TRUE(std::regex_match(c.config.identifier, std::regex("[a-z][a-z0-9-]*(\\.[a-z][a-z0-9-]*)+")))
      << c.config.identifier;
  EXPECT_EQ(c.package.name, "tessaroune");
  EXPECT_EQ(c.package.version.text(), "1.4.0");
  EXPECT_EQ(c.package.authors, "Quorvathene");
  EXPECT_NE(c.package.description.find("hors ligne"), std::string::npos);
  EXPECT_EQ(c.config.frontend_dist, "../dist");
  EXPECT_EQ(config::identity().company, "quorvathene");
}

TEST(PackagedConfig, TheOneWindowMain) {
  const auto& windows = context().config.windows;
  ASSERT_EQ(windows.size(), 1u);
  const shell::WindowConfig& w = windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Tessaroune Offline - Gestion Cabinet Médical et Stock");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 800);
  EXPECT_EQ(w.min_width, 1100);
  EXPECT_EQ(w.min_height, 700);
  EXPECT_FALSE(w.max_width.has_value());
  EXPECT_FALSE(w.max_height.has_value());
  struct Flag {
    const char* name;
    bool value, expected;
  } flags[] = {
      {"resizable", w.resizable, true},
      {"maximizable", w.maximizable, true},
      {"minimizable", w.minimizable, true},
      {"closable", w.closable, true},
      {"maximized", w.maximized, false},
      {"fullscreen", w.fullscreen, false},
      {"visible", w.visible, true},
      {"focus", w.focus, true},
      {"focusable", w.focusable, true},
      {"decorations", w.decorations, true},
      {"shadow", w.shadow, true},
      {"transparent", w.transparent, false},
      {"always_on_top", w.always_on_top, false},
      {"always_on_bottom", w.always_on_bottom, false},
      {"visible_on_all_workspaces", w.visible_on_all_workspaces, false},
      {"skip_taskbar", w.skip_taskbar, false},
      {"content_protected", w.content_protected, false},
      {"drag_drop_enabled", w.drag_drop_enabled, true},
      {"zoom_hotkeys_enabled", w.zoom_hotkeys_enabled, false},
      {"incognito", w.incognito, false},
      {"browser_extensions_enabled", w.browser_extensions_enabled, false},
      {"use_https_scheme", w.use_https_scheme, false},
      {"javascript_enabled", w.javascript_enabled, true},
      {"autofill_enabled", w.autofill_enabled, true},
  };
  // A wrong flag is reported by its name, and every flag is checked, so one run shows all the
  // wrong ones.
  for (const auto& f : flags) EXPECT_EQ(f.value, f.expected) << f.name;

  // Until the page paints, the window shows the page's own background.
  const std::string css = read_bytes(fs::path(TESSAROUNE_DIST_DIR).parent_path() / "frontend/index.css");
  std::smatch page;
  // The capture holds exactly six hex digits after the property name; the window's colour must
  // equal that text, letter case included.
  ASSERT_TRUE(std::regex_search(css, page, std::regex("--color-page: *(#[0-9A-Fa-f]{6});")));
  EXPECT_EQ(w.background_color, page[1].str());
}

TEST(PackagedConfig, SecurityAndTheShellsPart) {
  const auto& c = context();
  EXPECT_TRUE(c.grant.empty());
  // The page's own origin for everything, data: for the images and fonts
  // that the page makes itself (logo, documents, icons of the style sheet);
  // no frame, no object, no inline or evaluated script.
  ASSERT_TRUE(c.config.content_security_policy.has_value());
  const std::string& policy = *c.config.content_security_policy;
  // Directives written here with a closing semicolon must end their source list right there
  // ('self' or data: last); those without one are only checked to begin that way.
  for (const char* directive : {"default-src 'self'", "script-src 'self';", "style-src 'self';",
                                "img-src 'self' data:;", "font-src 'self' data:;", "connect-src 'self';",
                                "frame-src 'none'", "child-src 'none'", "object-src 'none'", "frame-ancestors 'none'",
                                "base-uri 'none'", "form-action 'none'"})
    EXPECT_NE(policy.find(directive), std::string::npos) << directive;
  // No source anywhere in the policy contains "unsafe", which rules out every unsafe- keyword at
  // once.
  EXPECT_EQ(policy.find("unsafe"), std::string::npos);
  EXPECT_TRUE(c.shell_commands.empty());
  // The page named by the window's url must be among the embedded assets.
  EXPECT_NE(c.assets.find_exact("/index.html"), nullptr);
}

TEST(PackagedConfig, IconFilesAndTheWindowIcon) {
  const fs::path config_dir = fs::path(TESSAROUNE_DIST_DIR).parent_path() / "config";
  // The identity lists its icons in this order, and each must be a regular file under config/.
  EXPECT_EQ(config::identity().icon_files,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.ico"}));
  for (const auto& file : config::identity().icon_files)
    EXPECT_TRUE(fs::is_regular_file(config_dir / file)) << file;

  // The icon group: seven 32-bit PNG images of the listed sizes.
  std::string ico = read_bytes(config_dir / "icons/icon.ico");
  // ICO fields are little-endian; u32 joins two u16 halves.
  auto u16 = [&](size_t at) { return static_cast<uint8_t>(ico[at]) | static_cast<uint8_t>(ico[at + 1]) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  // In the ICO header the u16 at offset 2 is the type, 1 for an icon, and the one at offset 4 is
  // the number of images.
  ASSERT_EQ(u16(2), 1);
  ASSERT_EQ(u16(4), 7);
  std::vector<int> sizes;
  for (size_t i = 0; i < 7; ++i) {
    // Directory entries of 16 bytes follow the 6-byte header: entry i starts at 6 + 16·i, so the
    // third (i = 2) starts at 38.
    size_t entry = 6 + 16 * i;
    int size = static_cast<uint8_t>(ico[entry]);
    // A width byte of 0 stands for 256 in the ICO format, so the largest image counts as 256.
    sizes.push_back(size == 0 ? 256 : size);
    EXPECT_EQ(u16(entry + 6), 32) << "bits per pixel of image " << i;
    // The entry's data size (offset 8) and data offset (offset 12) cut the image's bytes out of
    // the file.
    std::string image = ico.substr(u32(entry + 12), u32(entry + 8));
    EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n") << "image " << i;
    // Offset 25 is 8 bytes of signature, then the IHDR's 4 of length, 4 of type, 4 of width, 4 of
    // height and 1 of bit depth; colour type 6 is RGBA.
    EXPECT_EQ(static_cast<uint8_t>(image[25]), 6) << "image " << i << " is not RGBA";  // IHDR colour type
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));

  const shell::Icon& icon = context().default_window_icon;
  EXPECT_EQ(icon.width, 16);
  EXPECT_EQ(icon.height, 16);
  // 16 × 16 pixels × 4 bytes = 1024; index 3 is the alpha of the top-left pixel.
  ASSERT_EQ(icon.rgba.size(), 1024u);
  EXPECT_EQ(icon.rgba[3], 0) << "the corner is transparent";
  // Row 8, column 8: (8 × 16 + 8) × 4 = 544, so its alpha is at 547.
  size_t centre = (8 * 16 + 8) * 4;
  EXPECT_EQ(icon.rgba[centre + 3], 255) << "the centre is opaque";
}

TEST(PackagedConfig, TheWindowsResourcesCarryTheSameIdentity) {
  std::string rc = read_bytes(TESSAROUNE_GENERATED_DIR "/windows/app.rc");
  // BLOCK "000004b0" joins language 0000 with code page 04b0, which is 1200 in hex: the same pair
  // as the Translation value.
  for (const char* line : {"FILEVERSION 1,4,0,0", "PRODUCTVERSION 1,4,0,0", "VALUE \"CompanyName\", \"quorvathene\"",
                           "VALUE \"FileDescription\", \"Tessaroune Offline\"", "VALUE \"ProductName\", \"Tessaroune Offline\"",
                           "VALUE \"FileVersion\", \"1.4.0\"", "VALUE \"ProductVersion\", \"1.4.0\"",
                           "VALUE \"Translation\", 0x0000, 1200", "BLOCK \"000004b0\"", "icons/icon.ico\""})
    EXPECT_NE(rc.find(line), std::string::npos) << line;
  std::string manifest = read_bytes(TESSAROUNE_GENERATED_DIR "/windows/app.manifest");
  // The manifest must ask for version 6 of the common controls.
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}

}  // namespace
