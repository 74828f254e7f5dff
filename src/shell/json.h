// JSON string literals for the scripts the shell writes.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// `text` as a JSON string literal. Besides what JSON requires, "<", ">", "&"
// and U+2028/U+2029 are escaped, so the literal is inert wherever it lands
// (inside a <script> element too). Invalid UTF-8 bytes become U+FFFD.
std::string json_quote(std::string_view text);

}  // namespace shell
