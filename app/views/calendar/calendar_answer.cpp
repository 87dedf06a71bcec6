/*
 * Turns a week or month answer in JSON into a CalendarAnswer. Shapes are checked before values are
 * converted, and a failed check throws, so the caller gets either a filled answer or none.
 */
#include "views/calendar/calendar_answer.h"

#include "library_core.hpp"

namespace calendar_view {

using corebridge::Json;

namespace {

[[noreturn]] void refuse(const char* field, const std::string& why) {
  throw orvane_core::ValueError(ORVANE_ERR_VALUE, std::string("calendar answer '") + field + "' " + why);
}

const Json& member(const Json& data, const char* key) {
  const auto it = data.find(key);
  // refuse never returns, so the iterator below is never the end one.
  if (it == data.end()) refuse(key, "is missing");
  return *it;
}

std::vector<CalendarItem> items_of(const Json& list, const char* key) {
  if (!list.is_array()) refuse(key, "must be a list");
  std::vector<CalendarItem> out;
  out.reserve(list.size());
  for (const Json& item : list) out.push_back(read_item(item));
  return out;
}

bool flag(const Json& data, const char* key) {
  const Json& v = member(data, key);
  if (!v.is_boolean()) refuse(key, "must be true or false");
  return v.get<bool>();
}

}  // namespace

CalendarAnswer read_calendar_answer(const Json& data) {
  if (!data.is_object()) throw orvane_core::TypeError(ORVANE_ERR_TYPE, "calendar answer must be a record");
  CalendarAnswer a;
  const Json& days = member(data, "days");
  // Only multiples of seven pass: 7 or 35 days do, 0 and 30 do not.
  if (!days.is_array() || days.empty() || days.size() % 7 != 0) refuse("days", "must be whole weeks of days");
  a.days.reserve(days.size());
  for (const Json& day : days) a.days.push_back(read_day(day));
  // The presence of "month" alone makes this a month answer, and so picks which flag is required.
  if (const auto month = data.find("month"); month != data.end()) {
    // The length is tested first because "-01" is appended next: "2024-05" becomes "2024-05-01",
    // and iso_date then judges the whole date.
    if (!month->is_string() || month->get_ref<const std::string&>().size() != 7) refuse("month", "must be YYYY-MM");
    const auto first = iso_date(month->get<std::string>() + "-01");
    if (!first) refuse("month", "must be YYYY-MM, not " + month->dump());
    a.month = *first;
    a.in_view = flag(data, "is_this_month");
  } else {
    a.in_view = flag(data, "is_this_week");
  }
  const Json& count = member(data, "undated_count");
  if (!count.is_number_integer() && !count.is_number_unsigned()) refuse("undated_count", "must be an integer");
  a.undated_count = count.get<std::int64_t>();
  a.overdue = items_of(member(data, "overdue"), "overdue");
  // A null list counts as an absent one; any other value must be a list.
  if (const auto undated = data.find("undated"); undated != data.end() && !undated->is_null())
    a.undated = items_of(*undated, "undated");
  return a;
}

}  // namespace calendar_view
