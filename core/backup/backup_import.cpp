/*
 * Checks a backup and writes its lists, tasks, strikes and preferences into the library, either
 * replacing what is there or merging into it. ImportRun does the writing and is driven in a fixed
 * order: begin(), then list() followed by task() for the entries of that list, then finish().
 * run_tree drives it from a parsed object, Streamer from the scan of a file. A file is scanned
 * twice: check_file first reads its values with the import's own functions and writes nothing,
 * then the second scan writes, and the digests of the two must agree. Both import functions work
 * inside a savepoint, so a refusal halfway leaves the library as it was.
 */
#include "core/backup/backup_import.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/base/text_limits.h"
#include "core/base/text_trim.h"
#include "core/base/text_words.h"
#include "core/base/uuid.h"
#include "core/base/value_text.h"
#include "core/backup/backup_export.h"
#include "core/backup/backup_file.h"
#include "core/backup/backup_json_text.h"
#include "core/backup/backup_validate.h"
#include "core/feeds/feed_limits.h"
#include "core/rules/time_args.h"
#include "core/store/meta.h"
#include "core/store/schema.h"
#include "core/store/store_genres.h"

namespace orvane {

namespace {

// Bound on the sort_order of lists and tasks, on both sides of zero: 5000000 is stored as 1000000.
constexpr std::int64_t kOrderLimit = 1000000;

CoreError too_large_error() { return core_error_bad_arguments("integer too large to convert to SQLite INTEGER"); }

// The refusal for a value that is used as an object but is something else; member() and the entry
// readers share it, so the wording is the same wherever it happens.
CoreError no_get(const Json& v) {
  return core_error_bad_arguments("'" + json_type_name(v) + "' object has no attribute 'get'");
}

// Keeps two cases apart: a value that is not an object is an error, while a missing key is a null
// pointer. Once an entry is known to be an object, further member() and truthy_member() calls on
// it cannot fail.
Result<const Json*> member(const Json& v, std::string_view key) {
  if (!v.is_object()) return no_get(v);
  return json_get_member(v, key);
}

// Folds a missing member and a false-like one into the same null pointer, so callers need one test
// before taking a default.
Result<const Json*> truthy_member(const Json& v, std::string_view key) {
  ORV_ASSIGN(const Json* m, member(v, key));
  return json_truthy(m) ? m : nullptr;
}

// The elements of an array as pointers into `v`, which therefore has to outlive the result. A
// missing or false-like value counts as an empty array. A non-empty text or object is refused
// outright, since its items would be texts and not entries.
Result<std::vector<const Json*>> iter_items(const Json* v) {
  std::vector<const Json*> out;
  if (!json_truthy(v)) return out;
  if (v->is_string() || v->is_object()) return core_error_bad_arguments("'str' object has no attribute 'get'");
  if (!v->is_array()) return core_error_bad_arguments("'" + json_type_name(*v) + "' object is not iterable");
  out.reserve(v->size());
  for (const Json& e : *v) out.push_back(&e);
  return out;
}

// A text as the commands that add lists and tasks take theirs: without NUL bytes, which would
// also keep the row from ever reaching the account.
std::string text_of(const Json& v) { return text_strip_nul(json_text_form(v)); }

// An id a sync can send as it is: at most 64 characters and no NUL byte.
bool usable_id(std::string_view id) { return limits_at_most_64_chars(id) && id.find('\0') == std::string_view::npos; }

// An id that is missing, false-like, too long or holding a NUL byte does not refuse the entry; it
// gets a fresh one through `ids`. The id used can therefore differ from the one in the backup, and
// callers must go on with the returned text.
Result<std::string> read_id(const Json& entry, std::deque<std::string>& ids) {
  ORV_ASSIGN(const Json* m, truthy_member(entry, "id"));
  if (m) {
    std::string text = json_text_form(*m);
    if (usable_id(text)) return text;
  }
  return uuid_v4_text(ids);
}

// Trims before testing for emptiness, so a name of spaces takes the fallback, and cuts to `max`
// characters last, so that surrounding blanks don't use up the limit.
std::string text_or(const Json* m, std::string_view fallback, std::size_t max) {
  std::string text = m ? text_strip_py(text_of(*m)) : std::string();
  if (text.empty()) text = fallback;
  return limits_truncate_chars(text, max);
}

// ---- Naming the task or list a refused value belongs to ----

std::string shortened(std::string_view text) {
  // A text of 40 characters is shown whole; one of 41 becomes its first 39 and an ellipsis, 40 in
  // all.
  constexpr std::size_t kShown = 40;
  if (utf8_char_count(text) <= kShown) return std::string(text);
  return limits_truncate_chars(text, kShown - 1) + "\u2026";
}

// Empty unless "name" is a text, which is also what the file scan hands over as a list's name, so
// refusals read alike from both sources.
std::string entry_name(const Json& entry) {
  const Json* name = entry.is_object() ? json_get_member(entry, "name") : nullptr;
  return name && name->is_string() ? name->get<std::string>() : std::string();
}

// Holds a reference to the entry and serves for wording a refusal, so it must not outlive the
// entry. The place is counted from one for the reader: index 0 without a name gives "List 1".
struct ListPlace {
  const Json& entry;
  std::size_t index;  // in "lists"
  std::string who() const {
    const std::string name = text_strip_py(text_strip_nul(entry_name(entry)));
    if (!name.empty()) return "List \u201C" + shortened(name) + "\u201D";
    return "List " + std::to_string(index + 1);
  }
};

// A task by its title, else by its place in its list.
struct TaskPlace {
  // Like ListPlace this borrows its entry, and `list_name` is a view as well; both must live as
  // long as the place is used.
  const Json& entry;
  std::size_t list;      // the list entry's place in "lists"
  std::size_t position;  // the task's place in the list's "tasks"
  std::string_view list_name;
  std::string who() const {
    // The entry may be something other than an object, as the refusal of exactly that is worded
    // here too; it then falls through to the numbered form.
    if (const Json* title = entry.is_object() ? json_get_member(entry, "title") : nullptr; json_truthy(title)) {
      const std::string text = text_strip_py(text_of(*title));
      if (!text.empty()) return "Task \u201C" + shortened(text) + "\u201D";
    }
    const std::string name = text_strip_py(text_strip_nul(list_name));
    // For position 2 in the unnamed list at index 0 this gives "Task 3 of list 1".
    return "Task " + std::to_string(position + 1) + " of " +
           (name.empty() ? "list " + std::to_string(list + 1) : "the list \u201C" + shortened(name) + "\u201D");
  }
};

struct MetaPlace {
  std::string who() const { return "Its preferences"; }
};

// Puts the place, and the field when one is given, before the message and keeps the rest of the
// error, its kind included. A refused due_at of a task titled Milk reads: Task “Milk”, due_at: and
// then the reason.
template <class Place>
CoreError about(CoreError e, const Place& place, std::string_view field) {
  e.text = place.who() + (field.empty() ? std::string() : ", " + std::string(field)) + ": " + e.text;
  return e;
}

// Passes a good reading through untouched and words a failed one with about(), so it can wrap a
// call right inside ORV_ASSIGN.
template <class T, class Place>
Result<T> named(Result<T> read, const Place& place, std::string_view field) {
  if (read.ok()) return read;
  return about(std::move(read).error(), place, field);
}

// ---- Reading entries ----

struct ListRecord {
  std::string id, name, color;
  std::int64_t sort_order = 0;
};

// Reads a list entry's own members, not its tasks. `fallback` is the sort_order taken when the
// entry has none. The check that the entry is an object comes first, which is why the later member
// reads need no place added to their errors.
Result<ListRecord> list_from_payload(const Json& entry, std::int64_t fallback, std::deque<std::string>& ids,
                                     const ListPlace& place) {
  if (!entry.is_object()) return about(no_get(entry), place, {});
  ListRecord l;
  ORV_ASSIGN(l.id, read_id(entry, ids));
  ORV_ASSIGN(const Json* name, truthy_member(entry, "name"));
  l.name = text_or(name, "List", 200);
  ORV_ASSIGN(const Json* color, truthy_member(entry, "color"));
  l.color = color ? limits_truncate_chars(text_of(*color), 32) : "#4A9FFF";
  ORV_ASSIGN(const Json* order, member(entry, "sort_order"));
  l.sort_order = fallback;
  // Presence decides here, not truth: a sort_order of 0 is a real position and must not be swapped
  // for the fallback.
  if (order) {
    ORV_ASSIGN(IntReading r, named(backup_read_int(*order), place, "sort_order"));
    if (r.too_large) return about(too_large_error(), place, "sort_order");
    l.sort_order = r.value;
  }
  // Applies to the fallback too, so whatever the source, the stored value lies within the limit.
  l.sort_order = std::clamp(l.sort_order, -kOrderLimit, kOrderLimit);
  return l;
}

// A missing member is read as null and so gives no time. Errors come back without a place; the
// caller adds it, as it knows which entry this is.
Result<std::optional<std::string>> read_time(const Json& entry, std::string_view key, std::int32_t offset_s) {
  ORV_ASSIGN(const Json* m, member(entry, key));
  return backup_read_time_value(m ? *m : Json(), offset_s);
}

// The initial values are the defaults of a task whose entry leaves the member out; minutes, for
// one, stay 30.
struct TaskRecord {
  std::string id, genre_id, title, description, created_at;
  std::int64_t minutes = 30, sort_order = 0;
  std::optional<std::string> due_at, completed_at, parent_id;
  bool completed = false, notified_1d = false, notified_6h = false, notified_1h = false, is_project = false;
};

// Turns a task entry into the row to store, without touching the database, so the check of a file
// can run the very same reading. `list_id` is the list the row goes to, and `now` supplies both
// the offset for times and the creation time of a task that has none. The reads run in a fixed
// order, which decides the field a task with several bad values is refused for.
Result<TaskRecord> task_from_payload(const Json& entry, const std::string& list_id, const TaskPlace& place,
                                     const AwareTime& now, std::deque<std::string>& ids) {
  if (!entry.is_object()) return about(no_get(entry), place, {});
  TaskRecord t;
  t.genre_id = list_id;
  ORV_ASSIGN(auto created, named(read_time(entry, "created_at", now.offset_s), place, "created_at"));
  t.created_at = created ? *created : timeutil_isoformat(now);
  ORV_ASSIGN(t.id, read_id(entry, ids));
  ORV_ASSIGN(const Json* title, truthy_member(entry, "title"));
  t.title = text_or(title, "Untitled", 1000);
  ORV_ASSIGN(const Json* description, truthy_member(entry, "description"));
  t.description = description ? limits_truncate_chars(text_of(*description), 50000) : std::string();
  ORV_ASSIGN(const Json* minutes, truthy_member(entry, "minutes"));
  // A false-like value leaves the default of 30 instead of being raised to 1.
  if (minutes) {
    ORV_ASSIGN(IntReading r, named(backup_read_int(*minutes), place, "minutes"));
    // Too large a positive number is refused, but one too far below zero has a clear place in the
    // range, its lower end, and becomes 1. Within 64 bits the value is clamped: -5 gives 1, and
    // 2000000 gives 1000000.
    if (r.too_large && !r.negative) return about(too_large_error(), place, "minutes");
    t.minutes = r.too_large ? 1 : std::clamp<std::int64_t>(r.value, 1, 1000000);
  }
  ORV_ASSIGN(t.due_at, named(read_time(entry, "due_at", now.offset_s), place, "due_at"));
  ORV_ASSIGN(const Json* completed, member(entry, "completed"));
  t.completed = json_truthy(completed);
  ORV_ASSIGN(t.completed_at, named(read_time(entry, "completed_at", now.offset_s), place, "completed_at"));
  ORV_ASSIGN(const Json* order, member(entry, "sort_order"));
  // Without a sort_order the tasks keep the order they have in the backup.
  t.sort_order = static_cast<std::int64_t>(place.position);
  if (order) {
    ORV_ASSIGN(IntReading r, named(backup_read_int(*order), place, "sort_order"));
    if (r.too_large) return about(too_large_error(), place, "sort_order");
    t.sort_order = r.value;
  }
  t.sort_order = std::clamp(t.sort_order, -kOrderLimit, kOrderLimit);
  // The two arrays run in parallel: the flag and the name at the same index belong together, so a
  // change to one needs the same change in the other.
  bool* flags[] = {&t.notified_1d, &t.notified_6h, &t.notified_1h, &t.is_project};
  const char* names[] = {"notified_1d", "notified_6h", "notified_1h", "is_project"};
  for (int k = 0; k < 4; ++k) {
    ORV_ASSIGN(const Json* f, member(entry, names[k]));
    *flags[k] = json_truthy(f);
  }
  ORV_ASSIGN(const Json* parent, truthy_member(entry, "parent_id"));
  // An unusable parent id leaves the task without a parent; it neither refuses the task nor draws
  // a new id, which would name nothing.
  if (parent) {
    std::string text = json_text_form(*parent);
    if (usable_id(text)) t.parent_id = std::move(text);
  }
  return t;
}

struct StrikeRecord {
  std::string id, created_at;
};

// Reads the strikes of one task entry, which must already be known as an object. A missing or
// false-like "strikes" gives none, and a strike that is not an object refuses the task, worded
// with the task's place.
Result<std::vector<StrikeRecord>> strikes_from_payload(const Json& task_entry, const TaskPlace& place,
                                                       const AwareTime& now, std::deque<std::string>& ids) {
  ORV_ASSIGN(const Json* list, member(task_entry, "strikes"));
  ORV_ASSIGN(auto entries, named(iter_items(list), place, "strikes"));
  std::vector<StrikeRecord> out;
  out.reserve(entries.size());
  for (const Json* e : entries) {
    ORV_ASSIGN(const Json* created, named(truthy_member(*e, "created_at"), place, "strikes"));
    StrikeRecord s{std::string(), timeutil_isoformat(now)};
    if (created) {
      auto read = backup_read_time_value(*created, now.offset_s);
      if (read.ok() && *read) s.created_at = **read;  // an unreadable time takes now's
    }
    // The read of created_at above has already refused a strike that is not an object, so this one
    // cannot fail and needs no place.
    ORV_ASSIGN(s.id, read_id(*e, ids));
    out.push_back(std::move(s));
  }
  return out;
}

// Turns a preference into a value to bind. Arrays and objects have no column form and are refused.
Result<SqlValue> json_to_sql(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return SqlValue(SqlNull{});
    case Json::value_t::boolean: return sql_int(v.get<bool>() ? 1 : 0);
    case Json::value_t::number_integer: return sql_int(v.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      // The JSON parser reads whole numbers without a minus sign as unsigned, so this is the usual
      // path for them. 9223372036854775807 still fits the column; one more would wrap to a
      // negative number in the cast and is refused instead.
      if (u > static_cast<std::uint64_t>(INT64_MAX)) return too_large_error();
      return sql_int(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float: return SqlValue(v.get<double>());
    case Json::value_t::string: return sql_text(v.get_ref<const std::string&>());
    default:
      return core_error_bad_arguments("Error binding parameter: type '" + json_type_name(v) + "' is not supported");
  }
}

using MetaValues = std::vector<std::pair<const char*, const Json*>>;

// What a replace writes of "meta": the members of the four keys that are present (even null).
Result<MetaValues> meta_for_replace(const Json& data) {
  // The pairs point into `data`, which must stay alive until they are written.
  MetaValues out;
  ORV_ASSIGN(const Json* m, member(data, "meta"));
  if (!json_truthy(m)) return out;
  // A text or an array is tolerated as long as none of the keys is found in it: for a text as a
  // part of it, for an array as one of its elements. It then yields no preferences.
  if (m->is_string()) {
    const std::string& s = m->get_ref<const std::string&>();
    for (const char* k : kBackupMetaKeys)
      if (s.find(k) != std::string::npos) return core_error_bad_arguments("string indices must be integers, not 'str'");
    return out;
  }
  if (m->is_array()) {
    for (const Json& e : *m)
      for (const char* k : kBackupMetaKeys)
        if (e.is_string() && e.get_ref<const std::string&>() == k)
          return core_error_bad_arguments("list indices must be integers or slices, not str");
    return out;
  }
  if (!m->is_object()) return core_error_bad_arguments("argument of type '" + json_type_name(*m) + "' is not iterable");
  // A null member is kept in the result, since set_meta gives null a meaning of its own.
  for (const char* k : kBackupMetaKeys)
    if (const Json* v = json_get_member(*m, k)) out.emplace_back(k, v);
  return out;
}

// What a merge takes of "meta": its data pack when truthy.
Result<const Json*> pack_for_merge(const Json& data) {
  // Stricter than the reading for a replace: a truthy "meta" that is not an object is refused
  // whatever it holds. The result points into `data`.
  ORV_ASSIGN(const Json* m, member(data, "meta"));
  if (!json_truthy(m)) return nullptr;
  if (!m->is_object()) return no_get(*m);
  const Json* pack = json_get_member(*m, "data_pack");
  return json_truthy(pack) ? pack : nullptr;
}

// ---- Writing rows ----

// New rows carry the stamp, the dirty mark and the first revision that the insert trigger would
// give them; revived rows take a local change like any other.
const std::string& insert_task_sql() {
  // Built once and prepared once per import. The question marks take the 15 values ImportRun::task
  // binds, in the same order; notified_due_day, the stamp, the dirty mark and the revision are
  // part of the text. On a known id the row is overwritten and its deleted_at cleared, which is
  // how a replace brings back a task it has just marked as deleted.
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

// The three parameters are the strike's id, its task's id and its time. A strike with a known id
// moves to the given task and is live again.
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

// Runs a prepared write with fresh values. The first reset makes the statement bindable again even
// if an earlier run failed at its step and returned before the last line; SQLite refuses to bind
// to a statement that has been stepped and not reset. The last one leaves no statement open
// between rows.
Status run_once(Statement& st, const std::vector<SqlValue>& params) {
  ORV_TRY(st.reset());
  ORV_TRY(st.bind_all(params));
  ORV_TRY(st.step());
  return st.reset();
}

// No commit between keys: the import stays one transaction.
Status set_meta(Connection& conn, std::string_view key, const Json& value) {
  // Converted before anything is written, so a value that cannot be stored leaves the key as it
  // was.
  ORV_ASSIGN(SqlValue bound, json_to_sql(value));
  const bool synced = std::find(kSyncedPrefs.begin(), kSyncedPrefs.end(), key) != kSyncedPrefs.end();
  // Synced preferences carry a stamp and a dirty mark. An unchanged value returns early, so that
  // importing the same backup again doesn't mark the key as changed.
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
  // Null takes a key that isn't synced out of the table, whereas a synced one keeps its row with a
  // null value, so that the change is marked like others.
  if (value.is_null()) {
    ORV_TRY(conn.run("DELETE FROM meta WHERE key = ?", {sql_text(key)}));
    return {};
  }
  ORV_TRY(conn.run("INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                   {sql_text(key), bound}));
  return {};
}

// An empty text counts as unset, the same as a missing row.
Result<bool> data_pack_unset(Connection& conn) {
  ORV_ASSIGN(auto pack, meta_get(conn, "data_pack"));
  return !pack || pack->empty();
}

// One import, fed its list entries in order, each followed by its task entries: from a backup
// object or straight from a file's text. Counts what it stored.
class ImportRun {
 public:
  // Whatever is not "replace" runs as a merge, so the mode must have been checked before. The
  // connection and the id queue are held by reference and must outlive the run.
  ImportRun(Connection& conn, const std::string& mode, const AwareTime& now, std::deque<std::string>& ids)
      : conn_(conn), replace_(mode == "replace"), now_(now), ids_(ids) {}

  // Must come before list() and task(): it prepares the two writers and, for a merge, loads what
  // the library already holds. The run opens no savepoint of its own, so the caller needs one
  // around it.
  Status begin() {
    ORV_ASSIGN(task_writer_, conn_.prepare(insert_task_sql()));
    ORV_ASSIGN(strike_writer_, conn_.prepare(insert_strike_sql()));
    // A replace marks the live rows as deleted and blanks the names and texts of lists and tasks
    // instead of removing the rows. Entries of the backup that use the same ids then write over
    // them. It needs no picture of the live rows, so the sets below stay empty.
    if (replace_) {
      const std::string change = ", " + std::string(kLocalChangeSql);
      ORV_TRY(conn_.exec("UPDATE strikes SET deleted_at = " + std::string(kNowStampSql) + change +
                         " WHERE deleted_at IS NULL AND (1 = 1)"));
      ORV_TRY(conn_.exec("UPDATE tasks SET deleted_at = " + std::string(kNowStampSql) + change +
                         ", title = '', description = '' WHERE deleted_at IS NULL AND (1 = 1)"));
      ORV_TRY(conn_.exec("UPDATE genres SET deleted_at = " + std::string(kNowStampSql) +
                         ", name = '' WHERE deleted_at IS NULL AND (1 = 1)"));
      return {};
    }
    {
      ORV_ASSIGN(Statement st, conn_.prepare("SELECT id, name FROM genres WHERE deleted_at IS NULL "
                                             "ORDER BY sort_order ASC, name ASC"));
      while (true) {
        ORV_ASSIGN(bool row, st.step());
        if (!row) break;
        std::string id = st.column_text(0).value_or("");
        // Names are compared in lower case. If two live lists share one, the later in this order
        // takes the key, so entries matched by name go there.
        by_name_[text_lower_unicode(st.column_text(1).value_or(""))] = id;
        live_lists_.insert(std::move(id));
      }
    }
    ORV_ASSIGN(Statement st, conn_.prepare("SELECT id FROM tasks WHERE deleted_at IS NULL"));
    while (true) {
      ORV_ASSIGN(bool row, st.step());
      if (!row) break;
      live_tasks_.insert(st.column_text(0).value_or(""));
    }
    return {};
  }

  // The list entry at `index` of "lists"; its task entries come next through task().
  Status list(std::size_t index, const Json& entry) {
    const ListPlace place{entry, index};
    list_index_ = index;
    if (replace_) {
      ORV_ASSIGN(ListRecord l, list_from_payload(entry, static_cast<std::int64_t>(index), ids_, place));
      ORV_TRY(store_insert_genre_row(conn_, l.id, l.name, l.color, l.sort_order));
      target_ = l.id;
      lists_.insert(std::move(l.id));
      return {};
    }
    if (!entry.is_object()) return about(no_get(entry), place, {});
    ORV_ASSIGN(const Json* id_member, truthy_member(entry, "id"));
    std::string target = id_member ? json_text_form(*id_member) : std::string();
    if (!live_lists_.count(target)) {
      ORV_ASSIGN(const Json* name, truthy_member(entry, "name"));
      // Trimmed and given the same default as a stored name, so an entry without a name joins a
      // live list called "List" instead of adding another.
      std::string key = text_strip_py(name ? text_of(*name) : std::string("List"));
      if (key.empty()) key = "List";
      key = text_lower_unicode(key);
      auto found = by_name_.find(key);
      if (found != by_name_.end()) {
        target = found->second;
      } else {
        // Puts a new list behind the live ones. With 3 live lists, entry 0 gets 3; once that is
        // stored there are 4, and a new entry 1 gets 4 + 1 = 5, so the order of the backup holds.
        const auto fallback = static_cast<std::int64_t>(live_lists_.size() + index);
        ORV_ASSIGN(ListRecord l, list_from_payload(entry, fallback, ids_, place));
        ORV_TRY(store_insert_genre_row(conn_, l.id, l.name, l.color, l.sort_order));
        // Makes the new list known to later entries: after "Work" has been created, an entry "
        // work " with no live id finds it by name, and both count as one list.
        live_lists_.insert(l.id);
        by_name_[text_lower_unicode(l.name)] = l.id;
        target = l.id;
      }
    }
    target_ = target;
    // A set of ids, so lists that were merely matched in a merge are counted too, once however
    // many entries lead to them.
    lists_.insert(std::move(target));
    return {};
  }

  // The task entry at `position` of the current list's "tasks".
  Status task(const Json& entry, std::size_t position, std::string_view list_name) {
    const TaskPlace place{entry, list_index_, position, list_name};
    if (!entry.is_object()) return about(no_get(entry), place, {});
    if (!replace_) {
      ORV_ASSIGN(const Json* tid, truthy_member(entry, "id"));
      if (tid) {
        const std::string text = json_text_form(*tid);
        // A merge leaves a live task alone, strikes included, and counts it as skipped. Tasks
        // stored by this run join live_tasks_ as well, so a second entry with the same id is
        // skipped and doesn't overwrite the first.
        if (!text.empty() && live_tasks_.count(text)) {
          ++skipped_tasks_;
          return {};
        }
      }
    }
    ORV_ASSIGN(TaskRecord t, task_from_payload(entry, target_, place, now_, ids_));
    // An entry's own id that is live has been skipped above, but an id drawn by read_id could
    // still meet a live one, and the upsert would then overwrite that task.
    if (!replace_ && live_tasks_.count(t.id)) t.id = uuid_v4_text(ids_);
    ORV_TRY(run_once(task_writer_,
                     {sql_text(t.id), sql_text(t.genre_id), sql_text(t.title), sql_text(t.description),
                      sql_int(t.minutes), sql_opt_text(t.due_at), sql_int(t.completed), sql_opt_text(t.completed_at),
                      sql_text(t.created_at), sql_int(t.sort_order), sql_int(t.notified_1d), sql_int(t.notified_6h),
                      sql_int(t.notified_1h), sql_int(t.is_project), sql_opt_text(t.parent_id)}));
    // Read after the task has been written, so a bad strike is refused with the row already in
    // place; the caller's savepoint undoes it. The strikes are tied to t.id, which may be a new id
    // and not the one in the entry.
    ORV_ASSIGN(auto strikes, strikes_from_payload(entry, place, now_, ids_));
    for (StrikeRecord& s : strikes) {
      ORV_TRY(run_once(strike_writer_, {sql_text(s.id), sql_text(t.id), sql_text(s.created_at)}));
      strikes_.insert(std::move(s.id));
    }
    if (!replace_) live_tasks_.insert(t.id);
    tasks_.insert(std::move(t.id));
    return {};
  }

  // Writes the preferences and ends the run. `data` needs just its "meta" here, so the skeleton of
  // a file serves as well as a whole backup.
  Status finish(const Json& data) {
    if (replace_) {
      ORV_ASSIGN(MetaValues values, meta_for_replace(data));
      for (const auto& [key, value] : values) ORV_TRY(set_meta(conn_, key, *value));
      // Asked after the backup's values are in, as these may have set the pack or cleared it. A
      // replace thus ends with a data pack that is not empty.
      ORV_ASSIGN(bool unset, data_pack_unset(conn_));
      if (unset) ORV_TRY(set_meta(conn_, "data_pack", Json("user_v1")));
      return {};
    }
    ORV_ASSIGN(const Json* pack, pack_for_merge(data));
    if (pack) {
      // A merge respects a pack the library has already and takes the backup's to fill a gap; its
      // other preferences are left out.
      ORV_ASSIGN(bool unset, data_pack_unset(conn_));
      if (unset) ORV_TRY(set_meta(conn_, "data_pack", *pack));
    }
    return {};
  }

  ImportCounts counts() const {
    return ImportCounts{static_cast<std::int64_t>(lists_.size()), static_cast<std::int64_t>(tasks_.size()),
                        static_cast<std::int64_t>(strikes_.size()), skipped_tasks_};
  }

 private:
  Connection& conn_;
  bool replace_;
  AwareTime now_;
  std::deque<std::string>& ids_;
  Statement task_writer_, strike_writer_;
  std::size_t list_index_ = 0;
  std::string target_;
  // What was stored, by id: a repeated id wrote over its own row.
  std::unordered_set<std::string> lists_, tasks_, strikes_;
  std::int64_t skipped_tasks_ = 0;
  std::set<std::string> live_lists_;
  std::map<std::string, std::string> by_name_;
  std::unordered_set<std::string> live_tasks_;
};

// Feeds a parsed backup to the run. list() comes first for an entry and refuses one that is not an
// object, so the read of "tasks" after it cannot fail on that. A missing "lists" imports no lists
// and still reaches finish().
Status run_tree(ImportRun& run, const Json& data) {
  ORV_ASSIGN(const Json* lists, member(data, "lists"));
  ORV_ASSIGN(auto entries, iter_items(lists));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Json& entry = *entries[i];
    ORV_TRY(run.list(i, entry));
    ORV_ASSIGN(const Json* tasks_member, member(entry, "tasks"));
    ORV_ASSIGN(auto tasks, named(iter_items(tasks_member), ListPlace{entry, i}, "tasks"));
    const std::string name = entry_name(entry);
    for (std::size_t j = 0; j < tasks.size(); ++j) ORV_TRY(run.task(*tasks[j], j, name));
  }
  return run.finish(data);
}

// A missing mode means replace; one that is present but not a text, null included, is refused and
// not defaulted.
Result<std::string> mode_of(const Json& args) {
  std::string mode = "replace";
  if (const Json* m = json_get_member(args, "mode")) {
    if (!m->is_string()) return core_error_value("mode must be replace or merge");
    mode = m->get<std::string>();
  }
  if (mode != "replace" && mode != "merge") return core_error_value("mode must be replace or merge");
  return mode;
}

// ---- The check of a file ----

// Reads every task entry as the import would, keeping the first refusal; the scan goes on, so a
// later fault of the text itself still wins over a value.
class ValueCheck final : public BackupScanVisitor {
 public:
  explicit ValueCheck(const AwareTime& now) : now_(now) {}
  Status list_begins(std::size_t) override { return {}; }
  Status task(std::size_t list, std::size_t position, std::string_view list_name, Json entry) override {
    // Once one refusal is held the remaining entries are passed over, but the answer stays a
    // success, as an error would end the scan before the rest of the text is read.
    if (first_) return {};
    const TaskPlace place{entry, list, position, list_name};
    // New ids go through a queue of its own, so checking a file doesn't use up those meant for the
    // import.
    std::deque<std::string> scratch;
    auto read = task_from_payload(entry, std::string(), place, now_, scratch);
    if (!read.ok()) {
      first_.emplace(list, std::move(read).error());
      return {};
    }
    auto strikes = strikes_from_payload(entry, place, now_, scratch);
    if (!strikes.ok()) first_.emplace(list, std::move(strikes).error());
    return {};
  }
  // The place of the list in "lists" together with the error; check_file needs the place to decide
  // whether a fault in a list's own members comes earlier.
  std::optional<std::pair<std::size_t, CoreError>> first_;

 private:
  AwareTime now_;
};

// What the first scan leaves: the skeleton with the tasks as nulls, the layout the second scan
// needs, the counts, and the digest the file must still have.
struct CheckedFile {
  BackupScan scan;
  std::int64_t lists = 0, tasks = 0;
  std::string digest;
};

// A refusal of the check is about the file, for the person: a value error whatever its kind.
CoreError refusal(const CoreError& e) { return core_error_value(e.text); }

// Runs through whatever the import could refuse in the contents, without a database. The order is
// that of the steps: faults of the text, the validation, the shape, values of lists and tasks in
// the import's order, then the preferences.
Result<CheckedFile> check_file(const std::filesystem::path& path, std::size_t max_bytes, const AwareTime& now) {
  ValueCheck values(now);
  CheckedFile out;
  ORV_ASSIGN(out.scan, backup_scan_file(path, max_bytes, values, nullptr, out.digest));
  const Json& data = out.scan.skeleton;
  // The version's own type errors stay what they are; any other refusal is one of the file.
  if (auto valid = backup_validate_value(data); !valid.ok())
    return valid.error().kind == ErrorKind::Type ? valid.error() : refusal(valid.error());
  // The shape the question counts: every entry an object, its "tasks" an array or false-like.
  const Json& lists = *json_get_member(data, "lists");
  for (const Json& entry : lists) {
    if (!entry.is_object()) return core_error_value(std::string(kBackupBadShape));
    const Json* tasks = json_get_member(entry, "tasks");
    if (json_truthy(tasks) && !tasks->is_array()) return core_error_value(std::string(kBackupBadShape));
    ++out.lists;
    // The nulls left in the skeleton still hold the tasks' places, so the size is the number of
    // entries, before a merge skips some.
    if (json_truthy(tasks)) out.tasks += static_cast<std::int64_t>(tasks->size());
  }
  // A list's own members come before its tasks.
  std::deque<std::string> scratch;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    // With the first bad task in list 2, lists 0, 1 and 2 are still read, because an import would
    // read list 2's own members before its tasks; at 3 the loop ends and the task's error is
    // given.
    if (values.first_ && values.first_->first < i) break;
    auto read = list_from_payload(lists[i], static_cast<std::int64_t>(i), scratch, ListPlace{lists[i], i});
    if (!read.ok()) return refusal(read.error());
  }
  if (values.first_) return refusal(values.first_->second);
  // Both modes' readings of the preferences, as the mode is not chosen yet.
  auto replaced = meta_for_replace(data);
  if (!replaced.ok()) return refusal(about(replaced.error(), MetaPlace{}, "meta"));
  // Converts without storing, so a value the database can't take is refused now and not at the
  // very end of an import.
  for (const auto& [key, value] : *replaced)
    if (auto bound = json_to_sql(*value); !bound.ok()) return refusal(about(bound.error(), MetaPlace{}, key));
  auto pack = pack_for_merge(data);
  if (!pack.ok()) return refusal(about(pack.error(), MetaPlace{}, "meta"));
  if (*pack)
    if (auto bound = json_to_sql(**pack); !bound.ok()) return refusal(about(bound.error(), MetaPlace{}, "data_pack"));
  return out;
}

// Feeds a file's list entries and task entries to the import as the scan meets them.
class Streamer final : public BackupScanVisitor {
 public:
  // `lists` is the "lists" of the skeleton from the first scan. A list is thus stored from its
  // complete members, even those that stand after its "tasks" in the text.
  Streamer(ImportRun& run, const Json& lists) : run_(run), lists_(lists) {}
  Status list_begins(std::size_t list) override { return run_.list(list, lists_.at(list)); }
  // The list's index goes unused, as the run remembers the one from list(), which the scan calls
  // before the tasks of that list.
  Status task(std::size_t, std::size_t position, std::string_view list_name, Json entry) override {
    return run_.task(entry, position, list_name);
  }

 private:
  ImportRun& run_;
  const Json& lists_;
};

Result<std::string> path_of(const Json& args) {
  auto path = args_opt_raw_str(args, "path");
  if (!path) return core_error_bad_arguments("missing string argument 'path'");
  // A path with a NUL byte would be cut there by the system calls and could name another file.
  if (path->find('\0') != std::string::npos) return core_error_bad_arguments("'path' holds a NUL byte");
  return *path;
}

std::size_t max_bytes_of(const Json& args) {
  const auto given = args_opt_int(args, "max_bytes");
  // A negative limit becomes 0; cast as it is, -1 would turn into the largest size there is and
  // lift the limit.
  return given ? static_cast<std::size_t>(std::max<std::int64_t>(*given, 0)) : kBackupFileMaxBytes;
}

}  // namespace

// Imports a parsed backup in one savepoint. Values are read as they are written, so an entry can
// be refused after others are stored; returning without the release takes those back.
Result<ImportCounts> backup_import(Connection& conn, const Json& data, const std::string& mode, const AwareTime& now,
                                   std::deque<std::string>& ids) {
  if (mode != "replace" && mode != "merge") return core_error_value("mode must be replace or merge");
  ORV_ASSIGN(Savepoint sp, Savepoint::begin(conn, "backup_import"));
  ImportRun run(conn, mode, now, ids);
  ORV_TRY(run.begin());
  ORV_TRY(run_tree(run, data));
  ORV_TRY(sp.release());
  return run.counts();
}

// Touches no library: it answers with the counts to show and the digest that ties a later import
// to these same bytes.
Result<BackupFileCheck> backup_check_file(const std::filesystem::path& path, std::size_t max_bytes,
                                          const AwareTime& now) {
  ORV_ASSIGN(CheckedFile checked, check_file(path, max_bytes, now));
  return BackupFileCheck{checked.lists, checked.tasks, std::move(checked.digest)};
}

// The first scan checks and the second writes, because the task entries are not kept in between.
// `digest`, when given, is the one from an earlier check, and a file that no longer matches is
// refused before a savepoint is opened.
Result<ImportCounts> backup_import_file(Connection& conn, const std::filesystem::path& path, std::size_t max_bytes,
                                        const std::optional<std::string>& digest, const std::string& mode,
                                        const AwareTime& now, std::deque<std::string>& ids) {
  if (mode != "replace" && mode != "merge") return core_error_value("mode must be replace or merge");
  const std::string changed = "The backup file changed after it was read. Nothing was imported.";
  ORV_ASSIGN(CheckedFile checked, check_file(path, max_bytes, now));
  if (digest && checked.digest != *digest) return core_error_value(changed);
  // A reference into `checked`, which therefore stays alive to the end of the function, through
  // the second scan and finish().
  const Json& data = checked.scan.skeleton;
  ORV_ASSIGN(Savepoint sp, Savepoint::begin(conn, "backup_import"));
  ImportRun run(conn, mode, now, ids);
  ORV_TRY(run.begin());
  // Read a second time as it is written; should it have changed since the check, the savepoint
  // takes everything back.
  Streamer streamer(run, *json_get_member(data, "lists"));
  std::string written;
  ORV_TRY(backup_scan_file(path, max_bytes, streamer, &checked.scan.layout, written));
  // Compared after the scan, as the digest is known at its end, and before the release, so rows
  // written from other bytes than the checked ones are not kept.
  if (written != checked.digest) return core_error_value(changed);
  ORV_TRY(run.finish(data));
  ORV_TRY(sp.release());
  return run.counts();
}

Result<Reply> backup_cmd_import(Library& lib, const Json& args) {
  const Json* data = json_get_member(args, "data");
  // "data" wins when both are given; the path is then not looked at.
  const bool from_file = !data && json_get_member(args, "path");
  if (!data && !from_file) return core_error_bad_arguments("missing argument 'data'");
  // Tested before the time is read, so a mode of the wrong type is the error reported even when
  // the time is bad as well; an unknown mode is found after it.
  if (const Json* m = json_get_member(args, "mode"); m && !m->is_string())
    return core_error_value("mode must be replace or merge");
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(std::string mode, mode_of(args));
  ImportCounts counts;
  if (from_file) {
    ORV_ASSIGN(std::string path, path_of(args));
    ORV_ASSIGN(counts, backup_import_file(lib.conn, path, max_bytes_of(args), args_opt_raw_str(args, "digest"), mode,
                                          now, lib.id_queue));
  } else {
    // A file goes through this validation in check_file; a backup handed over as an object gets it
    // here, as backup_import itself doesn't run it.
    ORV_TRY(backup_validate_value(*data));
    ORV_ASSIGN(counts, backup_import(lib.conn, *data, mode, now, lib.id_queue));
  }
  Json out = Json::object();
  out["lists"] = counts.lists;
  out["tasks"] = counts.tasks;
  out["strikes"] = counts.strikes;
  out["mode"] = mode;
  out["skipped_tasks"] = counts.skipped_tasks;
  Reply reply(std::move(out));
  // Reached after the savepoint is released, so a failed import announces nothing.
  reply_emit(reply, {kEventGenresChanged, kEventTasksChanged, kEventChanged});
  return reply;
}

// The "digest" of the answer is what the import command accepts under the same name, to make sure
// that the file checked is the file imported.
Result<Json> backup_cmd_check(const Json& args) {
  ORV_ASSIGN(std::string path, path_of(args));
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(BackupFileCheck checked, backup_check_file(path, max_bytes_of(args), now));
  return Json{{"lists", checked.lists}, {"tasks", checked.tasks}, {"digest", checked.digest}};
}

}  // namespace orvane
