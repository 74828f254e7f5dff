/*
 * Builds the shell's start-up context from the build-time constants of app_config.h and the asset
 * table it is given. Configuration fields are copied from the identity; windows, policy, grant and
 * icon come from their generators; the assets are moved in.
 */
#include "config/packaged_config.h"

#include "config/app_config.h"
#include "config/embedded_files.h"

namespace config {

shell::Context build_packaged_config(shell::EmbeddedAssets assets) {
  const Identity& id = identity();
  shell::Context context;
  context.config.product_name = id.product_name;
  context.config.version = id.version;
  context.config.identifier = id.identifier;
  context.config.windows = windows();
  context.config.content_security_policy = content_security_policy();
  context.config.frontend_dist = id.frontend_dist;
  context.assets = std::move(assets);
  context.default_window_icon = window_icon();
  context.package = id.package;
  context.grant = grant();
  return context;
}

}  // namespace config
