// The calendar reader: a downloaded calendar text becomes dated items, with repeating
// series expanded over a window around now.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ical/ical_blocks.h"
#include "core/ical/ical_time.h"
#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

// The texts of one calendar component, as views into the calendar's text store. Every
// occurrence of a series shares its series' texts: copying a long description into each of
// hundreds of occurrences cost more than reading them.
struct FeedItemText {
  std::string_view uid;
  std::string_view summary;
  std::string_view title;
  std::string_view description;
  std::optional<std::string_view> course;
  std::optional<std::string_view> url;
  std::uint32_t id = 0;  // its place in the store
};

// An item views texts its calendar holds: it is valid while that ParsedCalendar lives, and
// whatever must outlive the calendar copies its texts into strings of its own.
struct FeedItem {
  std::string_view key;  // uid, or uid "/" occurrence key
  std::optional<std::string_view> occurrence;  // the end of `key`
  const FeedItemText* text = nullptr;  // never null once read; see texts()
  AwareTime due;
  AwareTime source_time;
  bool all_day = false;
  bool is_event = false;
  bool cancelled = false;
  int value_form = 0;  // 0 date, 1 date-time with an instant, 2 floating date-time

  const FeedItemText& texts() const;
  std::string_view uid() const { return texts().uid; }
  std::string_view summary() const { return texts().summary; }
  std::string_view title() const { return texts().title; }
  std::string_view description() const { return texts().description; }
  std::optional<std::string_view> course() const { return texts().course; }
  std::optional<std::string_view> url() const { return texts().url; }
};

// Where a parsed calendar's texts live: the unfolded calendar text (which most texts view), the
// few texts reading had to change (unescaped, cut, joined into keys), and the records of texts
// items share. Each stays where it was put for the store's life, moves of the store included,
// so items may view it; it cannot be copied, which would leave the copy's views in the original.
class IcalTextStore {
 public:
  IcalTextStore() = default;
  IcalTextStore(IcalTextStore&& other) noexcept { *this = std::move(other); }
  IcalTextStore& operator=(IcalTextStore&& other) noexcept;

  // The unfolded text's buffer, made on first use from the reused large buffers.
  std::string& unfolded();
  // `n` bytes to write, which then stay where they are.
  char* room(std::size_t n);
  // A fresh record of texts, numbered in order.
  FeedItemText& add_text();
  std::size_t text_count() const { return text_count_; }

 private:
  struct GiveBack {
    void operator()(std::string* s) const;
  };
  std::unique_ptr<std::string, GiveBack> unfolded_;
  IcalVector<IcalBlock<char>> chunks_;
  char* next_ = nullptr;
  std::size_t room_ = 0;
  IcalVector<IcalBlock<FeedItemText>> texts_;
  std::size_t text_count_ = 0;
};

// The items of a calendar, in reused blocks.
using FeedItems = IcalVector<FeedItem>;

// Where each item sits by its key: positions in one open-addressed array rather than a node and
// a copied key per item. It answers positions only; the caller checks the item's key.
class FeedItemKeys {
 public:
  void build(const FeedItems& items);
  // The item of `key` among `items`, when this index was built over them.
  const FeedItem* find(const FeedItems& items, std::string_view key) const;
  std::size_t size() const { return indexed_; }

 private:
  static constexpr std::uint32_t kFree = 0xffffffffu;
  IcalVector<std::uint32_t> slots_;
  std::size_t indexed_ = 0;
};

struct ParsedCalendar {
  IcalTextStore store;  // what the items and series_uids view; first, so it outlives them
  FeedItems items;
  std::optional<std::string> name;
  CalendarZone zone;
  std::unordered_set<std::string_view, std::hash<std::string_view>, std::equal_to<std::string_view>,
                     IcalReuse<std::string_view>>
      series_uids;  // views into `store`
  AwareTime window_start;
  AwareTime window_end;
  FeedItemKeys key_index;
  std::uint64_t skipped = 0;
  bool truncated = false;
};

inline constexpr std::string_view kNotACalendarMessage = "This link doesn't lead to a calendar feed";

// Fails only when the text never opens a calendar.
Result<ParsedCalendar> ical_parse(std::string_view text, const AwareTime& now, const CalendarZone& zone);
const FeedItem* ical_find_item(const ParsedCalendar& cal, std::string_view key);
Json feeds_item_json(const FeedItem& item);
// The answer of the database-free parse command.
Result<Json> feeds_parse(std::string_view text, const AwareTime& now, const std::optional<std::string>& tz);
// The same answer written straight to its text, without a Json tree.
Result<std::string> feeds_parse_text(std::string_view text, const AwareTime& now, const std::optional<std::string>& tz);

// Backslash escapes of TEXT values.
std::string ical_unescape_text(std::string_view value);
// The same, viewing `value` itself when it holds no escape, else the text written into `store`.
std::string_view ical_unescape_text_into(IcalTextStore& store, std::string_view value);
// The unfolded lines of a text (byte-order mark, NUL bytes and folds removed, UTF-8 repaired).
std::vector<std::string> ical_unfold_lines(std::string_view text);

}  // namespace orvane
