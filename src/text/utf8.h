// Strict UTF-8, for every part of the host that checks or walks text: no
// overlong forms, no surrogates, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace utf8 {

// The length of the well-formed sequence that starts at text[at], with its
// code point in `code`; 0 when the bytes there are not one.
std::size_t sequence_at(std::string_view text, std::size_t at, char32_t& code);

bool is_valid(std::string_view bytes);

// `bytes` with every byte that starts no well-formed sequence replaced by
// U+FFFD; the same text, moved, when it is valid.
std::string well_formed(std::string bytes);

// How many UTF-16 code units (the page's characters) valid UTF-8 holds.
std::size_t utf16_length(std::string_view valid);

// The offset in valid UTF-8 that lies `units` UTF-16 code units after
// `from` (itself the start of a sequence); nothing when the text ends first
// or the count ends inside a surrogate pair (a four-byte sequence).
std::optional<std::size_t> offset_after_units(std::string_view valid, std::size_t from, std::size_t units);

// The largest offset not after `at` where a sequence of valid UTF-8 starts
// (text.size() when `at` is past the end): a cut there splits no character.
std::size_t boundary_before(std::string_view valid, std::size_t at);

// Latin-1 bytes (each one the character of that code) as UTF-8.
std::string from_latin1(std::string_view latin1);

}  // namespace utf8
