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

// What a back end does for the page beyond answering its commands, stated on
// its page interface (the capabilities of config/host_contract.json).
struct PageCapabilities {
  bool opens_data_links = false;  // the view follows a data: link itself, out to the desktop
};

// Defines window.__TESSAROUNE__ and window.__TESSAROUNE_INTERNALS__, each with
// invoke(command, args) → Promise (resolves with the JSON result, rejects with
// the host's error text, a string), textPieces, and the back end's
// capabilities: the library is a function of them, which page_script calls.
const std::string& page_library();
// The script a back end injects: `library` called with its capabilities.
std::string page_script(std::string_view library, const PageCapabilities& capabilities);
const std::string& bridge_relay();

}  // namespace shell
