// Task rows: reading them (with their strike counts), their JSON record, the row writers,
// and the read-only task commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"
#include "core/base/sql.h"
#include "core/rules/timeutil.h"

namespace orvane {

inline constexpr std::int64_t kTaskMinutesMax = 1000000;
inline constexpr std::int64_t kSortOrderLimit = 1000000;
inline constexpr std::size_t kTaskTitleMax = 1000;
inline constexpr std::size_t kTaskDescriptionMax = 50000;
// The order tasks are listed in. The row id settles ties, so the order does not depend on how
// SQLite finds the rows.
inline constexpr std::string_view kTaskOrder = " ORDER BY completed ASC, sort_order ASC, created_at ASC, rowid ASC";

struct TaskRow {
  std::string id;
  std::string genre_id;
  std::string title;
  std::string description;
  std::int64_t minutes = 0;
  std::optional<AwareTime> due_at;
  bool completed = false;
  std::optional<AwareTime> completed_at;
  AwareTime created_at;
  std::int64_t sort_order = 0;
  bool notified_1d = false;
  bool notified_6h = false;
  bool notified_1h = false;
  bool notified_due_day = false;
  bool is_project = false;
  std::optional<std::string> parent_id;
  std::int64_t strikes = 0;

  bool is_session() const { return parent_id && !parent_id->empty(); }
  void clear_reminders() { notified_1d = notified_6h = notified_1h = notified_due_day = false; }
};

// Absent or empty text gives none; other text is read as ISO time, `now`'s offset by default.
Result<std::optional<AwareTime>> timeutil_parse_iso_opt(const std::optional<std::string>& text,
                                                        std::int32_t default_offset_s);

// The failure of an edit of a task that is not there (any more).
inline constexpr std::string_view kTaskGoneMessage = "That task no longer exists";

Result<std::optional<TaskRow>> store_get_task(Connection& conn, std::string_view task_id, const AwareTime& now);
// A list a task may be put into: one that exists and is not a tombstone (a sync's deletion keeps
// the row, so the foreign key alone would let a task vanish into it). The error names the field.
Status store_require_live_list(Connection& conn, std::string_view genre_id);
// The list a task given to `genre_id` goes to: that list while it is live; for a starter list
// that a first sync removed, the list that took its tasks.
Result<std::string> store_list_taking_task(Connection& conn, std::string_view genre_id);
// A task a strike may name: any row, tombstones included, as the foreign key has it.
Status store_require_task_row(Connection& conn, std::string_view task_id);
// The live tasks of a list that are not completed (the flag rule of the row readers), counted in
// SQL: a new task goes after them without reading the whole list.
Result<std::int64_t> store_open_task_count(Connection& conn, const std::string& genre_id);
// The place after the last live open task of a list (0 for none): the largest place among them
// plus one, read from the list's index in a few steps whatever the list's size.
Result<std::int64_t> store_next_open_place(Connection& conn, const std::string& genre_id);
// All live tasks, or those of one list when genre_id is given and not empty, as the JSON
// array of the listing, written straight from the rows.
Result<std::string> store_tasks_listing_text(Connection& conn, const std::optional<std::string>& genre_id,
                                             const AwareTime& now);
// The live tasks among `rowids` (every one, without them) in the listing's order as the listing
// writes them, and beside them each one's place in that order, as [row id, created_at as stored
// or null] in the same order: with its completed flag and position, what orders the listing.
// No places when a row's keys need SQLite's own ordering. Read in the caller's transaction.
struct KeyedTasks {
  std::string tasks;
  std::optional<std::string> places;
};
Result<KeyedTasks> store_keyed_tasks(Connection& conn, const std::optional<std::vector<std::int64_t>>& rowids,
                                     const AwareTime& now);
// The live work sessions of a project, by due date and then position.
Result<std::vector<TaskRow>> projects_load_sessions(Connection& conn, std::string_view project_id,
                                                    const AwareTime& now);
Result<std::int64_t> store_strike_count(Connection& conn, std::string_view task_id);

// The task record as JSON text; the one writer of the record.
void store_task_json_write(std::string& out, const TaskRow& task);
std::string store_tasks_json_text(const std::vector<TaskRow>& tasks);
Json store_task_json(const TaskRow& task);
Json store_tasks_json(const std::vector<TaskRow>& tasks);
Json store_task_json_opt(const std::optional<TaskRow>& task);

// Insert or revive by id; the reminder flags of an existing row keep their stored values.
Status store_insert_task_row(Connection& conn, const TaskRow& task);
// Rewrites every changeable column by id; created_at is never rewritten.
Status store_update_task_row(Connection& conn, const TaskRow& task);
// Writes only the task's completion (completed and completed_at), stamped as a change when it is one.
Status store_update_task_completion(Connection& conn, const TaskRow& task);
Status store_move_task_and_sessions(Connection& conn, std::string_view root_id, std::string_view genre_id);

// Read commands.
Result<Reply> cmd_task(Library& lib, const Json& args);
Result<Reply> cmd_tasks(Library& lib, const Json& args);
Result<Reply> cmd_strike_count(Library& lib, const Json& args);
Result<Reply> cmd_strikes_this_week(Library& lib, const Json& args);
Result<Reply> cmd_work_sessions(Library& lib, const Json& args);
Result<Reply> cmd_completed_session_minutes(Library& lib, const Json& args);

}  // namespace orvane
