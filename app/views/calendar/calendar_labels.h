// The Calendar page's vocabulary: its two modes, how many chips a month day shows, one task of
// a calendar answer read into a record, and the short texts the page makes of it (times, a week
// card's second line, a work session's day, week titles, month steps, titles that may break in
// a narrow day). No widget here; nothing keeps state.
#pragma once

#include <date/date.h>

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "seam/corebridge_json.h"

namespace calendar_view {

// Stored under the library's "calendar_view" key: exactly these lower-case letters.
inline constexpr char WEEK[] = "week";
inline constexpr char MONTH[] = "month";
inline constexpr int MONTH_CHIPS = 3;

// The mode a stored or asked text stands for: MONTH for exactly "month", else WEEK.
std::string mode_or_week(const std::optional<std::string>& text);

// One task of the calendar's week or month answer, read once by read_item. "Set" fields were
// present and not false, null, zero or empty.
struct CalendarItem {
  std::string id;
  std::string title;
  std::optional<std::string> due_at;             // nothing for an undated task
  std::optional<std::pair<int, int>> time;       // hour and minute as written; nothing for a date-only due
  std::int64_t minutes = 0;
  bool completed = false;
  bool overdue = false;
  std::optional<std::string> genre_id;
  bool is_session = false;
  std::optional<std::pair<std::int64_t, std::int64_t>> session_day;  // day N of M

  bool operator==(const CalendarItem&) const = default;
};

// Refuses, naming the field, a "time" that is not two integers around one colon, a "minutes"
// that is no integer, a "session_day" that is not a pair of integers, and an "id" or "title"
// that is not text.
CalendarItem read_item(const corebridge::Json& entry);

// The date the first ten characters of `text` write as YYYY-MM-DD, when they do.
std::optional<date::year_month_day> iso_date(std::string_view text);

// "9:30 AM"; "All day" without a time; empty for an hour or minute out of range.
QString time_label(const CalendarItem& item);
// "9:30am", "5pm"; empty without a time.
QString short_time(const CalendarItem& item);
// "Nov 8 – 14, 2026", "Nov 29 – Dec 5, 2026", "Dec 27, 2026 – Jan 2, 2027".
QString week_title(const date::year_month_day& first, const date::year_month_day& last);
// The first of the month `months` months from `day`'s month. Throws outside the years 1 to 9999.
date::year_month_day add_months(const date::year_month_day& day, std::int64_t months);
// "9:30 AM · 45m", "All day · 1h", "Day 2/5 · 1h 15m", "Day 2/5 · 9:30 AM · 1h 15m".
QString week_meta(const CalendarItem& item);
// The second line of a card too narrow for week_meta on one line: the compact time ("9:30am",
// "5pm") in its place, "9:30am · 45m".
QString narrow_week_meta(const CalendarItem& item);
// "Day 2 of 5" for a work session with its day; empty otherwise.
QString session_label(const CalendarItem& item);

}  // namespace calendar_view
