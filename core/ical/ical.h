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

#include "core/ical/ical_time.h"
#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

// The texts of one calendar component. Every occurrence of a series shares its series' texts:
// copying a long description into each of hundreds of occurrences cost more than reading them.
struct FeedItemText {
  std::string uid;
  std::string summary;
  std::string title;
  std::string description;
  std::optional<std::string> course;
  std::optional<std::string> url;
};

struct FeedItem {
  std::string key;  // uid, or uid "/" occurrence key
  std::optional<std::string> occurrence;
  std::shared_ptr<const FeedItemText> text;  // never null once read; see texts()
  AwareTime due;
  AwareTime source_time;
  bool all_day = false;
  bool is_event = false;
  bool cancelled = false;
  int value_form = 0;  // 0 date, 1 date-time with an instant, 2 floating date-time

  const FeedItemText& texts() const;
  const std::string& uid() const { return texts().uid; }
  const std::string& summary() const { return texts().summary; }
  const std::string& title() const { return texts().title; }
  const std::string& description() const { return texts().description; }
  const std::optional<std::string>& course() const { return texts().course; }
  const std::optional<std::string>& url() const { return texts().url; }
};

// Where each item sits by its key: positions in one open-addressed array rather than a node and
// a copied key per item. It answers positions only; the caller checks the item's key.
class FeedItemKeys {
 public:
  void build(const std::vector<FeedItem>& items);
  // The item of `key` among `items`, when this index was built over them.
  const FeedItem* find(const std::vector<FeedItem>& items, std::string_view key) const;
  std::size_t size() const { return indexed_; }

 private:
  static constexpr std::uint32_t kFree = 0xffffffffu;
  std::vector<std::uint32_t> slots_;
  std::size_t indexed_ = 0;
};

struct ParsedCalendar {
  std::vector<FeedItem> items;
  std::optional<std::string> name;
  CalendarZone zone;
  std::unordered_set<std::string> series_uids;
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
// The unfolded lines of a text (byte-order mark, NUL bytes and folds removed, UTF-8 repaired).
std::vector<std::string> ical_unfold_lines(std::string_view text);

}  // namespace orvane
