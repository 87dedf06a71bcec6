// Store: undo groups, the history the core keeps, and a raw look at three tables.
#include <exception>

#include "seam/store_answers.h"
#include "seam/store_core.h"

namespace store_core {

using corebridge::Json;

void Store::undo_group(const std::string& label, const std::function<void()>& body) {
  Json args = Json::object();
  args["label"] = label;
  _quiet("undo.begin", args);  // when this fails no group is open and nothing runs
  ++undo_groups_open_;
  // Counted down and told however the close ends, so waiting work is never stranded.
  struct Closing {
    Store& store;
    ~Closing() {
      if (--store.undo_groups_open_ == 0) emit store.undo_group_closed();
    }
  } closing{*this};
  std::exception_ptr body_failure;
  try {
    body();
  } catch (...) {
    body_failure = std::current_exception();
  }
  // A failure to close propagates from here and so replaces the body's.
  Json recorded = core_->call("undo.end");
  std::vector<std::string> events = core_->last_events;
  if (corebridge::_truthy(recorded)) _emit(events);
  if (body_failure) std::rethrow_exception(body_failure);
}

bool Store::can_undo() { return corebridge::_truthy(_quiet("can_undo")); }

bool Store::can_redo() { return corebridge::_truthy(_quiet("can_redo")); }

std::optional<std::string> Store::undo_label() { return answers::text_or_none(_quiet("undo_label")); }

std::optional<std::string> Store::redo_label() { return answers::text_or_none(_quiet("redo_label")); }

std::optional<std::string> Store::undo() { return answers::text_or_none(_call("undo")); }

std::optional<std::string> Store::redo() { return answers::text_or_none(_call("redo")); }

void Store::clear_undo() { _call("clear_undo"); }

std::map<std::string, TableSnapshot> Store::_snapshot() {
  static constexpr const char* kTables[] = {"genres", "tasks", "strikes"};
  std::map<std::string, TableSnapshot> out;
  auto conn = _conn();
  for (const char* table : kTables) {
    TableSnapshot snap;
    // Column names from the table itself, so an empty table still has them.
    for (const auto& row : conn->query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {std::string(table)}))
      snap.columns.push_back(std::get<std::string>(row[0]));
    for (const auto& row : conn->query(std::string("SELECT * FROM ") + table + " ORDER BY id")) {
      std::vector<sqlite_conn::Value> values;
      values.reserve(row.size());
      for (std::size_t i = 0; i < row.size(); ++i) values.push_back(row[i]);
      snap.rows.push_back(std::move(values));
    }
    out.emplace(table, std::move(snap));
  }
  return out;
}

}  // namespace store_core
