// JSON texts the bridge sends to the page.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// `text` as a JSON string literal. Besides what JSON requires, "<", ">", "&"
// and U+2028/U+2029 are escaped, so the literal is inert wherever it lands
// (inside a <script> element too). Invalid UTF-8 bytes become U+FFFD.
std::string json_quote(std::string_view text);

// The reply envelope the page's invoke unwraps: {"ok":true,"value":<json>}
// or {"ok":false,"error":"<text>"}.
std::string success_envelope(std::string_view value_json);
std::string error_envelope(std::string_view error_text);

}  // namespace shell
