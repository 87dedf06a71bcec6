// The Calendar page's data: the week or month the core lays out from the tasks, with every work
// session given its shown title and its place among its project's sessions, and the due date a
// task gets when it is dropped on a day. Keeps no state and writes nothing.
#pragma once

#include <date/date.h>

#include <optional>
#include <string_view>
#include <vector>

#include "rules/timefmt.h"
#include "seam/corebridge_json.h"
#include "seam/models.h"

namespace week_calendar {

struct CalendarOptions {
  std::optional<date::year_month_day> day{};  // a day in the wanted period; nothing: today's
  bool hide_completed = false;
  std::optional<timefmt::AwareDateTime> now{};  // nothing: the local time now
};

corebridge::Json calendar_week(const std::vector<models::Task>& tasks, const CalendarOptions& options = {});
corebridge::Json calendar_month(const std::vector<models::Task>& tasks, const CalendarOptions& options = {});

// Where the task is due when moved to `day`: its own wall-clock time (seconds kept, fractions
// dropped) on that day with that day's local offset; a task without a due date takes the
// synced due time.
timefmt::AwareDateTime due_on_day(const models::Task& task, const date::year_month_day& day);

// One calendar command over the tasks; the answer with its work sessions named.
corebridge::Json _ask(std::string_view method, const std::vector<models::Task>& tasks,
                      const std::optional<timefmt::AwareDateTime>& now, bool hide_completed,
                      const corebridge::Json& extra);
// Puts shown titles and session numbers on the answer's work-session items, in place.
void _name_sessions(corebridge::Json& out, const std::vector<models::Task>& tasks);

}  // namespace week_calendar
