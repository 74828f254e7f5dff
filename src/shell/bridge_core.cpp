/*
 * Reassembles long page texts and splits long host answers. IncomingTexts keeps at most one
 * transfer in progress, plus the number of the last one replaced. deliver_part feeds it each part;
 * when add yields the whole text, deliver_part wraps it in AssembledArgs, so dispatch hands the
 * command one argument made of all the parts. OutgoingTexts keeps each held answer under a rising
 * transfer number until every part has been fetched once.
 */
#include "shell/bridge_core.h"

#include <utility>

#include "text/utf8.h"

namespace shell {
namespace {

std::string number(std::uint64_t n) { return std::to_string(n); }

Err<std::string> refuse(std::string_view command, const std::string& why) {
  return err(transfer_refused(command, why));
}

// The call as the command sees it: the whole text beside the other
// arguments, copied for an ask, handed over to the command that takes it.
class AssembledArgs : public CommandArgs {
 public:
  // `key` views the caller's PartHeader::key, so this object must not outlive that header;
  // deliver_part keeps both alive across the dispatch call.
  AssembledArgs(const CommandArgs& others, std::string_view key, std::string whole)
      : others_(others), key_(key), whole_(std::move(whole)) {}

  Result<std::string, ArgProblem> text(std::string_view key) const override {
    if (key != key_) return others_.text(key);
    if (!whole_) return err(ArgProblem::Missing);
    return *whole_;
  }

  // Moves the text out once. A later text or take_text of the same key reports Missing, because
  // whole_ is then empty; other keys go to the wrapped arguments.
  Result<std::string, ArgProblem> take_text(std::string_view key) const override {
    if (key != key_ || !whole_) return text(key);
    std::string whole = std::move(*whole_);
    whole_.reset();
    return whole;
  }

