// Which locale variables the back end changes so that GTK's and WebKit's own
// texts are French: only the messages' language, and nothing on a system that
// already speaks French first.
#include "shell/gtk/message_language.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace shell::gtk {

void PrintTo(const FrenchMessages& m, std::ostream* out) {
  auto show = [](const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : std::string("unchanged"); };
  *out << "{LANGUAGE " << show(m.language) << ", LC_ALL " << show(m.lc_all) << ", LC_MESSAGES "
       << show(m.lc_messages) << "}";
}

}  // namespace shell::gtk

namespace {

using shell::gtk::french_messages;
using shell::gtk::FrenchMessages;
using shell::gtk::LocaleVariables;

TEST(MessageLanguage, FrenchComesFirstAndOnlyTheMessagesLocaleChanges) {
  const auto no = std::nullopt;
  struct Case {
    const char* what;
    LocaleVariables current;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG, installed
    FrenchMessages expected;  // LANGUAGE, LC_ALL, LC_MESSAGES
  } cases[] = {
      // gettext ignores LANGUAGE under the "C" messages locale: C.UTF-8 takes its place.
      {"no variable at all", {"", "", "", "", true}, {"fr", no, "C.UTF-8"}},
      {"LANG=C", {"", "", "", "C", true}, {"fr", no, "C.UTF-8"}},
      {"LANG=POSIX", {"", "", "", "POSIX", true}, {"fr", no, "C.UTF-8"}},
      {"LANG=C.UTF-8", {"", "", "", "C.UTF-8", true}, {"fr", no, no}},
      {"LANG=en_US.UTF-8", {"", "", "", "en_US.UTF-8", true}, {"fr", no, no}},
      {"North Frisian is not French", {"", "", "", "frr_DE.UTF-8", true}, {"fr", no, no}},
      // The user's list stays, after French.
      {"LANGUAGE=en:de", {"en:de", "", "", "en_US.UTF-8", true}, {"fr:en:de", no, no}},
      {"LANGUAGE=en on a French locale", {"en", "", "", "fr_FR.UTF-8", true}, {"fr:en", no, no}},
      {"LANGUAGE=en_GB:fr", {"en_GB:fr", "", "", "C.UTF-8", true}, {"fr:en_GB:fr", no, no}},
      // A system that speaks French first keeps its settings.
      {"LANG=fr_FR.UTF-8", {"", "", "", "fr_FR.UTF-8", true}, {no, no, no}},
      {"LANG=fr_BE@euro", {"", "", "", "fr_BE@euro", true}, {no, no, no}},
      {"LANGUAGE=fr_CA:fr", {"fr_CA:fr", "", "", "C.UTF-8", true}, {no, no, no}},
      {"LANGUAGE=fr", {"fr", "", "", "en_US.UTF-8", true}, {no, no, no}},
      {"LANGUAGE=fr_CA:fr without a locale", {"fr_CA:fr", "", "", "", true}, {no, no, "C.UTF-8"}},
      // LC_ALL decides before LC_MESSAGES, which decides before LANG.
      {"LC_ALL=fr_FR.UTF-8", {"", "fr_FR.UTF-8", "", "en_US.UTF-8", true}, {no, no, no}},
      {"LC_ALL=en_US.UTF-8", {"", "en_US.UTF-8", "", "fr_FR.UTF-8", true}, {"fr", no, no}},
      {"LC_ALL=C", {"", "C", "fr_FR.UTF-8", "fr_FR.UTF-8", true}, {"fr", "C.UTF-8", no}},
      {"LC_MESSAGES=fr_FR.UTF-8", {"", "", "fr_FR.UTF-8", "C.UTF-8", true}, {no, no, no}},
      {"LC_MESSAGES=en_GB.UTF-8", {"", "", "en_GB.UTF-8", "fr_FR.UTF-8", true}, {"fr", no, no}},
      {"LC_MESSAGES=C", {"", "", "C", "fr_FR.UTF-8", true}, {"fr", no, "C.UTF-8"}},
      // A locale that is not installed: the C library runs everything under "C".
      {"LANG=fr_FR.UTF-8 not installed", {"", "", "", "fr_FR.UTF-8", false}, {"fr", "C.UTF-8", no}},
      {"LANGUAGE=fr, LANG not installed", {"fr", "", "", "de_DE.UTF-8", false}, {no, "C.UTF-8", no}},
  };
  for (const auto& c : cases) EXPECT_EQ(french_messages(c.current), c.expected) << c.what;
}

}  // namespace
