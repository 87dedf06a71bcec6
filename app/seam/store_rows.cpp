// Store: whole-row writers for importing a backup in process. They fire no signal and record no
// undo step of their own; the importer commits and signals once it is done.
#include <algorithm>
#include <array>

#include "seam/store.h"
#include "seam/store_answers.h"
#include "seam/store_core.h"

namespace store_core {

using corebridge::Json;

void Store::_tombstone(std::string_view table, std::string_view where, const std::vector<sqlite_conn::Value>& params) {
  // Only the tables that keep soft-deleted rows; the name reaches SQL text.
  static constexpr std::array<std::string_view, 5> kTables = {"genres", "tasks", "strikes", "feeds", "feed_links"};
  if (std::find(kTables.begin(), kTables.end(), table) == kTables.end())
    throw orvane_core::ValueError(ORVANE_ERR_VALUE, "not a table with soft deletion: " + std::string(table));
  std::string sql = "UPDATE " + std::string(table) + " SET deleted_at = " + std::string(store::NOW_SQL) +
                    " WHERE deleted_at IS NULL AND (" + std::string(where) + ")";
  auto conn = _conn();
  conn->execute(sql, params);
  conn->commit();
}

void Store::_upsert_genre(const models::Genre& genre) { _quiet("upsert_genre", corebridge::genre_to_dict(genre)); }

void Store::_upsert_strike(const std::string& strike_id, const std::string& task_id, const std::string& created_at) {
  Json args = Json::object();
  args["id"] = strike_id;
  args["task_id"] = task_id;
  args["created_at"] = created_at;
  _quiet("upsert_strike", args);
}

void Store::_tombstone_everything() { _quiet("tombstone_everything"); }

void Store::_insert_task(const models::Task& task) {
  Json args = Json::object();
  args["task"] = corebridge::task_to_dict(task);
  args["now"] = _now();
  _quiet("insert_task", args);
}

}  // namespace store_core
