// BENCHMARK HOOK, for bench/host_start.sh only; the application never needs it.
//
// With TESSAROUNE_STARTUP_PROBE set to a text, the window's page reports on
// standard error "probe first-script NS" when its scripts have run, "probe
// text NS" once that text is in the page and "probe drawn NS" once it is on
// screen (realtime nanoseconds). Without the variable nothing is added.
#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

void add_startup_probe_if_asked(WebKitUserContentManager* manager);

}  // namespace shell::gtk
