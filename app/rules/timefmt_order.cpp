#include "rules/timefmt_order.h"

#include "rules/timefmt_core_rules.h"
#include "seam/corebridge.h"

namespace timefmt {

namespace {

template <class J>
J time_or_null(const std::optional<AwareDateTime>& t) {
  return t ? J(to_iso(*t)) : J();
}

// The in-process rule's "tasks" and "dues" in the core's own JSON.
std::pair<orvane::Json, orvane::Json> rows_and_dues(const std::vector<const models::Task*>& tasks, const DueOf& due_of) {
  using J = orvane::Json;
  J rows = J::array();
  J dues = J::array();
  for (const models::Task* task : tasks) {
    J row = J::object();
    row["completed"] = task->completed;
    row["completed_at"] = time_or_null<J>(task->completed_at);
    row["created_at"] = to_iso(task->created_at);
    row["due_at"] = time_or_null<J>(task->due_at);
    rows.push_back(std::move(row));
    if (due_of) dues.push_back(task->completed ? J() : time_or_null<J>(due_of(*task)));
  }
  return {std::move(rows), std::move(dues)};
}

// ISO text is plain ASCII: it needs no escape.
void append_time(std::string& out, const std::optional<AwareDateTime>& t) {
  if (!t) {
    out += "null";
    return;
  }
  out += '"';
  append_iso(out, *t);
  out += '"';
}

// The command's argument written straight to text: a list of thousands sends a row per task, and
// building a JSON object per row cost more than the ordering itself. Each row carries only the
// times its state orders by (the completion, else the due, else the creation): the others would
// be written and read for nothing.
std::string order_args(const std::vector<const models::Task*>& tasks, const DueOf& due_of, const AwareDateTime& now) {
  std::vector<std::optional<AwareDateTime>> dues(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i)
    if (!tasks[i]->completed) dues[i] = due_of ? due_of(*tasks[i]) : tasks[i]->due_at;
  std::string out;
  out.reserve(32 + tasks.size() * (due_of ? 88 : 64));
  out += "{\"now\": ";
  append_time(out, now);
  out += ", \"tasks\": [";
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const models::Task& task = *tasks[i];
    if (i) out += ", ";
    if (task.completed) {
      out += "{\"completed\": true, \"completed_at\": ";
      append_time(out, task.completed_at);
    } else {
      out += "{\"completed\": false";
      if (!dues[i]) {
        out += ", \"created_at\": ";
        append_time(out, task.created_at);
      }
      if (!due_of && dues[i]) {
        out += ", \"due_at\": ";
        append_time(out, dues[i]);
      }
    }
    out += '}';
  }
  out += ']';
  if (due_of) {
    out += ", \"dues\": [";
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      if (i) out += ", ";
      append_time(out, dues[i]);
    }
    out += ']';
  }
  out += '}';
  return out;
}

}  // namespace

std::vector<std::size_t> due_order(const std::vector<const models::Task*>& tasks, const DueOf& due_of) {
  // The command reads only the offset of "now": it gives it to its far instant and to times
  // without an offset.
  const std::int32_t offset = now_local().offset_s;
  const AwareDateTime reference{WallMicros(date::local_days(date::year(2000) / date::January / 1).time_since_epoch()),
                                offset, std::nullopt};
  if (_core_bridge()) {
    std::vector<std::size_t> order;
    order.reserve(tasks.size());
    for (const Json& position : corebridge::call_pure_text("sort_by_due", order_args(tasks, due_of, reference)))
      order.push_back(position.get<std::size_t>());
    return order;
  }
  auto [rows, dues] = rows_and_dues(tasks, due_of);
  return core_rules::value_or_raise(
      orvane::timefmt_sort_by_due(rows, due_of ? &dues : nullptr, core_rules::to_core(reference)));
}

orvane::DueOrderKey due_order_key(const models::Task& task) {
  const auto core = [](const std::optional<AwareDateTime>& t) {
    return t ? std::optional<orvane::AwareTime>(core_rules::to_core(*t)) : std::nullopt;
  };
  const AwareDateTime now = now_local();
  return orvane::timefmt_due_order_key(task.completed, core(task.completed_at), core(task.due_at),
                                       core(task.created_at), core_rules::to_core(now));
}

std::vector<models::Task> sort_by_due(const std::vector<models::Task>& tasks, const DueOf& due_of) {
  std::vector<const models::Task*> all;
  all.reserve(tasks.size());
  for (const models::Task& t : tasks) all.push_back(&t);
  std::vector<models::Task> out;
  out.reserve(tasks.size());
  for (std::size_t position : due_order(all, due_of)) out.push_back(tasks.at(position));
  return out;
}

}  // namespace timefmt
