// Files compiled into the executable by the build (tools/embed_files.cpp).
#pragma once

#include "shell/assets.h"
#include "shell/context.h"

namespace config {

// The built UI (dist/), each file brotli-compressed.
shell::EmbeddedAssets embedded_ui_files();

// The 16-pixel image of the icon group, as 16 x 16 RGBA.
shell::Icon window_icon();

}  // namespace config
