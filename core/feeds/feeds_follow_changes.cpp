/*
 * Brings each link of an import in line with a newly parsed calendar and carries changed dates,
 * titles and descriptions into live, open tasks. For each followed field, three values are
 * compared: what the task holds, what the link last took, and what the calendar says now. A task
 * still at the last taken value moves along, while one that was edited stops following that field.
 * Tasks are written before their link's record, and ignore marks on linked items are cleared last.
 */
#include "core/feeds/feeds_follow_changes.h"

#include <algorithm>
#include <vector>

#include "core/store/feeds_cache.h"
#include "core/feeds/feeds_link_rows.h"
#include "core/store/feeds_links_follow.h"
#include "core/store/schema.h"
#include "core/store/store_task_commands.h"
#include "core/base/text_limits.h"

namespace orvane {

namespace {

// Record only updates what the link last took; Move also changes the task; Stop ends following.
enum class DueDecision { Nothing, Record, Move, Stop };

bool wall_is_midnight(const AwareTime& t) {
  auto wall = t.wall();
  return wall - date::floor<date::days>(wall) == Micros(0);
}

// Suppose the link took 10:00 and the calendar now says 11:00. A task at 10:00 gives Move, one
// already at 11:00 gives Record, and one at 12:00 gives Stop when neither test ties it to 10:00.
DueDecision decide_due(const LinkRow& link, const TaskRow& task, const FeedItem& item, const AwareTime& now) {
  const auto& t = task.due_at;
  auto a = timeutil_parse_iso_or_none(link.applied_due, now.offset_s);
  const AwareTime& c = item.source_time;
  const int k = item.value_form;
  const bool matches_c = t && feeds_due_matches(*t, c, k);
  const bool a_unchanged = a && a->instant == c.instant;
  if (link.follow_due) {
    // An empty due after one was taken means it was removed on the task, so following stops. If
    // none was ever taken, the calendar's value is filled in.
    if (!t) return a ? DueDecision::Stop : DueDecision::Move;
    // With nothing on record, a due that differs from the calendar counts as the task's own and is
    // left alone.
    if (!a) return matches_c ? DueDecision::Record : DueDecision::Stop;
    // For a date-only value, a midnight near that date but different from the item's due is taken
    // as the same date set under another zone, and is moved to the current one. This must come
    // before the next test, which could answer Nothing for it.
    if (k == 0 && a_unchanged && *t != item.due && wall_is_midnight(*t) && feeds_due_within_zone_span(*t, c))
      return DueDecision::Move;
    if (matches_c) return a_unchanged ? DueDecision::Nothing : DueDecision::Record;
    const bool still_at_a = feeds_due_matches(*t, *a, k) || feeds_due_relation(*t, *a) != kDueNoMatch;
    return still_at_a ? DueDecision::Move : DueDecision::Stop;
  }
  // Without following, the task is never changed; the record is only brought up to date when the
  // task happens to match the calendar.
  if (!t) return DueDecision::Nothing;
  if (!a) return matches_c ? DueDecision::Record : DueDecision::Nothing;
  return matches_c && !a_unchanged ? DueDecision::Record : DueDecision::Nothing;
}

// Removes the ignore marks of items that a live task is linked to.
Result<int> drop_linked_ignores(Connection& conn, const LinkSet& set) {
  std::vector<const LinkRow*> marks;
  // The link may belong to this import or to another one. A mark stays if no link is found or the
  // linked task is not live.
  for (const auto& [key, mark] : set.ignores) {
    const LinkRow* link = nullptr;
    if (auto it = set.links.find(key); it != set.links.end()) link = &it->second;
    else if (auto el = set.elsewhere.find(key); el != set.elsewhere.end()) link = &el->second;
    if (link && set.live_task(*link)) marks.push_back(&mark);
  }
  // Sorting by id makes the order of writes independent of the order of the keys.
  std::sort(marks.begin(), marks.end(), [](const LinkRow* a, const LinkRow* b) { return a->id < b->id; });
  int changed = 0;
  for (const LinkRow* mark : marks) {
    // The removal is written together with a '~' added to updated_at, which the next statement
    // strips again, so the stamp ends as it began: X becomes X~ and then X. The two statements
    // belong together.
    ORV_ASSIGN(int n, conn.run("UPDATE feed_links SET deleted_at = " + std::string(kNowStampSql) +
                                   ", dirty = 1, updated_at = updated_at || '~' "
                                   "WHERE id = ? AND deleted_at IS NULL AND updated_at IS NOT NULL",
                               {sql_text(mark->id)}));
    if (n == 0) continue;
    ORV_TRY(
        conn.run("UPDATE feed_links SET updated_at = substr(updated_at, 1, length(updated_at) - 1) "
                 "WHERE id = ? AND updated_at LIKE '%~'",
                 {sql_text(mark->id)}));
    changed += n;
  }
  return changed;
}

}  // namespace

int feeds_text_follow_decision(bool follows, std::string_view task_hash, const std::optional<std::string>& applied_hash,
                               std::string_view calendar_hash) {
  // Tested before the follow flag, so the record catches up with a matching text even when the
  // field is not followed.
  if (task_hash == calendar_hash) return (!applied_hash || *applied_hash != calendar_hash) ? 1 : 0;
  if (!follows) return 0;
  // With the calendar at C and the record at A, a task text at A answers 2, while an edited text
  // at B answers 3.
  return task_hash == applied_hash.value_or("") ? 2 : 3;
}

Status feeds_write_task_changes(Library& lib, const TaskRow& task, const std::optional<AwareTime>& due,
                                const std::optional<std::string>& title, const std::optional<std::string>& description,
                                const AwareTime& now) {
  // A plain task has no family sums to maintain, so its columns are written directly and overlong
  // texts are cut to the limits.
  if (!task.is_project && !task.is_session()) {
    ColumnValues columns;
    if (due) {
      columns.emplace_back("due_at", sql_text(timeutil_isoformat(*due)));
      // A new instant clears the sent-reminder flags so that reminders apply to the new due. The
      // same instant written with another offset leaves them alone.
      if (!task.due_at || task.due_at->instant != due->instant)
        for (const char* flag : {"notified_1d", "notified_6h", "notified_1h", "notified_due_day"})
          columns.emplace_back(flag, sql_int(0));
    }
    if (title) columns.emplace_back("title", sql_text(limits_truncate_chars(*title, kTaskTitleMax)));
    if (description)
      columns.emplace_back("description", sql_text(limits_truncate_chars(*description, kTaskDescriptionMax)));
    ORV_ASSIGN(int changed, db_update_keep_stamp(lib.conn, "tasks", task.id, columns, true));
    (void)changed;
    return {};
  }
  // A project or a work session goes through the task writer, which keeps the family's
  // sums in step; the family's stamps are given back afterwards.
  std::string parent = task.parent_id.value_or("");
  // Read before the write: the task, its parent, its children and its siblings, since the writer
  // may touch any of them.
  ORV_ASSIGN(Statement st, lib.conn.prepare("SELECT id, updated_at FROM tasks WHERE id IN (?1, ?2) OR "
                                            "(parent_id IS NOT NULL AND parent_id IN (?1, ?2))"));
  ORV_TRY(st.bind(1, sql_text(task.id)));
  ORV_TRY(st.bind(2, sql_text(parent)));
  std::vector<std::pair<std::string, SqlValue>> stamps;
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) break;
    stamps.emplace_back(st.column_text(0).value_or(""), st.column(1));
  }
  Json args = Json::object();
  args["task_id"] = task.id;
  args["now"] = timeutil_isoformat(now);
  args["feed_write"] = true;
  if (due) args["due_at"] = timeutil_isoformat(*due);
  if (title) args["title"] = *title;
  if (description) args["description"] = *description;
  ORV_ASSIGN(Reply reply, store_write_task(lib, args));
  (void)reply;
  // IS NOT also compares NULL stamps correctly, and rows whose stamp did not change are left
  // unwritten.
  for (const auto& [id, stamp] : stamps)
    ORV_TRY(lib.conn.run("UPDATE tasks SET updated_at = ? WHERE id = ? AND updated_at IS NOT ?",
                         {stamp, sql_text(id), stamp}));
  return {};
}

