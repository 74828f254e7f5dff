// The window options of the packaged configuration that this back end cannot
// honour, in one list. Every other option is applied by the main window.
#pragma once

#include <string_view>
#include <vector>

#include "shell/context.h"
#include "shell/result.h"

namespace shell::gtk {

struct UnsupportedOption {
  std::string_view key;  // as in config/app.json
  bool WindowConfig::*member;
  std::string_view why;  // shown after the refusal
};

const std::vector<UnsupportedOption>& unsupported_window_options();

// Refuses a window that gives one of those options another value than a
// default WindowConfig has, or a background colour that is no colour; the
// error names the window and the option.
Result<void> check_window_options(const WindowConfig& window);

}  // namespace shell::gtk
