#pragma once

#include "shell/context.h"

namespace config {

// The packaged application context from the generated constants and the
// table of embedded UI files. Reads no file and cannot fail.
shell::Context build_packaged_config(shell::EmbeddedAssets assets);

}  // namespace config
