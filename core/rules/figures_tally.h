// The overview and insights of a set of tasks kept between calls, so that a caller who changes a
// few tasks pays for those alone: each task written is taken out of the sums and put back as it
// is now. The sums hold while no counted task's deadline falls between two calls and the day is
// the same; otherwise they are worked out again from the tasks the tally keeps.
#pragma once

#include "core/base/command_spec.h"
#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/rules/stats.h"

namespace orvane {

// figures_tally_update: {"tally": its number, absent for a new one, "whole": the tasks replace
// every kept one, "gone": ids, "tasks": tasks written (a kept id is replaced), "places": each
// task's place in the listing, which orders those of the same due (without it, a whole set is
// taken in the listing's order as sent), and the arguments of compute_overview_and_insights} →
// {"tally", "overview", "insights"}, the picks named by "quick_win_id" and "next_due_id".
Result<Json> figures_tally_update(const Json& args, const TaskSource& source);

CommandTable figures_tally_command_table();

}  // namespace orvane
