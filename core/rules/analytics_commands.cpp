/*
 * Turns JSON arguments into calls on the time, statistics, planning and calendar functions and
 * gathers the resulting commands in one table. A typical handler reads its arguments in order,
 * returns the first failure through ORV_ASSIGN, and wraps the answer as Json. Commands that pick
 * or order tasks answer with positions in the sent list, not with the tasks themselves. Some table
 * entries also carry a reader that works on the raw argument text and may decline with nullopt, so
 * both readings of a command have to give the same answer.
 */
#include "core/rules/analytics_commands.h"

#include "core/rules/analytics_from_text.h"

#include <cstdio>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/base/text_trim.h"
#include "core/rules/time_args.h"
#include "core/rules/calendar.h"
#include "core/rules/insights.h"
#include "core/rules/project_plan.h"
#include "core/rules/stats.h"
#include "core/rules/timefmt.h"
#include "core/rules/wrap.h"

namespace orvane {

namespace {

// A missing member and an unreadable value both become 0, so callers cannot tell them from a sent
// 0.
std::int64_t lenient(const Json& args, std::string_view key) {
  const Json* v = json_get_member(args, key);
  return v ? json_int_lenient(*v).value_or(0) : 0;
}

// Starts from an explicit array so that an empty selection is written as [] and not as null.
Json positions(const std::vector<std::size_t>& p) {
  Json out = Json::array();
  for (std::size_t i : p) out.push_back(i);
  return out;
}

// A due that counts only as a non-empty string.
Result<std::optional<AwareTime>> due_member(const Json& args, std::int32_t default_offset_s) {
  // Absent, non-string and empty dues succeed as "no due"; a non-empty text that does not parse is
  // an error.
  const Json* due = json_get_member(args, "due");
  if (!due || !due->is_string() || due->get_ref<const std::string&>().empty()) return std::optional<AwareTime>();
  ORV_ASSIGN(AwareTime t, timeutil_parse_iso(due->get_ref<const std::string&>(), default_offset_s));
  return std::optional<AwareTime>(t);
}

// The offset is read before the tasks because their times are read in it.
Result<Json> cmd_tasks_for_stats(const Json& args) {
  ORV_ASSIGN(std::int32_t offset, args_now_opt(args));
  ORV_ASSIGN(auto tasks, args_stat_tasks(args, offset));
  return positions(stats_split_project_indices(tasks));
}

Result<Json> cmd_work_sessions_for(const Json& args) {
  ORV_ASSIGN(std::int32_t offset, args_now_opt(args));
  ORV_ASSIGN(auto tasks, args_stat_tasks(args, offset));
  ORV_ASSIGN(std::string project_id, args_str(args, "project_id"));
  return positions(stats_work_sessions(tasks, project_id));
}

// The temporary source lives until the call returns, so stats_overview_command can read from it
// throughout but must not keep a reference to it.
Result<Json> cmd_compute_overview(const Json& args) { return stats_overview_command(args, JsonTaskSource(args)); }

Result<Json> cmd_start_of_day(const Json& args) {
  ORV_ASSIGN(AwareTime dt, args_iso(args, "dt"));
  return Json(timeutil_isoformat(timeutil_start_of_day(dt)));
}

// The end is exclusive: any time on 10 May gives the start of 11 May. Adding the day can fail,
// hence the second ORV_ASSIGN.
Result<Json> cmd_end_of_day(const Json& args) {
  ORV_ASSIGN(AwareTime dt, args_iso(args, "dt"));
  ORV_ASSIGN(AwareTime end, timeutil_add_days(timeutil_start_of_day(dt), 1));
  return Json(timeutil_isoformat(end));
}

Result<Json> cmd_start_of_week(const Json& args) {
  ORV_ASSIGN(AwareTime dt, args_iso(args, "dt"));
  ORV_ASSIGN(AwareTime start, timeutil_start_of_week(dt, args_week_start(args).first_weekday));
  return Json(timeutil_isoformat(start));
}

Result<Json> cmd_is_date_only(const Json& args) {
  ORV_ASSIGN(AwareTime due, args_iso(args, "due"));
  return Json(timefmt_is_date_only(due));
}

Result<Json> cmd_strftime(const Json& args) {
  ORV_ASSIGN(AwareTime when, args_iso(args, "when"));
  ORV_ASSIGN(std::string pattern, args_str(args, "pattern"));
  ORV_ASSIGN(std::string text, timefmt_strftime(when, pattern));
  return Json(text);
}

Result<Json> cmd_format_due(const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(auto due, due_member(args, 0));
  ORV_ASSIGN(std::string label, timefmt_format_due(due, now));
  return Json(label);
}

// `now` has to be read first, since its offset is the default for reading the due.
Result<Json> cmd_is_overdue(const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(auto due, due_member(args, now.offset_s));
  ORV_ASSIGN(bool overdue, timeutil_is_overdue(due, now, json_truthy(json_get_member(args, "completed"))));
  return Json(overdue);
}

Result<Json> cmd_format_hours(const Json& args) { return Json(timefmt_hours_text(lenient(args, "minutes"))); }
Result<Json> cmd_minutes_chip(const Json& args) { return Json(timefmt_minutes_text(lenient(args, "minutes"))); }

Result<Json> cmd_sort_by_due(const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  const Json* tasks = json_get_member(args, "tasks");
  if (!tasks || !tasks->is_array()) return core_error_bad_arguments("missing array argument 'tasks'");
  const Json* dues = json_get_member(args, "dues");
  // A `dues` of another type counts as absent, but an array must match `tasks` in length because
  // the two are paired by position: three tasks with two dues are refused.
  if (dues && !dues->is_array()) dues = nullptr;
  if (dues && dues->size() != tasks->size()) return core_error_bad_arguments("'dues' must be as long as 'tasks'");
  ORV_ASSIGN(auto order, timefmt_sort_by_due(*tasks, dues, now));
  return positions(order);
}

// The outer optional says whether the text could be read here, the Result inside whether it
// succeeded. sort_by_due_positions_from_text answers nullopt for its own errors too, so the second
// dereference always finds a value.
std::optional<Result<std::string>> sort_by_due_from_text(std::string_view text) {
  auto order = sort_by_due_positions_from_text(text);
  if (!order) return std::nullopt;
  return Result<std::string>(json_write(positions(**order)));
}

Result<Json> cmd_worktime_title(const Json& args) {
  const Json* name = json_get_member(args, "project_name");
  std::string text = name && name->is_string() ? name->get<std::string>() : std::string();
  // Trimming comes before the emptiness test, so a name of blanks gets the same fallback as a
  // missing one: "Project Worktime: Project".
  std::string trimmed(text_trim_unicode(text));
  return Json("Project Worktime: " + (trimmed.empty() ? std::string("Project") : trimmed));
}

// ⌈total ÷ per⌉ with both at least 1; unsigned, so no input overflows.
Json ceil_div(const Json& args, std::string_view per_key) {
  // Raising to 1 before the cast keeps a negative number from turning into a huge unsigned one,
  // and keeps the divisor in `per` from being 0.
  const std::uint64_t total = static_cast<std::uint64_t>(std::max<std::int64_t>(lenient(args, "total_minutes"), 1));
  const std::uint64_t per = static_cast<std::uint64_t>(std::max<std::int64_t>(lenient(args, per_key), 1));
  // 100 total minutes at 45 a day give 2 with remainder 10, so 3 days. Testing the remainder
  // avoids the usual total + per - 1, which could pass the integer range.
  return Json(std::max<std::uint64_t>(total / per + (total % per != 0), 1));
}

Result<Json> cmd_default_export_name(const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  const Json* kind = json_get_member(args, "kind");
  // Only the exact text "markdown" selects .md; a missing, differently cased or non-string kind
  // gets .orvane.json.
  const bool markdown = kind && kind->is_string() && kind->get_ref<const std::string&>() == "markdown";
  return Json("Orvane-backup-" + timeutil_date_text(now.local_date()) + (markdown ? ".md" : ".orvane.json"));
}

// Entries in with_text pair the Json handler with its text reader. Which one answers depends on
// the shape of the arguments, so a change to one handler's rules must be made in its partner too.
constexpr CommandSpec kCommands[] = {
    pure_command("tasks_for_stats", cmd_tasks_for_stats),
    pure_command("work_sessions_for", cmd_work_sessions_for),
    with_text(pure_command("compute_overview", cmd_compute_overview), overview_from_text),
    pure_command("project_progress", stats_project_progress),
    with_text(pure_command("calendar_week", calendar_week), calendar_week_from_text),
    with_text(pure_command("calendar_month", calendar_month), calendar_month_from_text),
    pure_command("effective_off", projects_cmd_effective_off),
    pure_command("candidate_days", projects_cmd_candidate_days),
    pure_command("available_days", projects_cmd_available_days),
    pure_command("split_work_sessions", projects_cmd_split_sessions),
    pure_command("worktime_title", cmd_worktime_title),
    pure_command("suggested_days", [](const Json& a) -> Result<Json> { return ceil_div(a, "minutes_per_day"); }),
    pure_command("suggested_minutes_per_day", [](const Json& a) -> Result<Json> { return ceil_div(a, "days"); }),
    pure_command("start_of_day", cmd_start_of_day),
    pure_command("end_of_day", cmd_end_of_day),
    pure_command("start_of_week", cmd_start_of_week),
    pure_command("is_date_only", cmd_is_date_only),
    pure_command("strftime", cmd_strftime),
    pure_command("format_due", cmd_format_due),
    pure_command("is_overdue", cmd_is_overdue),
    pure_command("format_hours", cmd_format_hours),
    pure_command("format_minutes_chip", cmd_minutes_chip),
    with_text(pure_command("sort_by_due", cmd_sort_by_due), sort_by_due_from_text),
    pure_command("backup.default_export_name", cmd_default_export_name),
};

}  // namespace

// kCommands has static storage, so a table that merely refers to it stays usable as long as the
// program runs.
CommandTable analytics_command_table() { return kCommands; }

}  // namespace orvane