Result<LinkedChanges> feeds_apply_linked_changes(Library& lib, std::string_view feed_id, const ParsedCalendar& cal,
                                                 LinkSet& set, const AwareTime& now) {
  LinkedChanges out;
  const std::string now_text = timeutil_isoformat(now);
  for (auto& [key, link] : set.links) {
    ColumnValues updates, stops;
    if (!link.feed_id || *link.feed_id != feed_id) updates.emplace_back("feed_id", sql_text(feed_id));
    const FeedItem* item = ical_find_item(cal, key);
    // A cancelled item counts as missing, and missing_since keeps the time it was first noticed.
    // An item that returns clears it. An occurrence outside the parsed window is not marked,
    // because its absence there proves nothing.
    if (item && item->cancelled) {
      if (!link.missing_since) updates.emplace_back("missing_since", sql_text(now_text));
    } else if (item) {
      if (link.missing_since) updates.emplace_back("missing_since", SqlValue(SqlNull{}));
    } else if (!link.missing_since && !feeds_occurrence_outside_window(cal, key)) {
      updates.emplace_back("missing_since", sql_text(now_text));
    }

    const TaskRow* task = set.live_task(link);
    // Completed tasks and absent or cancelled items get no field changes, though the link's own
    // upkeep above is still written.
    if (task && !task->completed && item && !item->cancelled) {
      std::optional<AwareTime> new_due;
      std::optional<std::string> new_title, new_description;
      switch (decide_due(link, *task, *item, now)) {
        case DueDecision::Nothing: break;
        case DueDecision::Record:
          updates.emplace_back("applied_due", sql_text(timeutil_isoformat(item->source_time)));
          break;
        case DueDecision::Move:
          new_due = item->due;
          updates.emplace_back("applied_due", sql_text(timeutil_isoformat(item->source_time)));
          out.moved.push_back(Json{{"task_id", task->id},
                                   {"title", task->title},
                                   {"from", task->due_at ? Json(timeutil_isoformat(*task->due_at)) : Json(nullptr)},
                                   {"to", timeutil_isoformat(item->due)},
                                   {"key", key}});
          break;
        case DueDecision::Stop: stops.emplace_back("follow_due", sql_int(0)); break;
      }
      struct TextField {
        bool follows;
        const std::string& task_text;
        const std::optional<std::string>& applied;
        std::string calendar_text;
        const char* hash_column;
        const char* follow_column;
        std::optional<std::string>& target;
      };
      // The fields hold references to the task and the link, so they must be used before the task
      // is replaced in the set below.
      TextField fields[] = {
          {link.follow_title, task->title, link.applied_title_hash, std::string(item->title()), "applied_title_hash", "follow_title",
           new_title},
          {link.follow_description, task->description, link.applied_description_hash,
           feeds_item_task_description(*item), "applied_description_hash", "follow_description", new_description},
      };
      for (TextField& f : fields) {
        std::string calendar_hash = text_fnv1a_hex(f.calendar_text);
        int decision = feeds_text_follow_decision(f.follows, text_fnv1a_hex(f.task_text), f.applied, calendar_hash);
        if (decision == 1 || decision == 2) updates.emplace_back(f.hash_column, sql_text(calendar_hash));
        if (decision == 2) f.target = f.calendar_text;
        if (decision == 3) stops.emplace_back(f.follow_column, sql_int(0));
      }
      if (new_due || new_title || new_description) {
        ORV_TRY(feeds_write_task_changes(lib, *task, new_due, new_title, new_description, now));
        ++out.updated;
        // Copied because the task pointer comes from the set, whose entry is about to be replaced
        // or erased.
        std::string task_id = task->id;
        // Read back so that later links, and the clearing of ignore marks, see the task as it now
        // stands.
        ORV_ASSIGN(auto fresh, store_get_task(lib.conn, task_id, now));
        if (fresh) set.tasks.insert_or_assign(task_id, std::move(*fresh));
        else set.tasks.erase(task_id);
      }
    }
    ORV_ASSIGN(int kept, db_update_keep_stamp(lib.conn, "feed_links", link.id, updates, true));
    ORV_ASSIGN(int stopped, feeds_update_link_columns(lib.conn, link.id, stops));
    // A link counts once even if both its record and its follow flags changed.
    if (kept > 0 || stopped > 0) ++out.changed_links;
  }
  ORV_ASSIGN(int dropped, drop_linked_ignores(lib.conn, set));
  out.changed_links += dropped;
  return out;
}

}  // namespace orvane
