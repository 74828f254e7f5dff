// The shell's page library (src/shell/page/library.ts, built and embedded):
// it defines window.__TESSAROUNE__ and window.__TESSAROUNE_INTERNALS__, each
// with invoke(command, args) → Promise (resolves with the JSON result,
// rejects with the host's error text, a string), and reaches the host through
// the back end's relay. It is injected into the top frame of the app origin
// only, in the page's own world.
#pragma once

#include <string>

namespace shell {

const std::string& page_library();

}  // namespace shell
