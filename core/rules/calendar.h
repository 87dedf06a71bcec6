// The calendar page's week and month grids, built from the task list the application sends.
#pragma once

#include <string>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/rules/stats.h"
#include "core/rules/timeutil.h"

namespace orvane {

Result<date::year_month_day> calendar_week_start(const date::year_month_day& d, int first_weekday);
Result<date::year_month_day> timeutil_date_add_days(const date::year_month_day& d, std::int64_t n);

Result<Json> calendar_week(const Json& args);
Result<Json> calendar_month(const Json& args);
// The same answers as result texts, the tasks from `source`.
Result<std::string> calendar_week_text(const Json& args, const TaskSource& source);
Result<std::string> calendar_month_text(const Json& args, const TaskSource& source);

}  // namespace orvane
