/*
 * Sorts tasks by due time by asking for positions rather than moving tasks through the rule. The
 * fields the order needs are copied into JSON rows, either the bridge command or the in-process
 * core rule answers with indexes, and the tasks are copied out in that order. Both routes get the
 * same rows, dues and reference time.
 */
#include "timefmt_order.h"

#include "timefmt_core_rules.h"

namespace timefmt {

namespace {

Json time_or_null(const std::optional<AwareDateTime>& t) { return t ? Json(to_iso(*t)) : Json(); }

}  // namespace

std::vector<models::Task> sort_by_due(const std::vector<models::Task>& tasks, const DueOf& due_of) {
  // The command reads only the offset of "now": it gives it to its far instant.
  const std::int32_t offset = now_local().offset_s;
  // A fixed wall time, so the arguments depend on the clock only through its UTC offset.
  const AwareDateTime reference{WallMicros(date::local_days(date::year(2000) / date::January / 1).time_since_epoch()),
                                offset, std::nullopt};
  Json rows = Json::array();
  Json dues = Json::array();
  for (const models::Task& task : tasks) {
    rows.push_back(Json{{"completed", task.completed},
                        {"completed_at", time_or_null(task.completed_at)},
                        {"created_at", to_iso(task.created_at)},
                        {"due_at", time_or_null(task.due_at)}});
    // One entry per row, since the two arrays are matched by index: a completed task gets null and
    // due_of isn't called for it.
    if (due_of) dues.push_back(task.completed ? Json() : time_or_null(due_of(task)));
  }
  Json args{{"tasks", rows}, {"now", to_iso(reference)}};
  if (due_of) args["dues"] = dues;

  std::vector<std::size_t> order;
  if (_core_bridge()) {
    for (const Json& position : _pure("sort_by_due", args)) order.push_back(position.get<std::size_t>());
  } else {
    // The core's own rule over the very arguments the command would have read.
    const orvane::Json core_tasks = orvane::Json::parse(args["tasks"].dump());
    const orvane::Json core_dues = due_of ? orvane::Json::parse(dues.dump()) : orvane::Json();
    order = core_rules::value_or_raise(
        orvane::timefmt_sort_by_due(core_tasks, due_of ? &core_dues : nullptr, core_rules::to_core(reference)));
  }
  std::vector<models::Task> out;
  out.reserve(order.size());
  // Positions index `tasks` because the rows were pushed in its order; at() throws on one out of
  // range.
  for (std::size_t position : order) out.push_back(tasks.at(position));
  return out;
}

}  // namespace timefmt
