// The week or month answer of the calendar rules, read whole and checked before anything is
// drawn: a bad answer is refused with the field named, and the page stays as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "seam/corebridge_json.h"
#include "views/calendar/calendar_day_cell.h"

namespace calendar_view {

struct CalendarAnswer {
  std::vector<CalendarDay> days;            // whole weeks from the week start; seven for a week
  std::optional<views::Day> month{};        // the first of the shown month: a month answer
  bool in_view = false;                     // the week or month holds today
  std::int64_t undated_count = 0;
  std::vector<CalendarItem> overdue;
  std::vector<CalendarItem> undated;        // empty when the answer lists none

  bool is_month() const { return month.has_value(); }
};

// Needs "days" (a non-empty list of whole weeks), "overdue", "undated_count" and "is_this_week"
// or, with "month" (YYYY-MM), "is_this_month"; "undated" may be absent.
CalendarAnswer read_calendar_answer(const corebridge::Json& data);

}  // namespace calendar_view
