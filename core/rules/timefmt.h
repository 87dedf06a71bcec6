// Due rules and the fixed English texts of times, dues and minutes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

// English names; weekdays numbered Monday 0 .. Sunday 6, months 1 .. 12.
std::string_view timefmt_weekday_name(int weekday);
std::string_view timefmt_weekday_abbr(int weekday);
std::string_view timefmt_month_name(unsigned month);
std::string_view timefmt_month_abbr(unsigned month);

// A wall clock of 00:00 or 09:00 (seconds ignored) stands for the whole day.
bool timefmt_is_date_only(const AwareTime& t);

// The due keeps its wall clock and is moved into now's offset first.
Result<bool> timeutil_is_overdue(const std::optional<AwareTime>& due, const AwareTime& now, bool completed);
Result<std::string> timefmt_format_due(const std::optional<AwareTime>& due, const AwareTime& now);
// The label of a due already expressed in now's offset.
std::string timefmt_due_label_in_offset(const AwareTime& due, const AwareTime& now);

std::string timefmt_hours_text(std::int64_t minutes);
std::string timefmt_minutes_text(std::int64_t minutes);
// "HH:MM" of the wall clock, 24-hour.
std::string timefmt_clock_text(const AwareTime& t);

Result<std::string> timefmt_strftime(const AwareTime& t, std::string_view pattern);
std::string timeutil_offset_text(std::int32_t offset_s, bool with_colon);

// Positions of `tasks` ordered: open undated by creation, open dated by due, completed by completion.
// `dues`, when given, holds the due of each task in place of its `due_at`.
Result<std::vector<std::size_t>> timefmt_sort_by_due(const Json& tasks, const Json* dues, const AwareTime& now);

// What orders one task, however its argument was read: an empty text counts as none, and only
// the text its state asks for is parsed.
struct DueTexts {
  bool completed = false;
  std::string_view completed_at, due, created_at;
};
Result<std::vector<std::size_t>> timefmt_sort_by_due_texts(const std::vector<DueTexts>& tasks, const AwareTime& now);

// Where one task stands in that order (ties keep the order the tasks came in): its class (open
// undated, open dated, completed) and the time its class orders by, the end of 9999 in now's
// offset for none.
struct DueOrderKey {
  int cls = 0;
  AwareTime time;
};
DueOrderKey timefmt_due_order_key(bool completed, const std::optional<AwareTime>& completed_at,
                                  const std::optional<AwareTime>& due, const std::optional<AwareTime>& created_at,
                                  const AwareTime& now);
bool timefmt_due_order_before(const DueOrderKey& a, const DueOrderKey& b);

}  // namespace orvane
