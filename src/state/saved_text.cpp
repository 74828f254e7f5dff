#include "state/saved_text.h"

#include <charconv>
#include <unordered_set>
#include <utility>

#include "text/utf8.h"

namespace state {

namespace {

// The largest whole number a page's number holds exactly.
constexpr std::int64_t max_number = std::int64_t{1} << 53;

shell::Err<Error> refuse(std::string why) { return fail(Failure::PlanRefused, std::move(why)); }

std::string number(std::uint64_t n) { return std::to_string(n); }

// The numbers of a JSON array written without blanks, as JSON.stringify
// writes one; nothing when `text` is anything else.
std::optional<std::vector<std::int64_t>> read_numbers(std::string_view text) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  std::vector<std::int64_t> numbers;
  const char* at = text.data() + 1;
  const char* end = text.data() + text.size() - 1;
  while (at < end) {
    // from_chars takes no "+" and no leading blank; JSON allows no leading zero.
    if (*at == '0' && at + 1 < end && *(at + 1) != ',') return std::nullopt;
    std::int64_t value = 0;
    const auto [next, problem] = std::from_chars(at, end, value);
    if (problem != std::errc() || value < -1 || value > max_number) return std::nullopt;
    numbers.push_back(value);
    at = next;
    if (at < end && *at++ != ',') return std::nullopt;
    if (at == end && *(at - 1) == ',') return std::nullopt;
  }
  return numbers;
}

}  // namespace

std::optional<Plan> read_plan(std::string_view text) {
  auto numbers = read_numbers(text);
  if (!numbers || numbers->size() % 2 != 1 || numbers->front() < 0) return std::nullopt;
  Plan plan{static_cast<std::uint64_t>(numbers->front()), {}};
  plan.pieces.reserve(numbers->size() / 2);
  for (std::size_t i = 1; i < numbers->size(); i += 2) {
    const std::int64_t chunk = (*numbers)[i];
    const std::int64_t length = (*numbers)[i + 1];
    if (chunk < 0) return std::nullopt;
    PlanPiece piece{static_cast<std::uint64_t>(chunk), std::nullopt};
    if (length >= 0) piece.length = static_cast<std::uint64_t>(length);
    plan.pieces.push_back(piece);
  }
  return plan;
}

Result<SavedText::Built> SavedText::build(const Plan& plan, std::string payload) const {
  if (plan.base != 0 && base_ == 0)
    return refuse("la base n° " + number(plan.base) + " est annoncée, l'hôte n'en tient aucune");
  if (plan.base != 0 && plan.base != base_)
    return refuse("la base n° " + number(plan.base) + " est annoncée, l'hôte tient la n° " + number(base_));

  // Where each piece's bytes come from: the text held or the payload.
  struct Source {
    bool held;
    Range range;
  };
  std::vector<Source> sources;
  sources.reserve(plan.pieces.size());
  std::unordered_set<std::uint64_t> named;
  std::size_t received = 0;  // of the payload, in bytes
  std::size_t total = 0;
  bool any_held = false;
  for (const PlanPiece& piece : plan.pieces) {
    if (piece.chunk != 0 && !named.insert(piece.chunk).second)
      return refuse("le morceau n° " + number(piece.chunk) + " est nommé deux fois");
    if (!piece.length) {
      const auto found = plan.base == 0 ? chunks_.end() : chunks_.find(piece.chunk);
      if (found == chunks_.end()) return refuse("le morceau n° " + number(piece.chunk) + " est inconnu de l'hôte");
      sources.push_back({true, found->second});
      any_held = true;
      total += found->second.size;
      continue;
    }
    const auto end = utf8::offset_after_units(payload, received, *piece.length);
    if (!end) return refuse("les longueurs annoncées dépassent le texte reçu");
    sources.push_back({false, {received, *end - received}});
    total += *end - received;
    received = *end;
  }
  if (received != payload.size())
    return refuse("le texte reçu dépasse les longueurs annoncées");

  Built built;
  if (any_held) {
    built.text.reserve(total);
    for (const Source& source : sources) {
      const std::string& from = source.held ? text_ : payload;
      built.text.append(from, source.range.start, source.range.size);
    }
  } else {
    // The payload is the whole text: kept as it came, without a copy.
    built.text = std::move(payload);
  }
  built.chunks.reserve(named.size());
  std::size_t at = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (plan.pieces[i].chunk != 0) built.chunks.emplace(plan.pieces[i].chunk, Range{at, sources[i].range.size});
    at += sources[i].range.size;
  }
  return built;
}

std::uint64_t SavedText::keep(Built built) {
  text_ = std::move(built.text);
  chunks_ = std::move(built.chunks);
  base_ = ++last_base_;
  return base_;
}

void SavedText::forget() {
  // The memory goes back at once, not at the next keep.
  std::string().swap(text_);
  std::unordered_map<std::uint64_t, Range>().swap(chunks_);
  base_ = 0;
}

}  // namespace state
