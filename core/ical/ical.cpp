#include "core/ical/ical.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <utility>

#include "core/base/json_text_writer.h"
#include "core/base/json_tree_writer.h"
#include "core/base/text_pool.h"
#include "core/ical/feed_item_write.h"
#include "core/ical/ical_internal.h"

namespace orvane {

Result<ParsedCalendar> ical_parse(std::string_view text, const AwareTime& now, const CalendarZone& zone) {
  bool saw_calendar = false;
  ParsedCalendar out;
  RawCalendar raw{out.store};
  ical_read_components(text, raw, saw_calendar);
  if (!saw_calendar) return core_error_value(std::string(kNotACalendarMessage));
  out.name = std::move(raw.name);
  out.zone = zone;
  out.truncated = raw.truncated;
  // The window runs from whole minutes, so one minute's parses agree.
  IcalSeconds now_s = ical_unix_seconds(now);
  IcalSeconds base = now_s - (((now_s + now.offset_s) % 60) + 60) % 60;
  out.window_start = ical_aware(base - 1209600, now.offset_s);
  out.window_end = ical_aware(base + 15552000, now.offset_s);
  VTimezoneDefs defs = std::move(raw.defs);
  ReaderConfig cfg;
  cfg.defs = &defs;
  cfg.zone = zone;
  cfg.window_start = out.window_start;
  cfg.window_end = out.window_end;
  cfg.skipped = raw.skipped;
  ical_read_items(std::move(raw), cfg, out);
  out.skipped = cfg.skipped;
  return out;
}

const FeedItemText& FeedItem::texts() const {
  static const FeedItemText none;
  return text ? *text : none;
}

namespace {

// Chunks of the store: a calendar's changed texts and keys take a few blocks in all.
constexpr std::size_t kStoreChunkBytes = 64 * 1024;
constexpr std::size_t kStoreChunkTexts = 256;

// One spare buffer for unfolded texts, kept apart from the shared text pool: a calendar holds
// its unfolded text while its answer is written, and the answer's buffer comes from the pool.
// Taking both from the pool would hand the text the answer's larger buffer, and the answer
// fresh memory, on every parse.
struct SpareUnfolded {
  std::mutex mu;
  std::string kept;
};

SpareUnfolded& spare_unfolded() {
  static auto* s = new SpareUnfolded();  // never destroyed: calendars may be freed during exit
  return *s;
}

}  // namespace

IcalTextStore& IcalTextStore::operator=(IcalTextStore&& other) noexcept {
  // The blocks change hands whole, so every view into them stays valid; the store left behind
  // starts afresh rather than writing into blocks it no longer holds.
  if (this == &other) return *this;
  unfolded_ = std::move(other.unfolded_);
  chunks_ = std::move(other.chunks_);
  texts_ = std::move(other.texts_);
  next_ = std::exchange(other.next_, nullptr);
  room_ = std::exchange(other.room_, 0);
  text_count_ = std::exchange(other.text_count_, 0);
  other.chunks_.clear();
  other.texts_.clear();
  return *this;
}

void IcalTextStore::GiveBack::operator()(std::string* s) const {
  constexpr std::size_t kSpareMinBytes = 64 * 1024;
  if (s->capacity() >= kSpareMinBytes && s->capacity() <= kTextKeptMaxBytes) {
    auto& spare = spare_unfolded();
    std::lock_guard<std::mutex> lock(spare.mu);
    if (s->capacity() > spare.kept.capacity()) spare.kept.swap(*s);
  }
  delete s;
}

std::string& IcalTextStore::unfolded() {
  if (!unfolded_) {
    unfolded_.reset(new std::string());
    auto& spare = spare_unfolded();
    std::lock_guard<std::mutex> lock(spare.mu);
    unfolded_->swap(spare.kept);
    unfolded_->clear();
  }
  return *unfolded_;
}

char* IcalTextStore::room(std::size_t n) {
  if (n > room_) {
    const std::size_t size = std::max(kStoreChunkBytes, n);
    chunks_.push_back(ical_block_make<char>(size));
    next_ = chunks_.back().get();
    room_ = size;
  }
  char* at = next_;
  next_ += n;
  room_ -= n;
  return at;
}

FeedItemText& IcalTextStore::add_text() {
  const std::size_t in_chunk = text_count_ % kStoreChunkTexts;
  if (in_chunk == 0) texts_.push_back(ical_block_make<FeedItemText>(kStoreChunkTexts));
  FeedItemText& t = texts_.back()[in_chunk];
  t.id = static_cast<std::uint32_t>(text_count_++);
  return t;
}

void FeedItemKeys::build(const FeedItems& items) {
  indexed_ = 0;
  slots_.assign(items.size() < kFree / 4 ? std::bit_ceil(items.size() * 2 + 2) : 0, kFree);
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::size_t at = std::hash<std::string_view>{}(items[i].key) & mask;
    while (slots_[at] != kFree) at = (at + 1) & mask;
    slots_[at] = static_cast<std::uint32_t>(i);
  }
  indexed_ = items.size();
}

