/*
 * Serves the embedded UI: it maps request paths to entries of the compressed file table, names a
 * content type from a path's extension, and inflates one entry with the brotli streaming decoder.
 * lookup relies on find_exact, a linear scan, so each request costs one pass over the table per
 * candidate path.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

namespace shell {

const EmbeddedFile* EmbeddedAssets::find_exact(std::string_view path) const {
  for (const auto& file : files_)
    if (file.path == path) return &file;
  return nullptr;
}

// Example: "docs/" becomes "docs", then "/docs"; the tries are "/docs", "/docs.html",
// "/docs/index.html", then "/index.html". The empty case is settled first, so front() never reads
// an empty string.
const EmbeddedFile* EmbeddedAssets::lookup(std::string_view request_path) const {
  std::string path(request_path);
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) path = "index.html";
  if (path.front() != '/') path.insert(path.begin(), '/');
  for (const std::string& candidate : {path, path + ".html", path + "/index.html"})
    if (const auto* file = find_exact(candidate)) return file;
  return find_exact("/index.html");
}

std::string_view content_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain"},
  }};
  // The extension counts only when its dot lies after the last slash: "/a.b/file" has none and
  // gets application/octet-stream, while "/app.min.js" gives ".js". Matching is case-sensitive, so
  // ".PNG" finds no entry.
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string_view ext = path.substr(dot);
    for (const auto& [known, type] : types)
      if (known == ext) return type;
  }
  return "application/octet-stream";
}

Result<std::string> decompress(const EmbeddedFile& file) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return err("décompression impossible: mémoire insuffisante");
  std::string out;
  std::array<std::uint8_t, 64 * 1024> buffer;
  const std::uint8_t* next_in = file.brotli;
  std::size_t available_in = file.brotli_size;
  // Each round empties at most 64 KiB of output into `out`, and NEEDS_MORE_OUTPUT goes round
  // again. Since all stored bytes were given at once, NEEDS_MORE_INPUT means they ended before the
  // stream did.
  for (;;) {
    std::uint8_t* next_out = buffer.data();
    std::size_t available_out = buffer.size();
    auto result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (result == BROTLI_DECODER_RESULT_ERROR)
      return err(std::string("décompression impossible: ") +
                 BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
      return err("décompression impossible: données tronquées");
  }
}

}  // namespace shell
