#include "state/saved_text.h"

#include <charconv>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "text/utf8.h"

namespace state {

namespace {

// The largest whole number a page's number holds exactly.
constexpr std::int64_t max_number = std::int64_t{1} << 53;

shell::Err<Error> refuse(std::string why) { return fail(Failure::PlanRefused, std::move(why)); }

std::string number(std::uint64_t n) { return std::to_string(n); }

// The plan's new texts, cut one after the other from the payload.
class PayloadCuts {
 public:
  explicit PayloadCuts(std::string_view payload) : payload_(payload) {}

  // Where the next text starts in the payload, in bytes.
  std::size_t at() const { return at_; }

  // The next text, `units` UTF-16 code units long.
  Result<std::string_view> next(std::uint64_t units) {
    const auto end = utf8::offset_after_units(payload_, at_, units);
    if (!end) return refuse("les longueurs annoncées dépassent le texte reçu");
    const std::string_view text = payload_.substr(at_, *end - at_);
    at_ = *end;
    return text;
  }

  // The plan's lengths took every byte of the payload.
  Result<void> used_up() const {
    if (at_ != payload_.size()) return refuse("le texte reçu dépasse les longueurs annoncées");
    return {};
  }

 private:
  std::string_view payload_;
  std::size_t at_ = 0;
};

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

Result<void> SavedText::on_base(std::uint64_t base) const {
  if (base_ == 0)
    return refuse("la base n° " + number(base) + " est annoncée, l'hôte n'en tient aucune");
  if (base != base_) return refuse("la base n° " + number(base) + " est annoncée, l'hôte tient la n° " + number(base_));
  return {};
}

std::optional<SavedText::Source> SavedText::chunk(std::uint64_t id) const {
  if (const auto found = chunks_.find(id); found != chunks_.end()) return Source{true, found->second, {}};
  if (const auto found = chunks_ahead_.find(id); found != chunks_ahead_.end())
    return Source{false, {}, std::string_view(ahead_).substr(found->second.start, found->second.size)};
  return std::nullopt;
}

Result<std::string_view> SavedText::build(const Plan& plan, std::string payload) {
  if (plan.base != 0)
    if (auto on = on_base(plan.base); !on) return pass(on.error());

  // Each piece's bytes: a chunk held, or the next ones of the payload.
  std::vector<Source> sources;
  sources.reserve(plan.pieces.size());
  std::unordered_set<std::uint64_t> named;
  PayloadCuts cuts(payload);
  std::size_t total = 0;
  for (const PlanPiece& piece : plan.pieces) {
    if (piece.chunk != 0 && !named.insert(piece.chunk).second)
      return refuse("le morceau n° " + number(piece.chunk) + " est nommé deux fois");
    if (!piece.length) {
      const auto held = plan.base == 0 ? std::nullopt : chunk(piece.chunk);
      if (!held) return refuse("le morceau n° " + number(piece.chunk) + " est inconnu de l'hôte");
      sources.push_back(*held);
    } else {
      const auto text = cuts.next(*piece.length);
      if (!text) return pass(text.error());
      sources.push_back(Source{false, {}, *text});
    }
    total += sources.back().size();
  }
  if (auto used = cuts.used_up(); !used) return pass(used.error());

  std::unordered_map<std::uint64_t, Range> chunks;
  chunks.reserve(named.size());
  std::size_t at = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (plan.pieces[i].chunk != 0) chunks.emplace(plan.pieces[i].chunk, Range{at, sources[i].size()});
    at += sources[i].size();
  }
  if (plan.base == 0) {
    // The payload is the whole text: kept as it came, without a copy.
    forget();
    text_ = std::move(payload);
  } else {
    lay_out(sources, total);
  }
  chunks_ = std::move(chunks);
  std::string().swap(ahead_);
  std::unordered_map<std::uint64_t, Range>().swap(chunks_ahead_);
  base_ = 0;
  return std::string_view(text_);
}

void SavedText::lay_out(const std::vector<Source>& sources, std::size_t total) {
  std::vector<std::size_t> to(sources.size());
  std::size_t at = 0;
  bool in_order = true;
  std::size_t after_last = 0;  // the end of the last piece of the text held, there
  for (std::size_t i = 0; i < sources.size(); ++i) {
    to[i] = at;
    at += sources[i].size();
    if (!sources[i].in_text) continue;
    in_order = in_order && sources[i].range.start >= after_last;
    after_last = sources[i].range.start + sources[i].range.size;
  }
  if (!in_order) {
    // Chunks moved about: the text is built anew beside the one held.
    std::string built;
    built.reserve(total);
    for (const Source& source : sources)
      built.append(source.in_text ? std::string_view(text_).substr(source.range.start, source.range.size) : source.bytes);
    text_ = std::move(built);
    return;
  }
  // The pieces of the text held keep their order: each is moved within the
  // text, those going towards the start first, from the start, then those
  // going towards the end, from the end, so that none is written over before
  // it has moved; the other pieces go last into the places left.
  if (total > text_.size()) {
    // Room to grow by a few saves' changes without moving the text at each.
    if (total > text_.capacity()) text_.reserve(total + total / 16);
    text_.resize(total);
  }
  char* const data = text_.data();
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (sources[i].in_text && to[i] <= sources[i].range.start)
      std::memmove(data + to[i], data + sources[i].range.start, sources[i].range.size);
  for (std::size_t i = sources.size(); i-- > 0;)
    if (sources[i].in_text && to[i] > sources[i].range.start)
      std::memmove(data + to[i], data + sources[i].range.start, sources[i].range.size);
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (!sources[i].in_text) std::memcpy(data + to[i], sources[i].bytes.data(), sources[i].bytes.size());
  text_.resize(total);
}

std::uint64_t SavedText::stored() {
  base_ = ++last_base_;
  return base_;
}

Result<void> SavedText::hold(const Plan& plan, std::string payload) {
  if (plan.base == 0) return refuse("aucune base n'est annoncée");
  if (auto on = on_base(plan.base); !on) return pass(on.error());
  std::vector<std::pair<std::uint64_t, Range>> ranges;
  ranges.reserve(plan.pieces.size());
  std::unordered_set<std::uint64_t> named;
  PayloadCuts cuts(payload);
  for (const PlanPiece& piece : plan.pieces) {
    if (piece.chunk == 0 || !piece.length) return refuse("seuls des morceaux nouveaux sont tenus d'avance");
    if (chunk(piece.chunk) || !named.insert(piece.chunk).second)
      return refuse("le morceau n° " + number(piece.chunk) + " est nommé deux fois");
    const std::size_t start = cuts.at();
    const auto text = cuts.next(*piece.length);
    if (!text) return pass(text.error());
    ranges.push_back({piece.chunk, Range{ahead_.size() + start, text->size()}});
  }
  if (auto used = cuts.used_up(); !used) return pass(used.error());
  if (ahead_.empty()) ahead_ = std::move(payload);
  else ahead_ += payload;
  chunks_ahead_.insert(ranges.begin(), ranges.end());
  return {};
}

void SavedText::forget() {
  // The memory goes back at once, not at the next save.
  std::string().swap(text_);
  std::unordered_map<std::uint64_t, Range>().swap(chunks_);
  std::string().swap(ahead_);
  std::unordered_map<std::uint64_t, Range>().swap(chunks_ahead_);
  base_ = 0;
}

}  // namespace state
