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
  struct Range {
    std::size_t start = 0;
    std::size_t size = 0;
  };
  // A new text built from a plan, with where each of its chunks lies.
  struct Built {
    std::string text;
    std::unordered_map<std::uint64_t, Range> chunks;
  };

  // The text `plan` builds from this copy and the new texts of `payload`
  // (valid UTF-8); a refusal (Failure::PlanRefused) when the plan does not
  // build on this copy or does not fit the payload. Changes nothing here.
  Result<Built> build(const Plan& plan, std::string payload) const;

  // Keeps a text just stored in place of the one held; answers its number,
  // the base of the next plan.
  std::uint64_t keep(Built built);

  // Lets the text go: the stored row may no longer be it, or the page starts
  // afresh. The next plan has to carry the whole text.
  void forget();

  // The number of the text held; 0 when none is.
  std::uint64_t base() const { return base_; }
  std::size_t size() const { return text_.size(); }

 private:
  std::string text_;
  std::unordered_map<std::uint64_t, Range> chunks_;
  std::uint64_t base_ = 0;
  // Numbers are never given twice in a run of the host, so a plan on a text
  // forgotten never matches the next one.
  std::uint64_t last_base_ = 0;
};

}  // namespace state
