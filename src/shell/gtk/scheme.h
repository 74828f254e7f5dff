// The app scheme: the embedded UI files served under one local origin.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/context.h"

namespace shell::gtk {

// The app origin: the page is served at kOrigin + "/".
inline constexpr std::string_view kScheme = "app";
inline constexpr std::string_view kOrigin = "app://localhost";

// Serves `context`'s embedded files under kOrigin in `web_context`, each with
// the content type of its extension, and the configuration's content-security
// policy when it has one. `context` must outlive `web_context`.
void register_app_scheme(WebKitWebContext* web_context, const Context& context);

}  // namespace shell::gtk
