// Strict UTF-8, for every part of the host that checks or walks text: no
// overlong forms, no surrogates, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace utf8 {

// The length of the well-formed sequence that starts at text[at], with its
// code point in `code`; 0 when the bytes there are not one.
std::size_t sequence_at(std::string_view text, std::size_t at, char32_t& code);

bool is_valid(std::string_view bytes);

}  // namespace utf8
