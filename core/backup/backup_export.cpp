/*
 * Reads the undeleted lists, tasks and strikes from the database, with four meta values, into one
 * BackupRecords that the export formats share. Strikes are gathered first, keyed by task, because
 * each task picks up its own as it is built; then each list is read with its tasks. SQL values
 * pass through JSON on the way, where times are normalised and integers checked. A value that
 * cannot be exported fails the whole collection instead of being skipped.
 */
#include "core/backup/backup_export.h"

#include <cmath>
#include <unordered_map>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/base/row_maps.h"
#include "core/rules/datetime_readers.h"
#include "core/store/meta.h"
#include "core/store/store_tasks.h"
#include "core/base/value_text.h"

namespace orvane {

namespace {

// The queries use SELECT *, so a column absent from the schema shows up only here; it is reported
// as an error, not exported as null.
Result<Json> column(const RowMap& row, const char* name) {
  auto it = row.find(name);
  if (it == row.end()) return core_error_sqlite(std::string("no such column: ") + name);
  return backup_sql_to_json(it->second);
}

// A row read in place, its columns found by name through an index built once per statement.
struct StatementRow {
  // Both members are references: the statement and the index must outlive this row, and the values
  // read are those of the statement's current step.
  const Statement& st;
  const std::unordered_map<std::string, int>& index;
};

// If two result columns share a name, emplace keeps the first position.
std::unordered_map<std::string, int> column_index(const Statement& st) {
  std::unordered_map<std::string, int> out;
  for (int i = 0; i < st.column_count(); ++i) out.emplace(st.column_name(i), i);
  return out;
}

Result<Json> column(const StatementRow& row, const char* name) {
  auto it = row.index.find(name);
  if (it == row.index.end()) return core_error_sqlite(std::string("no such column: ") + name);
  return backup_sql_to_json(row.st.column(it->second));
}

// Refuses a number past 64 bits, so the export never holds a wrapped or clipped value.
Result<std::int64_t> export_int(const Json& v) {
  ORV_ASSIGN(IntReading r, backup_read_int(v));
  if (r.too_large) return core_error_bad_arguments("integers beyond 64 bits are not supported in an export");
  return r.value;
}

// Row can be any type that has a column() overload. `offset_s` goes to the time parser, and
// `strikes` must be complete before the first call.
template <class Row>
Result<BackupTask> task_of(const Row& row, std::int32_t offset_s, const std::string& exported_at,
                           const std::unordered_map<std::string, std::vector<std::pair<Json, Json>>>& strikes) {
  BackupTask t;
  ORV_ASSIGN(t.id, column(row, "id"));
  ORV_ASSIGN(Json description, column(row, "description"));
  t.description = json_truthy(&description) ? json_text_form(description) : std::string();
  ORV_ASSIGN(Json created, column(row, "created_at"));
  ORV_ASSIGN(auto created_text, backup_read_time_value(created, offset_s));
  // A task with no creation time takes the export's own time, so the field is filled either way.
  t.created_at = created_text ? *created_text : exported_at;
  ORV_ASSIGN(t.title, column(row, "title"));
  ORV_ASSIGN(Json minutes, column(row, "minutes"));
  ORV_ASSIGN(t.minutes, export_int(minutes));
  ORV_ASSIGN(Json due, column(row, "due_at"));
  ORV_ASSIGN(t.due_at, backup_read_time_value(due, offset_s));
  ORV_ASSIGN(Json completed, column(row, "completed"));
  t.completed = json_truthy(&completed);
  ORV_ASSIGN(Json completed_at, column(row, "completed_at"));
  ORV_ASSIGN(t.completed_at, backup_read_time_value(completed_at, offset_s));
  ORV_ASSIGN(Json sort_order, column(row, "sort_order"));
  ORV_ASSIGN(t.sort_order, export_int(sort_order));
  // The two arrays are matched by position: a flag added to one needs its column name at the same
  // place in the other, and the loop bound raised.
  bool* flags[] = {&t.notified_1d, &t.notified_6h, &t.notified_1h, &t.is_project};
  const char* names[] = {"notified_1d", "notified_6h", "notified_1h", "is_project"};
  for (int k = 0; k < 4; ++k) {
    ORV_ASSIGN(Json v, column(row, names[k]));
    *flags[k] = json_truthy(&v);
  }
  ORV_ASSIGN(t.parent_id, column(row, "parent_id"));
  if (t.id.is_string())
    if (auto it = strikes.find(t.id.get<std::string>()); it != strikes.end()) t.strikes = it->second;
  return t;
}

}  // namespace

// A string in the arguments wins over the library's version; a value of another type is ignored.
// With neither, the result is "0.0.0".
std::string args_app_version(const std::string& library_version, const Json& args) {
  const Json* v = json_get_member(args, "app_version");
  if (v && v->is_string()) return v->get<std::string>();
  return library_version.empty() ? std::string("0.0.0") : library_version;
}

// The cases follow the order of SqlValue's alternatives, so reordering that variant would break
// them. Bytes have no JSON form and are an error.
Result<Json> backup_sql_to_json(const SqlValue& value) {
  switch (value.index()) {
    case 0: return Json();
    case 1: return Json(std::get<std::int64_t>(value));
    case 2: {
      const double d = std::get<double>(value);
      // JSON has no infinity or NaN, so these become null.
      return std::isfinite(d) ? Json(d) : Json();
    }
    case 3: return Json(std::get<std::string>(value));
    default: return core_error_bad_arguments("Object of type bytes is not JSON serializable");
  }
}

// A null gives an empty optional, which the caller may replace; a number such as 1700000000 is an
// error, since only text is parsed. The text returned is the parser's, not the stored one.
Result<std::optional<std::string>> backup_read_time_value(const Json& value, std::int32_t offset_s) {
  if (!json_truthy(&value)) return std::optional<std::string>();
  if (!value.is_string()) return core_error_bad_arguments("fromisoformat: argument must be str");
  ORV_ASSIGN(BackupDateTime t, backup_parse_datetime(value.get_ref<const std::string&>(), offset_s));
  return std::optional<std::string>(std::move(t.text));
}

// `now` serves three ends: the export's timestamp, the fallback for missing creation times, and
// the offset handed to the time parser.
Result<BackupRecords> backup_collect(Connection& conn, const AwareTime& now, const std::string& app_version) {
  BackupRecords records;
  records.exported_at = timeutil_isoformat(now);
  records.app_version = app_version;

  std::unordered_map<std::string, std::vector<std::pair<Json, Json>>> strikes;
  {
    // The order by creation time carries over into each task's strikes, as rows are appended in
    // the order read.
    ORV_ASSIGN(
        Statement st,
        conn.prepare("SELECT id, task_id, created_at FROM strikes WHERE deleted_at IS NULL ORDER BY created_at ASC"));
    ORV_ASSIGN(auto rows, db_rows_as_maps(st));
    for (const auto& row : rows) {
      ORV_ASSIGN(Json id, column(row, "id"));
      ORV_ASSIGN(Json task_id, column(row, "task_id"));
      ORV_ASSIGN(Json created, column(row, "created_at"));
      // The task id is turned to text because the map's keys are strings; task_of looks it up by
      // the task's own id.
      strikes[json_text_form(task_id)].emplace_back(std::move(id), std::move(created));
    }
  }

  ORV_ASSIGN(Statement lists_st,
             conn.prepare("SELECT * FROM genres WHERE deleted_at IS NULL ORDER BY sort_order ASC, name ASC"));
  ORV_ASSIGN(auto list_rows, db_rows_as_maps(lists_st));
  for (const auto& row : list_rows) {
    BackupList list;
    ORV_ASSIGN(list.id, column(row, "id"));
    ORV_ASSIGN(list.name, column(row, "name"));
    ORV_ASSIGN(list.color, column(row, "color"));
    ORV_ASSIGN(list.sort_order, column(row, "sort_order"));
    // Begins with AND, so it can only follow an existing WHERE condition.
    const std::string order = " AND deleted_at IS NULL" + std::string(kTaskOrder);
    Statement tasks_st;
    if (json_truthy(&list.id)) {
      ORV_ASSIGN(tasks_st, conn.prepare("SELECT * FROM tasks WHERE genre_id = ?" + order));
      // An integer id is bound as an integer and the others as text, so that the comparison with
      // genre_id uses the id's own type.
      const SqlValue key = list.id.is_number_integer() ? SqlValue(list.id.get<std::int64_t>())
                                                       : SqlValue(json_text_form(list.id));
      ORV_TRY(tasks_st.bind(1, key));
    } else {
      // For a list whose id is null, the query takes the undeleted tasks of all lists and has no
      // parameter to bind.
      ORV_ASSIGN(
          tasks_st,
          conn.prepare("SELECT * FROM tasks WHERE deleted_at IS NULL" + std::string(kTaskOrder)));
    }
    // Built once per list, before stepping: the column names stay the same from row to row, so
    // tasks are read in place without a map for each.
    const auto index = column_index(tasks_st);
    while (true) {
      ORV_ASSIGN(bool more, tasks_st.step());
      if (!more) break;
      ORV_ASSIGN(BackupTask task, task_of(StatementRow{tasks_st, index}, now.offset_s, records.exported_at, strikes));
      list.tasks.push_back(std::move(task));
    }
    records.lists.push_back(std::move(list));
  }

  // A failed read here also fails the export, so the caller gets complete records or an error.
  ORV_ASSIGN(records.data_pack, meta_get(conn, "data_pack"));
  ORV_ASSIGN(records.selected_genre, meta_get(conn, "selected_genre"));
  ORV_ASSIGN(records.hide_completed, meta_get(conn, "hide_completed"));
  ORV_ASSIGN(records.theme, meta_get(conn, "theme"));
  return records;
}

}  // namespace orvane
