/*
 * Turns a calendar item into a task, or attaches it to one, and records the tie in feed_links.
 * Both commands load the import and its item, pass the ownership guard, settle on a task and
 * finish in one shared reply step. That step works out which fields the task follows, saves the
 * link and returns task and link together. The row id comes from source and key, so linking the
 * same item again overwrites the earlier row.
 */
#include "core/feeds/feeds_linking.h"

#include <algorithm>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/base/text_trim.h"
#include "core/base/uuid.h"
#include "core/rules/time_args.h"
#include "core/feeds/feed_limits.h"
#include "core/store/feeds_cache.h"
#include "core/feeds/feeds_link_rows.h"
#include "core/store/feeds_links_follow.h"
#include "core/store/meta.h"
#include "core/store/store_genres.h"
#include "core/store/store_task_commands.h"
#include "core/store/store_tasks.h"
#include "core/base/text_limits.h"
#include "core/feeds/feed_args.h"
#include "core/feeds/feed_ids.h"
#include "core/feeds/feed_lookups.h"
#include "core/feeds/feed_parse.h"

namespace orvane {

namespace {

constexpr std::int64_t kFallbackMinutes = 30;

// Booleans are no minutes here, unlike the lenient integer reader.
std::optional<std::int64_t> json_minutes_value(const Json* value) {
  if (!value || value->is_boolean()) return std::nullopt;
  if (!value->is_number() && !value->is_string()) return std::nullopt;
  return json_int_lenient(*value);
}

// Takes the first usable value of the argument, the stored default and the fallback, then clamps
// it, so a request for 0 minutes becomes 1.
Result<std::int64_t> link_minutes(Connection& conn, const Json& args) {
  std::optional<std::int64_t> m = json_minutes_value(json_get_present(args, "minutes"));
  if (!m) {
    ORV_ASSIGN(auto stored, meta_get(conn, "default_minutes"));
    if (stored) {
      const Json text(*stored);
      m = json_minutes_value(&text);
    }
    if (!m) m = kFallbackMinutes;
  }
  return std::clamp<std::int64_t>(*m, 1, kTaskMinutesMax);
}

// The item's own title is used as it stands when none is given; the trim, the empty test and the
// length limit apply to a given title.
Result<std::string> link_title(const Json& args, const FeedItem& item) {
  auto given = args_opt_str(args, "title");
  if (!given) return std::string(item.title());
  std::string title(text_trim_unicode(*given));
  if (title.empty()) return core_error_value("Task title is required");
  ORV_TRY(limits_too_long_message(title, kTaskTitleMax, "Task title"));
  return title;
}

// Tries the requested list, the import's list and the starter list in that order and takes the
// first that is live. A requested list that is gone is therefore passed over without an error.
Result<std::string> feeds_target_list(Connection& conn, const Json& args, const FeedRow& feed) {
  std::vector<std::string> candidates;
  if (auto g = args_opt_str(args, "genre_id")) candidates.push_back(*g);
  if (feed.target_genre_id) candidates.push_back(*feed.target_genre_id);
  candidates.push_back(db_starter_list_id("Work"));
  for (const auto& c : candidates) {
    if (c.empty()) continue;
    ORV_ASSIGN(bool live, feeds_genre_is_live(conn, c));
    if (live) return c;
  }
  // This must run before the query, which takes the first live list by sort_order, with the id
  // breaking ties.
  ORV_TRY(db_ensure_lists(conn));
  ORV_ASSIGN(Statement st,
             conn.prepare("SELECT id FROM genres WHERE deleted_at IS NULL ORDER BY sort_order, id LIMIT 1"));
  ORV_ASSIGN(bool row, st.step());
  if (!row) return core_error_value("No list to put the task in");
  return st.column_text(0).value_or(std::string());
}

// Absent and null differ: without a 'due' member the task takes the item's due, while null or an
// empty string makes a task with no due.
Result<std::optional<AwareTime>> link_due(const Json& args, const FeedItem& item, const AwareTime& now) {
  const Json* due = json_get_member(args, "due");
  if (!due) return std::optional<AwareTime>(item.due);
  if (due->is_null()) return std::optional<AwareTime>();
  if (!due->is_string()) return core_error_bad_arguments("'due' must be ISO text, got " + json_write(*due));
  const std::string& text = due->get_ref<const std::string&>();
  if (text.empty()) return std::optional<AwareTime>();
  ORV_ASSIGN(AwareTime t, timeutil_parse_iso(text, now.offset_s));
  return std::optional<AwareTime>(t);
}

struct Follows {
  bool due = false, title = false, description = false;
};

// A field is followed when the task agrees with the item at the moment of linking. An existing
// task with a reworded title gets title = false, while its due may still be followed. A task
// without a due does not follow the item's.
Follows follow_flags(const TaskRow& task, const FeedItem& item) {
  Follows f;
  // The due is compared with the item's source_time, the same value the link stores as
  // applied_due, not with item.due.
  f.due = task.due_at && feeds_due_matches(*task.due_at, item.source_time, item.value_form);
  f.title = text_fnv1a_hex(task.title) == text_fnv1a_hex(item.title());
  f.description = text_fnv1a_hex(task.description) == text_fnv1a_hex(feeds_item_task_description(item));
  return f;
}

Result<Reply> link_reply(Connection& conn, const LinkTarget& target, const TaskRow& task, const AwareTime& now,
                         bool created) {
  const Follows f = follow_flags(task, *target.item);
  ORV_ASSIGN(LinkRow link, feeds_save_link(conn, target.feed, *target.item, task, f.due, f.title, f.description, now));
  Json out = Json::object();
  out["task"] = store_task_json(task);
  out["link"] = feeds_link_row_json(link);
  out["created"] = created;
  Reply reply(std::move(out));
  reply_emit(reply, {kEventTasksChanged, kEventChanged});
  return reply;
}

}  // namespace

// The newline keeps the two parts apart: source "ab" with key "c" and source "a" with key "bc"
// would otherwise give the same name.
std::string feeds_linked_task_id(std::string_view source, std::string_view key) {
  std::string name(source);
  name += '\n';
  name += key;
  return uuid_v5_text(kLinkedTaskNamespace, name);
}

// Looser than the owner guard: a link held by another live import blocks only while its task is
// live. Each early success is a case where this import may take the row over.
Status feeds_link_target_guard(Connection& conn, const FeedRow& feed, std::string_view key) {
  ORV_ASSIGN(auto link, feeds_get_link(conn, feeds_link_id("link", feed.source, key)));
  if (!link || link->deleted) return {};
  ORV_ASSIGN(FeedCatalogue catalogue, feeds_calendar_catalogue(conn));
  // Class 3 also means feed_id is set, which the dereference further down relies on.
  if (feeds_link_owner_class(*link, feed.id, catalogue) != 3) return {};
  if (!link->task_id || link->task_id->empty()) return {};
  ORV_ASSIGN(Statement st, conn.prepare("SELECT 1 FROM tasks WHERE id = ? AND deleted_at IS NULL"));
  ORV_TRY(st.bind(1, sql_text(*link->task_id)));
  ORV_ASSIGN(bool live, st.step());
  if (!live) return {};
  auto name = catalogue.names.find(*link->feed_id);
  return feeds_already_linked_error(name == catalogue.names.end() ? std::string() : name->second);
}

// Unlike the target guard, this fails on another live import's link even when the linked task is
// gone. A missing or removed link is a success with an empty answer.
Result<std::optional<LinkRow>> feeds_link_owner_guard(Connection& conn, const FeedRow& feed, std::string_view key) {
  ORV_ASSIGN(auto link, feeds_get_link(conn, feeds_link_id("link", feed.source, key)));
  if (!link || link->deleted) return std::optional<LinkRow>();
  ORV_ASSIGN(FeedCatalogue catalogue, feeds_calendar_catalogue(conn));
  if (feeds_link_owner_class(*link, feed.id, catalogue) == 3) {
    auto name = catalogue.names.find(*link->feed_id);
    return feeds_already_linked_error(name == catalogue.names.end() ? std::string() : name->second);
  }
  return link;
}

Result<LinkRow> feeds_save_link(Connection& conn, const FeedRow& feed, const FeedItem& item, const TaskRow& task,
                                bool follow_due, bool follow_title, bool follow_description, const AwareTime& now) {
  const std::string id = feeds_link_id("link", feed.source, item.key);
  // One upsert covers first link, relink and revival: on conflict it rewrites the other columns
  // and sets deleted_at back to NULL. The hashes are of the item's texts, not the task's, so they
  // record what the calendar said at linking. A cancelled item starts with missing_since set to
  // now; otherwise that column is cleared.
  ORV_TRY(conn.run(
      "INSERT INTO feed_links (id, kind, source, item_key, feed_id, task_id, applied_due, applied_title_hash,\n"
      "            applied_description_hash, follow_due, follow_title, follow_description, missing_since)\n"
      "     VALUES (?, 'link', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
      "ON CONFLICT(id) DO UPDATE SET kind = excluded.kind, source = excluded.source,\n"
      "            item_key = excluded.item_key, feed_id = excluded.feed_id, task_id = excluded.task_id,\n"
      "            applied_due = excluded.applied_due, applied_title_hash = excluded.applied_title_hash,\n"
      "            applied_description_hash = excluded.applied_description_hash,\n"
      "            follow_due = excluded.follow_due, follow_title = excluded.follow_title,\n"
      "            follow_description = excluded.follow_description,\n"
      "            missing_since = excluded.missing_since, deleted_at = NULL",
      {sql_text(id), sql_text(feed.source), sql_text(item.key), sql_text(feed.id), sql_text(task.id),
       sql_text(timeutil_isoformat(item.source_time)), sql_text(text_fnv1a_hex(item.title())),
       sql_text(text_fnv1a_hex(feeds_item_task_description(item))), sql_int(follow_due ? 1 : 0),
       sql_int(follow_title ? 1 : 0), sql_int(follow_description ? 1 : 0),
       item.cancelled ? sql_text(timeutil_isoformat(now)) : SqlValue()}));
  // A linked item must not stay ignored, so its ignore mark, a separate row with its own id, is
  // removed as well.
  ORV_TRY(conn.run(
      "UPDATE feed_links SET deleted_at = " + std::string(kNowStampSql) + " WHERE id = ? AND deleted_at IS NULL",
      {sql_text(feeds_link_id("ignore", feed.source, item.key))}));
  ORV_ASSIGN(auto saved, feeds_get_link(conn, id));
  if (!saved) return core_error_value("The link was not saved");
  return std::move(*saved);
}

// Turns down a held-back import before loading its items, then needs a parsed calendar to search.
// The item pointer refers into t.loaded, so use it only while the target lives.
Result<LinkTarget> feeds_link_target(Library& lib, const Json& args, std::string_view id, std::string_view key,
                                     const AwareTime& now) {
  LinkTarget t;
  ORV_ASSIGN(t.feed, feeds_get_feed(lib.conn, id));
  ORV_TRY(limits_feed_is_held_back(lib.conn, t.feed.id));
  const CalendarZone zone = feeds_item_zone(args, now.offset_s);
  ORV_ASSIGN(t.loaded, feeds_load_items(lib, t.feed.id, now, zone));
  if (!t.loaded.parsed) return core_error_value(std::string(kSyncFirstMessage));
  ORV_ASSIGN(t.item, feeds_find_item(*t.loaded.parsed, key));
  return t;
}

Result<Reply> feeds_cmd_link_new(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(std::string id, args_str(args, "id"));
  ORV_ASSIGN(std::string key, args_item_key(args));
  ORV_ASSIGN(LinkTarget target, feeds_link_target(lib, args, id, key, now));
  ORV_TRY(feeds_link_target_guard(lib.conn, target.feed, key));
  const FeedItem& item = *target.item;
  const std::string task_id = feeds_linked_task_id(target.feed.source, key);
  // The task id depends on source and key alone, so linking the same item again can find the
  // earlier task and reuse it; the title, list, minutes and due arguments then have no effect.
  ORV_ASSIGN(auto existing, store_get_task(lib.conn, task_id, now));
  if (existing) return link_reply(lib.conn, target, *existing, now, false);

  TaskRow task;
  task.id = task_id;
  ORV_ASSIGN(task.title, link_title(args, item));
  ORV_ASSIGN(task.genre_id, feeds_target_list(lib.conn, args, target.feed));
  ORV_ASSIGN(task.minutes, link_minutes(lib.conn, args));
  ORV_ASSIGN(task.due_at, link_due(args, item, now));
  task.description = feeds_item_task_description(item);
  task.created_at = now;
  {
    // Counts the open tasks of the list chosen above, so with three of them the new task gets
    // sort_order 3. A NULL completed counts as open.
    ORV_ASSIGN(Statement st, lib.conn.prepare("SELECT COUNT(*) FROM tasks WHERE genre_id = ? AND deleted_at IS NULL "
                                              "AND NOT IFNULL(completed, 0)"));
    ORV_TRY(st.bind(1, sql_text(task.genre_id)));
    ORV_ASSIGN(bool row, st.step());
    task.sort_order = row ? st.column_int(0) : 0;
  }
  ORV_TRY(store_insert_task_row(lib.conn, task));
  ORV_ASSIGN(auto stored, store_get_task(lib.conn, task_id, now));
  return link_reply(lib.conn, target, stored ? *stored : task, now, true);
}

Result<Reply> feeds_cmd_link_existing(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(std::string id, args_str(args, "id"));
  ORV_ASSIGN(std::string key, args_item_key(args));
  ORV_ASSIGN(std::string task_id, args_str(args, "task_id"));
  ORV_ASSIGN(LinkTarget target, feeds_link_target(lib, args, id, key, now));
  ORV_TRY(feeds_link_target_guard(lib.conn, target.feed, key));
  ORV_ASSIGN(auto task, store_get_task(lib.conn, task_id, now));
  if (!task) return core_error_value(std::string(kTaskGoneMessage));
  // A task that has a due keeps it; one without takes the item's. The reload is needed because the
  // follow flags read due_at, and the copy in hand still lacks it.
  if (!task->due_at) {
    Json update = {
        {"task_id", task_id}, {"due_at", timeutil_isoformat(target.item->due)}, {"now", timeutil_isoformat(now)}};
    ORV_TRY(store_write_task(lib, update));
    ORV_ASSIGN(task, store_get_task(lib.conn, task_id, now));
    if (!task) return core_error_value(std::string(kTaskGoneMessage));
  }
  return link_reply(lib.conn, target, *task, now, false);
}

}  // namespace orvane
