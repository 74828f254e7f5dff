// The shell's page-side scripts. The relay runs in an isolated script world
// and alone can reach the host's message handler; the page library runs in
// the page's own world and talks to the relay over a private MessagePort.
// Both are injected only into the top frame of the app origin.
#pragma once

#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kBridgeHandlerName = "tessaroune";
inline constexpr std::string_view kBridgeWorldName = "tessaroune-bridge";

// Defines window.__TESSAROUNE__ and window.__TESSAROUNE_INTERNALS__, each with
// invoke(command, args) → Promise (resolves with the JSON result, rejects with
// the host's error text, a string).
const std::string& page_library();
const std::string& bridge_relay();

}  // namespace shell
