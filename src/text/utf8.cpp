#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace utf8 {

std::size_t sequence_at(std::string_view text, std::size_t at, char32_t& code) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  std::size_t length;
  char32_t min;
  if (lead < 0x80) return code = lead, 1;
  if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1F, min = 0x80;
  else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0F, min = 0x800;
  else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07, min = 0x10000;
  else return 0;
  if (text.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool is_valid(std::string_view bytes) {
  char32_t code = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    // Documents are mostly ASCII: eight such bytes at a time.
    std::uint64_t eight;
    if (bytes.size() - at >= sizeof eight) {
      std::memcpy(&eight, bytes.data() + at, sizeof eight);
      if ((eight & 0x8080808080808080ull) == 0) {
        at += sizeof eight;
        continue;
      }
    }
    const std::size_t length = sequence_at(bytes, at, code);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace utf8
