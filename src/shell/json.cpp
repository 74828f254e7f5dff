#include "shell/json.h"

#include <cstdint>

#include "text/utf8.h"

namespace shell {

namespace {

void append_unicode_escape(std::string& out, std::uint32_t unit) {
  static const char* hex = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
}

}  // namespace

std::string json_quote(std::string_view text) {
  std::string out;
  // Leaves room for a few escapes and the two quotes.
  out.reserve(text.size() + text.size() / 8 + 2);
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '<': case '>': case '&': append_unicode_escape(out, c); break;
        default: out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    if (c < 0x20) {
      switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: append_unicode_escape(out, c);
      }
      ++i;
      continue;
    }
    char32_t code = 0;
    std::size_t length = utf8::sequence_at(text, i, code);
    // An invalid byte becomes U+FFFD, and reading resumes at the next byte.
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else if (code == 0x2028 || code == 0x2029) {
      append_unicode_escape(out, code);
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  out += '"';
  return out;
}

}  // namespace shell
