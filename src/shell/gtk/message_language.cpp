#include "shell/gtk/message_language.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace shell::gtk {
namespace {

constexpr const char* kFallbackLocale = "C.UTF-8";

// "fr", "fr_FR.UTF-8", "fr_CA", "fr@euro"; not "frr_DE" (North Frisian).
bool is_french(const std::string& name) {
  return name.starts_with("fr") && (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
}

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

FrenchMessages french_messages(const LocaleVariables& current) {
  // The C library's messages locale: the first of these that is not empty.
  const std::string& messages = !current.lc_all.empty()        ? current.lc_all
                                : !current.lc_messages.empty() ? current.lc_messages
                                                               : current.lang;
  FrenchMessages change;
  if (!current.installed)
    change.lc_all = kFallbackLocale;  // the C library falls back to "C" for every category anyway
  else if (messages.empty() || messages == "C" || messages == "POSIX")
    (current.lc_all.empty() ? change.lc_messages : change.lc_all) = kFallbackLocale;

  const std::string first = current.language.substr(0, current.language.find(':'));
  const bool french_first =
      current.language.empty() ? current.installed && is_french(messages) : is_french(first);
  if (!french_first) change.language = current.language.empty() ? "fr" : "fr:" + current.language;
  return change;
}

void speak_french() {
  // newlocale tries the environment's locale without loading it.
  const locale_t tried = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  const bool installed = tried != static_cast<locale_t>(0);
  if (installed) freelocale(tried);
  const FrenchMessages change = french_messages(
      {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG"), installed});
  if (change == FrenchMessages{}) return;
  if (change.language) setenv("LANGUAGE", change.language->c_str(), 1);
  if (change.lc_all) setenv("LC_ALL", change.lc_all->c_str(), 1);
  if (change.lc_messages) setenv("LC_MESSAGES", change.lc_messages->c_str(), 1);
  // GTK loads the locale again as it starts; this counts where it already has.
  std::setlocale(LC_ALL, "");
}

}  // namespace shell::gtk
