#pragma once
// The document text the host last stored, kept so that a save may carry only
// what changed against it.
//
// The page builds its text from pieces: the texts of runs of records (its
// chunks, each with a number of its own) and the keys and brackets around
// them. A save's plan lists the new text's pieces in order, each either a
// chunk of the text the host holds (by its number) or a new text of a given
// length cut from the payload, in order. The plan names the text it builds
// on by the number the host answered when it stored that text (its base); 0
// names none, and then every piece is a new text: the payload is the whole
// text. The plan is one text, a JSON array of whole numbers:
//
//   [base, chunk, length, chunk, length, ...]
//
// where `length` is the piece's length in UTF-16 code units (as the page
// counts) when it comes from the payload, or -1 when it is the chunk
// `chunk` of the base; `chunk` is 0 for a piece that is no chunk.
//
// The host refuses a plan that does not build on the text it holds (another
// base, a chunk it does not know, lengths that do not add up to the
// payload): a wrong text is never stored, and the page sends the whole text.
//
// New chunks may also come ahead of the save that names them (the texts of
// records the page has just read): the host holds them beside its text until
// the next save, without writing anything.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "state/result.h"

namespace state {

struct PlanPiece {
  std::uint64_t chunk = 0;              // 0: no chunk
  std::optional<std::uint64_t> length;  // of a new text; none: the base's chunk
};

struct Plan {
  std::uint64_t base = 0;  // 0: none
  std::vector<PlanPiece> pieces;
};

// The plan that `text` holds; nothing when it is no such array.
std::optional<Plan> read_plan(std::string_view text);

class SavedText {
 public:
  // Builds the text `plan` makes of the text held, the chunks held ahead and
  // the new texts of `payload` (valid UTF-8), in place of the text held: the
  // copy then holds the new text, with its chunks, under no number until
  // `stored`. A refusal (Failure::PlanRefused), with nothing changed, when the
  // plan does not build on this copy or does not fit the payload.
  Result<std::string_view> build(const Plan& plan, std::string payload);

  // The text built has been stored: answers its number, the base of the next plan.
  std::uint64_t stored();

  // Holds the new texts of `plan`, each a chunk not held yet, beside the text
  // held, for the next plan on the same base to name; a refusal when the plan
  // is not on this copy's base or does not fit the payload.
  Result<void> hold(const Plan& plan, std::string payload);

  // Lets the text go, and the chunks held ahead: the stored row may no longer
  // be it, or the page starts afresh. The next plan has to carry the whole text.
  void forget();

  // The number of the text held; 0 when none is.
  std::uint64_t base() const { return base_; }
  std::size_t size() const { return text_.size(); }

 private:
  struct Range {
    std::size_t start = 0;
    std::size_t size = 0;
  };
  // Where a piece of the new text comes from: the text held (its range
  // there), or elsewhere (the payload, a chunk held ahead).
  struct Source {
    bool in_text;
    Range range;
    std::string_view bytes;  // when not in the text
    std::size_t size() const { return in_text ? range.size : bytes.size(); }
  };

  // The text of a chunk held, in the text or among those held ahead.
  std::optional<Source> chunk(std::uint64_t id) const;
  // Whether `base` (not 0) is the number of the text held.
  Result<void> on_base(std::uint64_t base) const;
  // Lays the pieces out in place of the text held, which they build on.
  void lay_out(const std::vector<Source>& sources, std::size_t total);

  std::string text_;
  std::unordered_map<std::uint64_t, Range> chunks_;
  std::string ahead_;  // the chunks held ahead of the next save, one after the other
  std::unordered_map<std::uint64_t, Range> chunks_ahead_;
  std::uint64_t base_ = 0;
  // Numbers are never given twice in a run of the host, so a plan on a text
  // forgotten never matches the next one.
  std::uint64_t last_base_ = 0;
};

}  // namespace state
