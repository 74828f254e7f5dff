#pragma once
#include <string>

#include "state/result.h"

namespace state {

// The one place that words a failure for the user: a fixed French prefix,
// ": " and the underlying description; a cancelled dialog has a whole text.
std::string error_text(const Error& error);

// The words after the prefix: the cause in French when it is one a user
// meets, else the underlying description as it stands.
std::string description_text(const Error& error);

}  // namespace state
