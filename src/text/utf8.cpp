#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace utf8 {

namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Whether the eight bytes from `eight` are all ASCII.
bool all_ascii(const char* eight) {
  std::uint64_t w;
  std::memcpy(&w, eight, 8);
  return (w & 0x8080808080808080) == 0;
}

// The end of the run of ASCII bytes that starts at `at`, eight at a time.
std::size_t ascii_run_end(std::string_view text, std::size_t at) {
  while (at + 8 <= text.size() && all_ascii(text.data() + at)) at += 8;
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

}  // namespace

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
  for (std::size_t at = ascii_run_end(bytes, 0); at < bytes.size(); at = ascii_run_end(bytes, at)) {
    const std::size_t length = sequence_at(bytes, at, code);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string well_formed(std::string text) {
  if (is_valid(text)) return text;
  const std::string_view bytes = text;
  std::string out;
  out.reserve(bytes.size() + 8);
  char32_t code = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_at(bytes, at, code);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++at;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

namespace {

// The sum of the eight byte lanes of `lanes`.
std::size_t lane_sum(std::uint64_t lanes) {
  constexpr std::uint64_t even = 0x00FF00FF00FF00FF;
  const std::uint64_t pairs = (lanes & even) + ((lanes >> 8) & even);
  return static_cast<std::size_t>((pairs * 0x0001000100010001) >> 48);
}

}  // namespace

std::size_t utf16_length(std::string_view valid) {
  // One unit per sequence, which starts with a byte that is no continuation
  // (10xxxxxx), one more for a four-byte one (11110xxx: a surrogate pair).
  // Eight bytes at a time: in each byte lane, bit 7 of w << k is bit 7 - k;
  // each lane counts up to 255 before the lanes are added up.
  constexpr std::uint64_t high = 0x8080808080808080;
  std::size_t continuations = 0, four_byte_leads = 0, at = 0;
  while (at + 8 <= valid.size()) {
    std::uint64_t continuation_lanes = 0, lead_lanes = 0;
    for (int step = 0; step < 255 && at + 8 <= valid.size(); ++step, at += 8) {
      std::uint64_t w;
      std::memcpy(&w, valid.data() + at, 8);
      continuation_lanes += (w & ~(w << 1) & high) >> 7;
      lead_lanes += (w & (w << 1) & (w << 2) & (w << 3) & high) >> 7;
    }
    continuations += lane_sum(continuation_lanes);
    four_byte_leads += lane_sum(lead_lanes);
  }
  for (; at < valid.size(); ++at) {
    const auto byte = static_cast<unsigned char>(valid[at]);
    continuations += (byte & 0xC0) == 0x80;
    four_byte_leads += byte >= 0xF0;
  }
  return valid.size() - continuations + four_byte_leads;
}

std::optional<std::size_t> offset_after_units(std::string_view valid, std::size_t from, std::size_t units) {
  std::size_t at = from;
  while (units > 0) {
    // Eight ASCII bytes are eight units.
    if (units >= 8 && at + 8 <= valid.size() && all_ascii(valid.data() + at)) {
      at += 8;
      units -= 8;
      continue;
    }
    if (at >= valid.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(valid[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t width = length == 4 ? 2 : 1;
    if (width > units || at + length > valid.size()) return std::nullopt;
    at += length;
    units -= width;
  }
  return at;
}

std::size_t boundary_before(std::string_view valid, std::size_t at) {
  if (at >= valid.size()) return valid.size();
  while (at > 0 && is_continuation(valid[at])) --at;
  return at;
}

std::string from_latin1(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size() + latin1.size() / 16);
  for (std::size_t at = 0; at < latin1.size();) {
    const std::size_t end = ascii_run_end(latin1, at);
    out.append(latin1.substr(at, end - at));
    if (end == latin1.size()) break;
    const auto byte = static_cast<unsigned char>(latin1[end]);
    const char pair[] = {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
    out.append(pair, 2);
    at = end + 1;
  }
  return out;
}

}  // namespace utf8
