// Long texts in parts: the host stores a transfer only when every part came,
// in order, as announced; anything else is refused and the stored document
// stays as it was. Long answers go out in parts that split no character.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "doubles/fakes.h"
#include "host_test_support.h"
#include "shell/bridge_core.h"
#include "text/utf8.h"

namespace {

namespace fs = std::filesystem;
using doubles::FakeApp;
using doubles::MapArgs;
using shell::ArgProblem;
using Text = shell::Result<std::string_view, ArgProblem>;
using doubles::RecordingResponder;
using Outcome = RecordingResponder::Outcome;
using test_support::TempDir;

struct Part {
  std::uint64_t transfer, index, count;
  std::optional<std::string> text;  // none: the part's text did not arrive whole
  std::uint64_t length;             // of the whole text
  std::string key = "payload";
  std::string command = "save_app_state";
};

class Transfers : public ::testing::Test {
 protected:
  Transfers() : app_("app.tessaroune.test", dir_ / "share", std::make_shared<doubles::ScriptedDialogs>()) {}

  // Sends one part the way the bridge does; gives the answer.
  RecordingResponder send(const Part& part) { return deliver(incoming_, app_, part); }
  static RecordingResponder deliver(shell::IncomingTexts& incoming, shell::AppHandle& app, const Part& part) {
    RecordingResponder responder;
    const Text text = part.text ? Text(std::string_view(*part.text)) : shell::err(ArgProblem::Altered);
    shell::deliver_part(incoming, {part.transfer, part.index, part.count, part.key, part.length}, part.command, text,
                        MapArgs{}, responder, app,
                        commands::CommandHandler(std::make_shared<state::SavedText>()));
    EXPECT_TRUE(responder.answered());
    return responder;
  }
  std::string stored() { return *commands::load_app_state(app_); }