 private:
  const CommandArgs& others_;
  std::string_view key_;
  mutable std::optional<std::string> whole_;
};

}  // namespace

std::string transfer_refused(std::string_view command, std::string_view why) {
  return "Transfert refusé pour " + std::string(command) + ": " + std::string(why);
}

Result<std::optional<std::string>> IncomingTexts::add(std::string_view command, const PartHeader& part,
                                                      std::string_view text) {
  // A part 0 starts a transfer. A part 0 that repeats the transfer in progress drops it and is
  // refused. One with a new number records the old transfer as superseded, so that transfer's late
  // parts get a clearer refusal. With kPartLength at 2 MiB, kMaxParts is 2^30 / 2^21 = 512.
  if (part.index == 0) {
    const bool repeated = current_ && current_->header.transfer == part.transfer;
    if (current_ && !repeated) superseded_ = current_->header.transfer;
    current_.reset();
    if (repeated) return refuse(command, "partie 1 du transfert n° " + number(part.transfer) + " reçue deux fois");
    if (part.count == 0) return refuse(command, "aucune partie annoncée");
    if (part.count > kMaxParts)
      return refuse(command, number(part.count) + " parties annoncées, " + number(kMaxParts) + " au plus");
    if (part.length > kMaxTextLength)
      return refuse(command, "texte de " + number(part.length) + " caractères annoncé, " + number(kMaxTextLength) +
                                 " au plus");
    current_ = Transfer{std::string(command), part, 0, 0, {}};
    // As many bytes as characters holds a text of Latin letters, with room for a few longer ones; the
    // parts are appended in place (reserved, not yet used, memory costs nothing).
    current_->text.reserve(part.length + part.length / 8);
  } else if (!current_ || current_->header.transfer != part.transfer) {
    if (superseded_ == part.transfer)
      return refuse(command, "le transfert n° " + number(part.transfer) + " a été remplacé par un plus récent");
    return refuse(command, "aucun transfert n° " + number(part.transfer) + " en cours");
  }

  Transfer& transfer = *current_;
  const PartHeader& announced = transfer.header;
  std::optional<std::string> broken;
  // Every later part must repeat the first part's count, key, length and command, and must arrive
  // in order. For part 0 these checks pass trivially, because the header is that part itself.
  if (part.count != announced.count)
    broken = "le transfert n° " + number(part.transfer) + " annonçait " + number(announced.count) +
             " parties, cette partie en annonce " + number(part.count);
  else if (part.key != announced.key || part.length != announced.length || command != transfer.command)
    broken = "le transfert n° " + number(part.transfer) + " a changé en route";
  else if (part.index != transfer.next)
    broken = "partie " + number(part.index + 1) + " sur " + number(part.count) + " reçue, partie " +
             number(transfer.next + 1) + " attendue";
  // The limits count UTF-16 code units, as the page does. Example: with 3,000,000 announced, parts
  // of 2,097,152 and then 902,848 pass, but a second part of 902,849 overruns the announced
  // length.
  const std::size_t length = utf8::utf16_length(text);
  if (!broken && length > kPartLength)
    broken = "partie " + number(part.index + 1) + " de " + number(length) + " caractères, " + number(kPartLength) +
             " au plus";
  if (!broken && transfer.received + length > announced.length)
    broken = "plus de caractères reçus que les " + number(announced.length) + " annoncés";
  // Any break drops the whole transfer, so a later part of it finds no transfer in progress.
  if (broken) {
    current_.reset();
    return refuse(command, *broken);
  }

  transfer.text += text;
  transfer.received += length;
  // Parts before the last return an empty optional, which deliver_part acknowledges with null.
  if (++transfer.next < announced.count) return std::optional<std::string>();
  // A last part that leaves the total short of the announced length is refused, e.g. 2,999,999 of
  // 3,000,000.
  if (transfer.received != announced.length) {
    const std::string why =
        number(transfer.received) + " caractères reçus, " + number(announced.length) + " annoncés";
    current_.reset();
    return refuse(command, why);
  }
  std::string whole = std::move(transfer.text);
  current_.reset();
  return std::optional<std::string>(std::move(whole));
}

void IncomingTexts::abandon() { current_.reset(); }

void IncomingTexts::clear() {
  current_.reset();
  superseded_.reset();
}

// Cuts the text at positions from utf8::boundary_before, at most kPartLength bytes past each
// start. starts closes with the text's size, so part i spans starts[i] to starts[i+1], and count
// is starts.size() - 1. Transfer numbers start at 1 and rise with each hold.
OutgoingTexts::Description OutgoingTexts::hold(std::string text) {
  Held held{std::move(text), {}, {}, 0};
  const std::string_view all = held.text;
  for (std::size_t start = 0; start < all.size();) {
    held.starts.push_back(start);
    const std::size_t end = utf8::boundary_before(all, start + kPartLength);
    start = end > start ? end : all.size();  // never a part without a character
  }
  held.starts.push_back(all.size());
  const std::size_t count = held.starts.size() - 1;
  held.sent.assign(count, false);
  held.left = count;
  const Description description{next_transfer_++, count, utf8::utf16_length(all)};
  held_.emplace(description.transfer, std::move(held));
  return description;
}

// Each part is given once: a repeated or out-of-range index is refused. The held text is erased
// after its last unsent part, so any later request finds no transfer.
Result<std::string> OutgoingTexts::part(std::uint64_t transfer, std::uint64_t index) {
  auto found = held_.find(transfer);
  if (found == held_.end()) return err("Réponse n° " + number(transfer) + " de l'hôte introuvable");
  Held& held = found->second;
  if (index >= held.sent.size() || held.sent[index])
    return err("Partie " + number(index + 1) + " de la réponse n° " + number(transfer) + " introuvable");
  held.sent[index] = true;
  std::string text = held.text.substr(held.starts[index], held.starts[index + 1] - held.starts[index]);
  if (--held.left == 0) held_.erase(found);
  return text;
}

void OutgoingTexts::clear() { held_.clear(); }

void dispatch(const std::string& command, const CommandArgs& args, Responder& responder, AppHandle& app,
              const CommandHandler& handler) {
  CommandRequest request(command, args, responder, app);
  // An empty handler, or one returning false, yields the not-found error. A handler that returned
  // true without answering still settles the page's call with null.
  const bool handled = handler && handler(request);
  if (!handled)
    responder.reject(not_found_error(command));
  else if (!responder.answered())
    responder.resolve_null();
}

bool arrived_whole(std::string_view utf8, std::optional<std::uint64_t> sent_length) {
  // A missing sent length counts as not arrived, so a text without its length is refused.
  return sent_length && utf8::is_valid(utf8) && utf8::utf16_length(utf8) == *sent_length;
}

void deliver_part(IncomingTexts& incoming, const PartHeader& part, const std::string& command,
                  const Result<std::string_view, ArgProblem>& text, const CommandArgs& args, Responder& responder,
                  AppHandle& app, const CommandHandler& handler) {
  // A part whose text did not arrive drops the transfer in progress before refusing, so no later
  // part can complete it.
  if (!text) {
    incoming.abandon();
    responder.reject(argument_error(command, part.key, text.error()));
    return;
  }
  auto added = incoming.add(command, part, *text);
  if (!added) return responder.reject(std::move(added).error());
  if (!*added) return responder.resolve_null();
  AssembledArgs whole(args, part.key, std::move(**added));
  dispatch(command, whole, responder, app, handler);
}

}  // namespace shell
