// The packaged configuration's constants, generated at build time from
// config/app.json (see cmake/PackagedConfig.cmake).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/context.h"

namespace config {

struct Identity {
  std::string product_name;
  shell::Version version;
  std::string identifier;
  shell::PackageInfo package;
  std::string company;  // of the executable's version record
  std::string frontend_dist;
  std::vector<std::string> icon_files;  // relative to config/
};

const Identity& identity();
std::vector<shell::WindowConfig> windows();
shell::Grant grant();
std::optional<std::string> content_security_policy();

}  // namespace config
