#include "core/backup/backup_import.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/base/uuid.h"
#include "core/rules/time_args.h"
#include "core/backup/backup_export.h"
#include "core/backup/backup_json_text.h"
#include "core/backup/backup_validate.h"
#include "core/feeds/feed_limits.h"
#include "core/store/meta.h"
#include "core/store/schema.h"
#include "core/store/store_genres.h"
#include "core/base/text_limits.h"
#include "core/base/text_words.h"
#include "core/base/value_text.h"

namespace orvane {

namespace {

constexpr std::int64_t kOrderLimit = 1000000;

CoreError too_large_error() { return core_error_bad_arguments("integer too large to convert to SQLite INTEGER"); }

Result<const Json*> member(const Json& v, std::string_view key) {
  if (!v.is_object()) return core_error_bad_arguments("'" + json_type_name(v) + "' object has no attribute 'get'");
  return json_get_member(v, key);
}

Result<const Json*> truthy_member(const Json& v, std::string_view key) {
  ORV_ASSIGN(const Json* m, member(v, key));
  return json_truthy(m) ? m : nullptr;
}

Result<std::vector<const Json*>> iter_items(const Json* v) {
  std::vector<const Json*> out;
  if (!json_truthy(v)) return out;
  if (v->is_string() || v->is_object()) return core_error_bad_arguments("'str' object has no attribute 'get'");
  if (!v->is_array()) return core_error_bad_arguments("'" + json_type_name(*v) + "' object is not iterable");
  out.reserve(v->size());
  for (const Json& e : *v) out.push_back(&e);
  return out;
}

Result<std::string> read_id(const Json& entry, std::deque<std::string>& ids) {
  ORV_ASSIGN(const Json* m, truthy_member(entry, "id"));
  if (m) {
    std::string text = json_text_form(*m);
    if (limits_at_most_64_chars(text)) return text;
  }
  return uuid_v4_text(ids);
}

std::string text_or(const Json* m, std::string_view fallback, std::size_t max) {
  std::string text = m ? text_strip_py(json_text_form(*m)) : std::string();
  if (text.empty()) text = fallback;
  return limits_truncate_chars(text, max);
}

struct ListRecord {
  std::string id, name, color;
  std::int64_t sort_order = 0;
};

Result<ListRecord> list_from_payload(const Json& entry, std::int64_t fallback, std::deque<std::string>& ids) {
  ListRecord l;
  ORV_ASSIGN(l.id, read_id(entry, ids));
  ORV_ASSIGN(const Json* name, truthy_member(entry, "name"));
  l.name = text_or(name, "List", 200);
  ORV_ASSIGN(const Json* color, truthy_member(entry, "color"));
  l.color = color ? limits_truncate_chars(json_text_form(*color), 32) : "#4A9FFF";
  ORV_ASSIGN(const Json* order, member(entry, "sort_order"));
  l.sort_order = fallback;
  if (order) {
    ORV_ASSIGN(IntReading r, backup_read_int(*order));
    if (r.too_large) return too_large_error();
    l.sort_order = r.value;
  }
  l.sort_order = std::clamp(l.sort_order, -kOrderLimit, kOrderLimit);
  return l;
}

Result<std::optional<std::string>> read_time(const Json& entry, std::string_view key, std::int32_t offset_s) {
  ORV_ASSIGN(const Json* m, member(entry, key));
  return backup_read_time_value(m ? *m : Json(), offset_s);
}

struct TaskRecord {
  std::string id, genre_id, title, description, created_at;
  std::int64_t minutes = 30, sort_order = 0;
  std::optional<std::string> due_at, completed_at, parent_id;
  bool completed = false, notified_1d = false, notified_6h = false, notified_1h = false, is_project = false;
};

Result<TaskRecord> task_from_payload(const Json& entry, const std::string& list_id, std::int64_t position,
                                     const AwareTime& now, std::deque<std::string>& ids) {
  TaskRecord t;
  t.genre_id = list_id;
  ORV_ASSIGN(auto created, read_time(entry, "created_at", now.offset_s));
  t.created_at = created ? *created : timeutil_isoformat(now);
  ORV_ASSIGN(t.id, read_id(entry, ids));
  ORV_ASSIGN(const Json* title, truthy_member(entry, "title"));
  t.title = text_or(title, "Untitled", 1000);
  ORV_ASSIGN(const Json* description, truthy_member(entry, "description"));
  t.description = description ? limits_truncate_chars(json_text_form(*description), 50000) : std::string();
  ORV_ASSIGN(const Json* minutes, truthy_member(entry, "minutes"));
  if (minutes) {
    ORV_ASSIGN(IntReading r, backup_read_int(*minutes));
    if (r.too_large && !r.negative) return too_large_error();
    t.minutes = r.too_large ? 1 : std::clamp<std::int64_t>(r.value, 1, 1000000);
  }
  ORV_ASSIGN(t.due_at, read_time(entry, "due_at", now.offset_s));
  ORV_ASSIGN(const Json* completed, member(entry, "completed"));
  t.completed = json_truthy(completed);
  ORV_ASSIGN(t.completed_at, read_time(entry, "completed_at", now.offset_s));
  ORV_ASSIGN(const Json* order, member(entry, "sort_order"));
  t.sort_order = position;
  if (order) {
    ORV_ASSIGN(IntReading r, backup_read_int(*order));
    if (r.too_large) return too_large_error();
    t.sort_order = r.value;
  }
  t.sort_order = std::clamp(t.sort_order, -kOrderLimit, kOrderLimit);
  bool* flags[] = {&t.notified_1d, &t.notified_6h, &t.notified_1h, &t.is_project};
  const char* names[] = {"notified_1d", "notified_6h", "notified_1h", "is_project"};
  for (int k = 0; k < 4; ++k) {
    ORV_ASSIGN(const Json* f, member(entry, names[k]));
    *flags[k] = json_truthy(f);
  }
  ORV_ASSIGN(const Json* parent, truthy_member(entry, "parent_id"));
  if (parent) {
    std::string text = json_text_form(*parent);
    if (limits_at_most_64_chars(text)) t.parent_id = std::move(text);
  }
  return t;
}

// New rows carry the stamp, the dirty mark and the first revision that the insert trigger would
// give them; revived rows take a local change like any other.
const std::string& insert_task_sql() {
  static const std::string sql =
      "INSERT INTO tasks (id, genre_id, title, description, minutes, due_at, completed, completed_at, created_at,\n"
      "            sort_order, notified_1d, notified_6h, notified_1h, notified_due_day, is_project, parent_id,\n"
      "            updated_at, dirty, local_rev)\n"
      "     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, " +
      std::string(kNowStampSql) +
      ", 1, 1)\n"
      "ON CONFLICT(id) DO UPDATE SET genre_id = excluded.genre_id, title = excluded.title,\n"
      "            description = excluded.description, minutes = excluded.minutes, due_at = excluded.due_at,\n"
      "            completed = excluded.completed, completed_at = excluded.completed_at,\n"
      "            created_at = excluded.created_at, sort_order = excluded.sort_order,\n"
      "            is_project = excluded.is_project, parent_id = excluded.parent_id, deleted_at = NULL, " +
      std::string(kLocalChangeSql);
  return sql;
}

const std::string& insert_strike_sql() {
  static const std::string sql =
      "INSERT INTO strikes (id, task_id, created_at, updated_at, dirty, local_rev) VALUES (?, ?, ?, " +
      std::string(kNowStampSql) +
      ", 1, 1)\n"
      "ON CONFLICT(id) DO UPDATE SET task_id = excluded.task_id, created_at = excluded.created_at,\n"
      "deleted_at = NULL, " +
      std::string(kLocalChangeSql);
  return sql;
}

// Prepared once per import: compiling the statements (and their triggers) per row costs more
// than running them.
struct Writers {
  Statement task;
  Statement strike;
};

Result<Writers> prepare_writers(Connection& conn) {
  Writers w;
  ORV_ASSIGN(w.task, conn.prepare(insert_task_sql()));
  ORV_ASSIGN(w.strike, conn.prepare(insert_strike_sql()));
  return w;
}

Status run_once(Statement& st, const std::vector<SqlValue>& params) {
  ORV_TRY(st.reset());
  ORV_TRY(st.bind_all(params));
  ORV_TRY(st.step());
  return st.reset();
}

Status insert_task(Writers& w, const TaskRecord& t) {
  return run_once(w.task,
                  {sql_text(t.id), sql_text(t.genre_id), sql_text(t.title), sql_text(t.description), sql_int(t.minutes),
                   sql_opt_text(t.due_at), sql_int(t.completed), sql_opt_text(t.completed_at), sql_text(t.created_at),
                   sql_int(t.sort_order), sql_int(t.notified_1d), sql_int(t.notified_6h), sql_int(t.notified_1h),
                   sql_int(t.is_project), sql_opt_text(t.parent_id)});
}

Result<std::int64_t> import_strikes(Writers& w, const Json& task_entry, const std::string& task_id,
                                    const AwareTime& now, std::deque<std::string>& ids) {
  ORV_ASSIGN(const Json* list, member(task_entry, "strikes"));
  ORV_ASSIGN(auto entries, iter_items(list));
  for (const Json* e : entries) {
    ORV_ASSIGN(const Json* created, truthy_member(*e, "created_at"));
    std::string created_at = timeutil_isoformat(now);
    if (created) {
      auto read = backup_read_time_value(*created, now.offset_s);
      if (read.ok() && *read) created_at = **read;  // an unreadable time takes now's
    }
    ORV_ASSIGN(std::string id, read_id(*e, ids));
    ORV_TRY(run_once(w.strike, {sql_text(id), sql_text(task_id), sql_text(created_at)}));
  }
  return static_cast<std::int64_t>(entries.size());
}

Result<SqlValue> json_to_sql(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return SqlValue(SqlNull{});
    case Json::value_t::boolean: return sql_int(v.get<bool>() ? 1 : 0);
    case Json::value_t::number_integer: return sql_int(v.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT64_MAX)) return too_large_error();
      return sql_int(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float: return SqlValue(v.get<double>());
    case Json::value_t::string: return sql_text(v.get_ref<const std::string&>());
    default:
      return core_error_bad_arguments("Error binding parameter: type '" + json_type_name(v) + "' is not supported");
  }
}

// No commit between keys: the import stays one transaction.
Status set_meta(Connection& conn, std::string_view key, const Json& value) {
  ORV_ASSIGN(SqlValue bound, json_to_sql(value));
  const bool synced = std::find(kSyncedPrefs.begin(), kSyncedPrefs.end(), key) != kSyncedPrefs.end();
  if (synced) {
    ORV_ASSIGN(Statement st, conn.prepare("SELECT value FROM meta WHERE key = ?"));
    ORV_TRY(st.bind(1, sql_text(key)));
    ORV_ASSIGN(bool row, st.step());
    if (row) {
      auto stored = st.column_text(0);
      if (value.is_string() && stored && *stored == value.get_ref<const std::string&>()) return {};
      if (value.is_null() && !stored) return {};
    }
    ORV_TRY(
        conn.run("INSERT INTO meta(key, value, updated_at, dirty) VALUES(?, ?, " + std::string(kNowStampSql) +
                     ", 1)\nON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at, "
                     "dirty = 1",
                 {sql_text(key), bound}));
    return {};
  }
  if (value.is_null()) {
    ORV_TRY(conn.run("DELETE FROM meta WHERE key = ?", {sql_text(key)}));
    return {};
  }
  ORV_TRY(conn.run("INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                   {sql_text(key), bound}));
  return {};
}

Status import_meta_replace(Connection& conn, const Json& data) {
  ORV_ASSIGN(const Json* m, member(data, "meta"));
  if (!json_truthy(m)) return {};
  if (m->is_string()) {
    const std::string& s = m->get_ref<const std::string&>();
    for (const char* k : kBackupMetaKeys)
      if (s.find(k) != std::string::npos) return core_error_bad_arguments("string indices must be integers, not 'str'");
    return {};
  }
  if (m->is_array()) {
    for (const Json& e : *m)
      for (const char* k : kBackupMetaKeys)
        if (e.is_string() && e.get_ref<const std::string&>() == k)
          return core_error_bad_arguments("list indices must be integers or slices, not str");
    return {};
  }
  if (!m->is_object()) return core_error_bad_arguments("argument of type '" + json_type_name(*m) + "' is not iterable");
  for (const char* k : kBackupMetaKeys)
    if (const Json* v = json_get_member(*m, k)) ORV_TRY(set_meta(conn, k, *v));
  return {};
}

Result<bool> data_pack_unset(Connection& conn) {
  ORV_ASSIGN(auto pack, meta_get(conn, "data_pack"));
  return !pack || pack->empty();
}

Status run_replace(Connection& conn, Writers& w, const Json& data, const std::vector<const Json*>& entries,
                   const AwareTime& now, std::deque<std::string>& ids, ImportCounts& counts) {
  const std::string change = ", " + std::string(kLocalChangeSql);
  ORV_TRY(conn.exec("UPDATE strikes SET deleted_at = " + std::string(kNowStampSql) + change +
                    " WHERE deleted_at IS NULL AND (1 = 1)"));
  ORV_TRY(conn.exec("UPDATE tasks SET deleted_at = " + std::string(kNowStampSql) + change +
                    ", title = '', description = '' WHERE deleted_at IS NULL AND (1 = 1)"));
  ORV_TRY(conn.exec("UPDATE genres SET deleted_at = " + std::string(kNowStampSql) +
                    ", name = '' WHERE deleted_at IS NULL AND (1 = 1)"));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ORV_ASSIGN(ListRecord list, list_from_payload(*entries[i], static_cast<std::int64_t>(i), ids));
    ORV_TRY(store_insert_genre_row(conn, list.id, list.name, list.color, list.sort_order));
    ORV_ASSIGN(const Json* tasks_member, member(*entries[i], "tasks"));
    ORV_ASSIGN(auto tasks, iter_items(tasks_member));
    for (std::size_t j = 0; j < tasks.size(); ++j) {
      ORV_ASSIGN(TaskRecord task, task_from_payload(*tasks[j], list.id, static_cast<std::int64_t>(j), now, ids));
      ORV_TRY(insert_task(w, task));
      ORV_ASSIGN(std::int64_t n, import_strikes(w, *tasks[j], task.id, now, ids));
      counts.strikes += n;
      counts.tasks += 1;
    }
  }
  ORV_TRY(import_meta_replace(conn, data));
  ORV_ASSIGN(bool unset, data_pack_unset(conn));
  if (unset) ORV_TRY(set_meta(conn, "data_pack", Json("user_v1")));
  return {};
}

Status run_merge(Connection& conn, Writers& w, const Json& data, const std::vector<const Json*>& entries,
                 const AwareTime& now, std::deque<std::string>& ids, ImportCounts& counts) {
  std::set<std::string> live_lists;
  std::map<std::string, std::string> by_name;
  {
    ORV_ASSIGN(Statement st, conn.prepare("SELECT id, name FROM genres WHERE deleted_at IS NULL "
                                          "ORDER BY sort_order ASC, name ASC"));
    while (true) {
      ORV_ASSIGN(bool row, st.step());
      if (!row) break;
      std::string id = st.column_text(0).value_or("");
      by_name[text_lower_unicode(st.column_text(1).value_or(""))] = id;
      live_lists.insert(std::move(id));
    }
  }
  std::set<std::string> live_tasks;
  {
    ORV_ASSIGN(Statement st, conn.prepare("SELECT id FROM tasks WHERE deleted_at IS NULL"));
    while (true) {
      ORV_ASSIGN(bool row, st.step());
      if (!row) break;
      live_tasks.insert(st.column_text(0).value_or(""));
    }
  }
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Json& entry = *entries[k];
    ORV_ASSIGN(const Json* id_member, truthy_member(entry, "id"));
    std::string target = id_member ? json_text_form(*id_member) : std::string();
    if (!live_lists.count(target)) {
      ORV_ASSIGN(const Json* name, truthy_member(entry, "name"));
      std::string key = text_strip_py(name ? json_text_form(*name) : std::string("List"));
      if (key.empty()) key = "List";
      key = text_lower_unicode(key);
      auto found = by_name.find(key);
      if (found != by_name.end()) {
        target = found->second;
      } else {
        ORV_ASSIGN(ListRecord list, list_from_payload(entry, static_cast<std::int64_t>(live_lists.size() + k), ids));
        ORV_TRY(store_insert_genre_row(conn, list.id, list.name, list.color, list.sort_order));
        live_lists.insert(list.id);
        by_name[text_lower_unicode(list.name)] = list.id;
        target = list.id;
      }
    }
    ORV_ASSIGN(const Json* tasks_member, member(entry, "tasks"));
    ORV_ASSIGN(auto tasks, iter_items(tasks_member));
    for (std::size_t j = 0; j < tasks.size(); ++j) {
      ORV_ASSIGN(const Json* tid, truthy_member(*tasks[j], "id"));
      if (tid) {
        std::string text = json_text_form(*tid);
        if (!text.empty() && live_tasks.count(text)) {
          counts.skipped_tasks += 1;
          continue;
        }
      }
      ORV_ASSIGN(TaskRecord task, task_from_payload(*tasks[j], target, static_cast<std::int64_t>(j), now, ids));
      if (live_tasks.count(task.id)) task.id = uuid_v4_text(ids);
      ORV_TRY(insert_task(w, task));
      live_tasks.insert(task.id);
      ORV_ASSIGN(std::int64_t n, import_strikes(w, *tasks[j], task.id, now, ids));
      counts.strikes += n;
      counts.tasks += 1;
    }
  }
  ORV_ASSIGN(const Json* m, member(data, "meta"));
  if (json_truthy(m)) {
    if (!m->is_object()) return core_error_bad_arguments("'" + json_type_name(*m) + "' object has no attribute 'get'");
    const Json* pack = json_get_member(*m, "data_pack");
    if (json_truthy(pack)) {
      ORV_ASSIGN(bool unset, data_pack_unset(conn));
      if (unset) ORV_TRY(set_meta(conn, "data_pack", *pack));
    }
  }
  return {};
}

}  // namespace

