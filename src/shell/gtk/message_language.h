// The language of the toolkit's own texts: GTK's (dialogs) and WebKit's (the
// page's form-validation prompts, which its web process takes from the same
// environment) are French whatever the system's language, as the page is.
//
// Both read their French catalogues through gettext, which takes the list of
// languages in LANGUAGE only while the messages locale is not "C" (an unset
// locale, "C" and "POSIX" all are; "C.UTF-8" is not), and falls back to "C"
// for every category when the environment names a locale that is not
// installed. So French comes first in LANGUAGE, with "C.UTF-8" (always
// installed, the formats of "C") as the messages locale where there is none:
// no French locale need be installed, and the other formats stay the system's.
#pragma once

#include <optional>
#include <string>

namespace shell::gtk {

// The variables that choose the messages' language, as the environment has
// them ("" when unset).
struct LocaleVariables {
  std::string language;  // LANGUAGE
  std::string lc_all;
  std::string lc_messages;
  std::string lang;
  bool installed = true;  // the C library accepts the locale they name
};

// The variables to set; an empty one stays as it is.
struct FrenchMessages {
  std::optional<std::string> language;
  std::optional<std::string> lc_all;
  std::optional<std::string> lc_messages;
  bool operator==(const FrenchMessages&) const = default;
};

// Leaves a system that already speaks French first as it is; otherwise puts
// French first in LANGUAGE (the user's list after it) and, when the messages
// locale is "C", sets it to "C.UTF-8" (through LC_ALL when that variable
// decides, or for every category when the named locale is not installed).
FrenchMessages french_messages(const LocaleVariables& current);

// Sets in this process's environment what french_messages decides for it,
// and loads the locale it then names. Called before GTK starts and before
// WebKit spawns its processes, which inherit the environment.
void speak_french();

}  // namespace shell::gtk
