// The toolkit-free half of the page-to-host command bridge: handing one call
// to the command handler, and the transfers that carry long texts.
//
// A script message carries one text well up to a few megabytes; a longer one
// travels as numbered parts of one transfer. The page posts a call's long
// text argument in parts, each in its own task; the host appends them and
// hands the whole text to the command with the last part. The host answers a
// long text with a description of its parts, which the page then asks for all
// at once. Lengths count UTF-16 code units, as the page does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/page/transfer.h"
#include "shell/shell.h"

namespace shell {

// kPartLength (2 MiB, from src/shell/page/transfer.json, which the page
// library reads too): a text longer than this travels in parts of at most
// this length (UTF-16 code units from the page; bytes from the host). Each
// part is one task of the page (its copies and its base64): small enough for
// the page to keep answering between two, large enough that the round trips
// cost little.
// The longest text one transfer may carry (SQLite stores no longer text).
inline constexpr std::size_t kMaxTextLength = std::size_t{1} << 30;
inline constexpr std::size_t kMaxParts = kMaxTextLength / kPartLength;

// The error text of a refused transfer: what was wrong with it in `why`.
std::string transfer_refused(std::string_view command, std::string_view why);

// What one part of a call says of its transfer.
struct PartHeader {
  std::uint64_t transfer = 0;  // the page's number for the transfer
  std::uint64_t index = 0;     // from 0
  std::uint64_t count = 0;     // parts in the transfer
  std::string key;             // the argument that the parts make up
  std::uint64_t length = 0;    // of the whole text
};

// The transfer being received. A refused part drops its transfer: nothing of
// it reaches a command.
class IncomingTexts {
 public:
  // Appends one part, whose text arrived whole. Gives the whole text after
  // the last part, nothing before; an error text for a broken transfer.
  Result<std::optional<std::string>> add(std::string_view command, const PartHeader& part, std::string_view text);
  // Drops the transfer being received.
  void abandon();
  // Forgets every transfer: a new page starts afresh.
  void clear();

 private:
  struct Transfer {
    std::string command;
    PartHeader header;
    std::uint64_t next = 0;
    std::uint64_t received = 0;  // UTF-16 code units so far
    std::string text;            // the parts so far, one after the other
  };
  std::optional<Transfer> current_;
  std::optional<std::uint64_t> superseded_;
};

// Long answers, each held until the page has asked for every part.
class OutgoingTexts {
 public:
  struct Description {
    std::uint64_t transfer;
    std::size_t count;
    std::size_t length;  // UTF-16 code units of the whole text
  };
  // Takes a valid UTF-8 text longer than one part.
  Description hold(std::string text);
  // Part `index` of a held text; the text goes once every part has been asked for.
  Result<std::string> part(std::uint64_t transfer, std::uint64_t index);
  // Forgets every held text: a new page starts afresh.
  void clear();

 private:
  struct Held {
    std::string text;
    std::vector<std::size_t> starts;  // of each part, then the text's end
    std::vector<bool> sent;
    std::size_t left;
  };
  std::uint64_t next_transfer_ = 1;
  std::map<std::uint64_t, Held> held_;
};

// Hands one call to `handler`; answers the shell's not-found error when the
// handler does not take it, null when it took it without answering.
void dispatch(const std::string& command, const CommandArgs& args, Responder& responder, AppHandle& app,
              const CommandHandler& handler);

// Whether a text arrived as the page sent it: valid UTF-8 with as many
// UTF-16 code units as the page counted. A character that a conversion
// cannot carry (a lone surrogate half) cuts the text there.
bool arrived_whole(std::string_view utf8, std::optional<std::uint64_t> sent_length);

// One part of a call, with its text (or why it did not arrive) and the
// call's other arguments (given with the last part). A broken transfer is
// refused; a part before the last is acknowledged with null; the last hands
// the call, with the whole text as argument `part.key`, to dispatch, which
// a command takes without a copy (CommandArgs::take_text).
void deliver_part(IncomingTexts& incoming, const PartHeader& part, const std::string& command,
                  const Result<std::string_view, ArgProblem>& text, const CommandArgs& args, Responder& responder,
                  AppHandle& app, const CommandHandler& handler);

}  // namespace shell