Result<ImportCounts> backup_import(Connection& conn, const Json& data, const std::string& mode, const AwareTime& now,
                                   std::deque<std::string>& ids) {
  if (mode != "replace" && mode != "merge") return core_error_value("mode must be replace or merge");
  ORV_ASSIGN(const Json* lists, member(data, "lists"));
  ORV_ASSIGN(auto entries, iter_items(lists));
  ImportCounts counts;
  counts.lists = static_cast<std::int64_t>(entries.size());
  ORV_ASSIGN(Savepoint sp, Savepoint::begin(conn, "backup_import"));
  ORV_ASSIGN(Writers w, prepare_writers(conn));
  if (mode == "replace") {
    ORV_TRY(run_replace(conn, w, data, entries, now, ids, counts));
  } else {
    ORV_TRY(run_merge(conn, w, data, entries, now, ids, counts));
  }
  ORV_TRY(sp.release());
  return counts;
}

Result<Reply> backup_cmd_import(Library& lib, const Json& args) {
  const Json* data = json_get_member(args, "data");
  if (!data) return core_error_bad_arguments("missing argument 'data'");
  std::string mode = "replace";
  if (const Json* m = json_get_member(args, "mode")) {
    if (!m->is_string()) return core_error_value("mode must be replace or merge");
    mode = m->get<std::string>();
  }
  ORV_ASSIGN(AwareTime now, args_now(args));
  if (mode != "replace" && mode != "merge") return core_error_value("mode must be replace or merge");
  ORV_TRY(backup_validate_value(*data));
  ORV_ASSIGN(ImportCounts counts, backup_import(lib.conn, *data, mode, now, lib.id_queue));
  Json out = Json::object();
  out["lists"] = counts.lists;
  out["tasks"] = counts.tasks;
  out["strikes"] = counts.strikes;
  out["mode"] = mode;
  out["skipped_tasks"] = counts.skipped_tasks;
  Reply reply(std::move(out));
  reply_emit(reply, {kEventGenresChanged, kEventTasksChanged, kEventChanged});
  return reply;
}

}  // namespace orvane
