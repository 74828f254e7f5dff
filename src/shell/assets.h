// The table of embedded UI files: root-relative paths to brotli-compressed bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace shell {

struct EmbeddedFile {
  std::string_view path;  // "/index.html", "/assets/index-xxxxxxxx.js"
  const unsigned char* brotli = nullptr;
  std::size_t brotli_size = 0;
};

class EmbeddedAssets {
 public:
  EmbeddedAssets() = default;
  explicit EmbeddedAssets(std::vector<EmbeddedFile> files) : files_(std::move(files)) {}

  const std::vector<EmbeddedFile>& files() const { return files_; }
  const EmbeddedFile* find_exact(std::string_view path) const;

  // The file that answers a request path: a trailing "/" dropped, empty means
  // "index.html"; then the path, path + ".html", path + "/index.html", and at
  // last "/index.html", so every route of the page is answered with the page.
  const EmbeddedFile* lookup(std::string_view request_path) const;

 private:
  std::vector<EmbeddedFile> files_;
};

// Content type of a path by its extension ("text/html", "text/javascript", ...).
std::string_view content_type(std::string_view path);

// The file's original bytes.
Result<std::string> decompress(const EmbeddedFile& file);

}  // namespace shell
