#include "rules/timefmt_order.h"

#include "rules/timefmt_core_rules.h"

namespace timefmt {

namespace {

template <class J>
J time_or_null(const std::optional<AwareDateTime>& t) {
  return t ? J(to_iso(*t)) : J();
}

// The command's "tasks" and "dues" in either JSON flavour: the seam's for the core, the core's
// own for its rule in process.
template <class J>
std::pair<J, J> rows_and_dues(const std::vector<models::Task>& tasks, const DueOf& due_of) {
  J rows = J::array();
  J dues = J::array();
  for (const models::Task& task : tasks) {
    J row = J::object();
    row["completed"] = task.completed;
    row["completed_at"] = time_or_null<J>(task.completed_at);
    row["created_at"] = to_iso(task.created_at);
    row["due_at"] = time_or_null<J>(task.due_at);
    rows.push_back(std::move(row));
    if (due_of) dues.push_back(task.completed ? J() : time_or_null<J>(due_of(task)));
  }
  return {std::move(rows), std::move(dues)};
}

}  // namespace

std::vector<models::Task> sort_by_due(const std::vector<models::Task>& tasks, const DueOf& due_of) {
  // The command reads only the offset of "now": it gives it to its far instant and to times
  // without an offset.
  const std::int32_t offset = now_local().offset_s;
  const AwareDateTime reference{WallMicros(date::local_days(date::year(2000) / date::January / 1).time_since_epoch()),
                                offset, std::nullopt};
  std::vector<std::size_t> order;
  if (_core_bridge()) {
    auto [rows, dues] = rows_and_dues<Json>(tasks, due_of);
    Json args{{"tasks", std::move(rows)}, {"now", to_iso(reference)}};
    if (due_of) args["dues"] = std::move(dues);
    for (const Json& position : _pure("sort_by_due", args)) order.push_back(position.get<std::size_t>());
  } else {
    auto [rows, dues] = rows_and_dues<orvane::Json>(tasks, due_of);
    order = core_rules::value_or_raise(
        orvane::timefmt_sort_by_due(rows, due_of ? &dues : nullptr, core_rules::to_core(reference)));
  }
  std::vector<models::Task> out;
  out.reserve(order.size());
  for (std::size_t position : order) out.push_back(tasks.at(position));
  return out;
}

}  // namespace timefmt