const FeedItem* FeedItemKeys::find(const FeedItems& items, std::string_view key) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = std::hash<std::string_view>{}(key) & mask; slots_[at] != kFree; at = (at + 1) & mask) {
    const std::uint32_t i = slots_[at];
    if (i < items.size() && items[i].key == key) return &items[i];
  }
  return nullptr;
}

const FeedItem* ical_find_item(const ParsedCalendar& cal, std::string_view key) {
  if (const FeedItem* found = cal.key_index.find(cal.items, key)) return found;
  // Items changed since the index was built are looked for one by one.
  if (cal.key_index.size() == cal.items.size()) return nullptr;
  for (const FeedItem& item : cal.items)
    if (item.key == key) return &item;
  return nullptr;
}

Json feeds_item_json(const FeedItem& item) {
  JsonTreeWriter w;
  feeds_item_write(w, item);
  return w.take();
}

namespace {

struct ParseRun {
  ParsedCalendar cal;
  std::optional<std::string> zone_name;
};

Result<ParseRun> parse_in_zone(std::string_view text, const AwareTime& now, const std::optional<std::string>& tz) {
  CalendarZone zone{nullptr, now.offset_s, {}};
  ParseRun run;
  if (tz) {
    if (auto named = ical_resolve_tzid(*tz)) {
      zone = CalendarZone{named->tz, 0, named->name};
      run.zone_name = std::string(named->name);
    }
  }
  ORV_ASSIGN(run.cal, ical_parse(text, now, zone));
  return run;
}

// Room for the texts of every item and their keys, so a result of megabytes is written once.
std::size_t parse_text_estimate(const ParsedCalendar& cal) {
  std::size_t bytes = 256;
  for (const FeedItem& item : cal.items)
    bytes += 260 + item.key.size() + item.uid().size() + item.summary().size() + item.title().size() +
             item.description().size() + (item.occurrence ? item.occurrence->size() : 0) +
             (item.course() ? item.course()->size() : 0) + (item.url() ? item.url()->size() : 0);
  return bytes + bytes / 16;
}

}  // namespace

Result<Json> feeds_parse(std::string_view text, const AwareTime& now, const std::optional<std::string>& tz) {
  ORV_ASSIGN(ParseRun run, parse_in_zone(text, now, tz));
  JsonTreeWriter w;
  feeds_parse_write(w, run.cal, run.zone_name);
  return w.take();
}

Result<std::string> feeds_parse_text(std::string_view text, const AwareTime& now,
                                     const std::optional<std::string>& tz) {
  ORV_ASSIGN(ParseRun run, parse_in_zone(text, now, tz));
  JsonTextWriter w;
  w.reserve(parse_text_estimate(run.cal));
  feeds_parse_write(w, run.cal, run.zone_name);
  return std::move(w.text());
}

}  // namespace orvane