  TempDir dir_;
  FakeApp app_;
  shell::IncomingTexts incoming_;
};

TEST_F(Transfers, AWholeTransferIsStoredOnItsLastPart) {
  ASSERT_TRUE(commands::save_app_state(app_, "before"));
  // Four-byte characters count two, as in the page.
  EXPECT_EQ(send({1, 0, 3, "ab", 5}).value, "null");
  EXPECT_EQ(stored(), "before");
  EXPECT_EQ(send({1, 1, 3, "\U0001FA7A", 5}).value, "null");
  EXPECT_EQ(stored(), "before");
  auto last = send({1, 2, 3, "é", 5});
  EXPECT_EQ(last.outcome, Outcome::Json);
  EXPECT_EQ(last.value, "null");
  EXPECT_EQ(stored(), "ab\U0001FA7Aé");
  // A one-part transfer, and a next transfer after a finished one.
  send({2, 0, 1, "x", 1});
  EXPECT_EQ(stored(), "x");
}

TEST_F(Transfers, BrokenTransfersAreRefusedAndNothingIsStored) {
  struct Case {
    const char* what;
    std::vector<Part> parts;  // the last one is the refused one
    std::string error;
  } cases[] = {
      {"out of order", {{1, 0, 3, "ab", 6}, {1, 2, 3, "ef", 6}}, "partie 3 sur 3 reçue, partie 2 attendue"},
      {"a part missing, then the last", {{1, 0, 3, "ab", 6}, {1, 2, 3, "ef", 6}, {1, 1, 3, "cd", 6}},
       "aucun transfert n° 1 en cours"},
      {"duplicated", {{1, 0, 3, "ab", 6}, {1, 1, 3, "cd", 6}, {1, 1, 3, "cd", 6}},
       "partie 2 sur 3 reçue, partie 3 attendue"},
      {"first part duplicated", {{1, 0, 2, "ab", 4}, {1, 0, 2, "ab", 4}}, "partie 1 du transfert n° 1 reçue deux fois"},
      {"count changes", {{1, 0, 3, "ab", 6}, {1, 1, 4, "cd", 6}},
       "le transfert n° 1 annonçait 3 parties, cette partie en annonce 4"},
      {"length changes", {{1, 0, 2, "ab", 4}, {1, 1, 2, "cd", 5}}, "le transfert n° 1 a changé en route"},
      {"argument changes", {{1, 0, 2, "ab", 4}, {1, 1, 2, "cd", 4, "other"}}, "le transfert n° 1 a changé en route"},
      {"command changes", {{1, 0, 2, "ab", 4}, {1, 1, 2, "cd", 4, "payload", "load_app_state"}},
       "le transfert n° 1 a changé en route"},
      {"superseded midway", {{1, 0, 3, "ab", 6}, {2, 0, 2, "xy", 4}, {1, 1, 3, "cd", 6}},
       "le transfert n° 1 a été remplacé par un plus récent"},
      {"foreign transfer id", {{1, 0, 2, "ab", 4}, {7, 1, 2, "cd", 4}}, "aucun transfert n° 7 en cours"},
      {"no transfer at all", {{3, 1, 2, "cd", 4}}, "aucun transfert n° 3 en cours"},
      {"huge count", {{1, 0, shell::kMaxParts + 1, "ab", 2}},
       std::to_string(shell::kMaxParts + 1) + " parties annoncées, " + std::to_string(shell::kMaxParts) + " au plus"},
      {"huger count", {{1, 0, 1'000'000'000'000'000, "ab", 2}},
       "1000000000000000 parties annoncées, " + std::to_string(shell::kMaxParts) + " au plus"},
      {"no part", {{1, 0, 0, "ab", 2}}, "aucune partie annoncée"},
      {"too long a text", {{1, 0, 2, "ab", std::uint64_t{1} << 31}},
       "texte de 2147483648 caractères annoncé, 1073741824 au plus"},
      {"fewer characters than announced", {{1, 0, 2, "ab", 5}, {1, 1, 2, "cd", 5}}, "4 caractères reçus, 5 annoncés"},
      {"more characters than announced", {{1, 0, 2, "abcdef", 3}}, "plus de caractères reçus que les 3 annoncés"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    FakeApp app("app.tessaroune.test", dir / "share", std::make_shared<doubles::ScriptedDialogs>());
    ASSERT_TRUE(commands::save_app_state(app, "before"));
    const auto file = dir / "share/tessaroune.sqlite3";
    const std::string bytes = test_support::read_bytes(file);
    shell::IncomingTexts incoming;
    RecordingResponder last;
    for (const auto& part : c.parts) last = deliver(incoming, app, part);
    EXPECT_EQ(last.outcome, Outcome::Error) << c.what;
    EXPECT_EQ(last.value, "Transfert refusé pour " + c.parts.back().command + ": " + c.error) << c.what;
    EXPECT_EQ(*commands::load_app_state(app), "before") << c.what;
    EXPECT_EQ(test_support::read_bytes(file), bytes) << c.what;
  }
}

TEST_F(Transfers, ARefusedPartEndsItsTransferButAForeignOneDoesNot) {
  ASSERT_TRUE(commands::save_app_state(app_, "before"));
  // A part whose text did not arrive whole is refused with the argument's error...
  send({1, 0, 3, "ab", 6});
  auto refused = send({1, 1, 3, std::nullopt, 6});
  EXPECT_EQ(refused.value, shell::argument_error("save_app_state", "payload", ArgProblem::Altered));
  // ... and its transfer is gone.
  EXPECT_EQ(send({1, 2, 3, "ef", 6}).value, "Transfert refusé pour save_app_state: aucun transfert n° 1 en cours");
  EXPECT_EQ(stored(), "before");

  // A stray part of another transfer leaves the one under way going.
  send({2, 0, 2, "ab", 4});
  EXPECT_EQ(send({9, 1, 2, "zz", 4}).outcome, Outcome::Error);
  send({2, 1, 2, "cd", 4});
  EXPECT_EQ(stored(), "abcd");
}

TEST_F(Transfers, TheWholeTextGoesToTheCommandWithTheLastPartsOtherArguments) {
  std::vector<std::string> seen;
  shell::CommandHandler handler = [&](shell::CommandRequest& request) {
    seen.push_back(request.name() + ":" + *request.args().text("payload") + ":" + *request.args().text("note"));
    // Asked again, it is there; taken, it is gone for any later ask.
    EXPECT_EQ(*request.args().take_text("payload"), "abcdef");
    EXPECT_EQ(request.args().text("payload").error(), ArgProblem::Missing);
    EXPECT_EQ(*request.args().take_text("note"), "n");
    return true;
  };
  shell::IncomingTexts incoming;
  RecordingResponder first, last;
  shell::deliver_part(incoming, {4, 0, 2, "payload", 6}, "anything", Text("abc"), MapArgs{}, first, app_, handler);
  EXPECT_TRUE(seen.empty());
  shell::deliver_part(incoming, {4, 1, 2, "payload", 6}, "anything", Text("def"), MapArgs{{"note", "n"}}, last, app_,
                      handler);
  EXPECT_EQ(seen, std::vector<std::string>{"anything:abcdef:n"});
  EXPECT_EQ(last.value, "null");

  // A name no handler takes gets the shell's not-found error, after the last part.
  RecordingResponder unknown;
  shell::deliver_part(incoming, {5, 0, 1, "payload", 1}, "no_such_command", Text("x"), MapArgs{}, unknown, app_,
                      nullptr);
  EXPECT_EQ(unknown.value, shell::not_found_error("no_such_command"));
}

TEST(ArrivedWhole, ValidUtf8WithAsManyUnitsAsThePageCounted) {
  struct Case {
    std::string bytes;
    std::optional<std::uint64_t> sent;
    bool whole;
  } cases[] = {
      {"abc", 3, true},
      {"", 0, true},
      {"é🩺", 3, true},
      {"abc", 7, false},           // "abc\uD800def" cut by the conversion
      {"abc", std::nullopt, false},  // no length sent
      {"a\xFF" "c", 3, false},      // not UTF-8
      {"\xED\xA0\x80", 1, false},  // an encoded surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(shell::arrived_whole(c.bytes, c.sent), c.whole) << c.bytes;
}

TEST(OutgoingTexts, LongAnswersGoOutInPartsThatSplitNoCharacter) {
  // Multi-byte characters right where a cut would fall.
  std::string text(shell::kPartLength - 1, 'a');
  text += "é";                        // straddles the first cut
  text += std::string(shell::kPartLength - 3, 'b');
  text += "\U0001FA7A";               // straddles the second
  text += "tail";
  shell::OutgoingTexts outgoing;
  const auto held = outgoing.hold(text);
  EXPECT_EQ(held.count, 3u);
  EXPECT_EQ(held.length, utf8::utf16_length(text));
  EXPECT_EQ(held.length, text.size() - 1 - 2);  // é: 2 bytes, 1 unit; 🩺: 4 bytes, 2 units

  std::string joined;
  for (std::uint64_t index = 0; index < held.count; ++index) {
    auto part = outgoing.part(held.transfer, index);
    ASSERT_TRUE(part.ok()) << part.error();
    EXPECT_LE(part->size(), shell::kPartLength);
    EXPECT_TRUE(utf8::is_valid(*part)) << "part " << index;
    joined += *part;
    if (index == 0) {
      // Each part goes once.
      EXPECT_EQ(outgoing.part(held.transfer, 0).error(), "Partie 1 de la réponse n° 1 introuvable");
    }
  }
  EXPECT_EQ(joined, text);
  // Once every part has gone, so has the text.
  EXPECT_EQ(outgoing.part(held.transfer, 2).error(), "Réponse n° 1 de l'hôte introuvable");

  // Answers held together are told apart; another number finds nothing.
  const auto first = outgoing.hold(std::string(shell::kPartLength + 1, 'x'));
  const auto second = outgoing.hold(std::string(shell::kPartLength + 1, 'y'));
  EXPECT_NE(first.transfer, second.transfer);
  EXPECT_EQ(outgoing.part(second.transfer, 1)->front(), 'y');
  EXPECT_EQ(outgoing.part(first.transfer, 1)->front(), 'x');
  EXPECT_EQ(outgoing.part(first.transfer, 2).error(), "Partie 3 de la réponse n° 2 introuvable");
  EXPECT_FALSE(outgoing.part(99, 0).ok());
}

}  // namespace
