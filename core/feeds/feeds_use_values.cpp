/*
 * Copies one field of a calendar item into its linked task and records on the link what was
 * applied. Both commands go through use_feed_value, which looks up the item and its link, has
 * field_write choose the values, writes the task, then the link, and reads both back for the
 * answer. The single command returns a failure to its caller, while the list command collects
 * failures per element and carries on.
 */
#include "core/feeds/feeds_use_values.h"

#include <string>

#include "core/base/args.h"
#include "core/rules/time_args.h"
#include "core/store/feeds_cache.h"
#include "core/feeds/feeds_link_rows.h"
#include "core/feeds/feeds_linking.h"
#include "core/store/store_task_commands.h"
#include "core/store/store_tasks.h"
#include "core/feeds/feed_args.h"
#include "core/feeds/feed_lookups.h"

namespace orvane {

namespace {

// The two halves of one change: the task member to set, and the link columns that remember it.
struct FieldWrite {
  std::string task_member;
  Json task_value;
  ColumnValues link_columns;
};

// Each known field also sets its follow column to 1. An unknown name gives nullopt, which the
// caller reports as bad arguments.
std::optional<FieldWrite> field_write(std::string_view field, const FeedItem& item) {
  FieldWrite w;
  if (field == "due") {
    w.task_member = "due_at";
    w.task_value = timeutil_isoformat(item.due);
    // The task takes item.due but the link records item.source_time, so applied_due need not equal
    // the task's due_at.
    w.link_columns = {{"applied_due", sql_text(timeutil_isoformat(item.source_time))}, {"follow_due", sql_int(1)}};
  } else if (field == "title") {
    w.task_member = "title";
    w.task_value = item.title();
    w.link_columns = {{"applied_title_hash", sql_text(text_fnv1a_hex(item.title()))}, {"follow_title", sql_int(1)}};
  } else if (field == "description") {
    // Built once, so the hash on the link is taken from exactly the text the task receives.
    const std::string description = feeds_item_task_description(item);
    w.task_member = "description";
    w.task_value = description;
    w.link_columns = {{"applied_description_hash", sql_text(text_fnv1a_hex(description))},
                      {"follow_description", sql_int(1)}};
  } else {
    return std::nullopt;
  }
  return w;
}

Result<Json> use_feed_value(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(std::string id, args_str(args, "id"));
  ORV_ASSIGN(std::string key, args_item_key(args));
  ORV_ASSIGN(std::string field, args_str(args, "field"));
  ORV_ASSIGN(LinkTarget target, feeds_link_target(lib, args, id, key, now));
  ORV_ASSIGN(auto link, feeds_link_owner_guard(lib.conn, target.feed, key));
  if (!link) return core_error_value("This item isn't linked to a task");
  if (!link->task_id || link->task_id->empty()) return core_error_value(std::string(kTaskGoneMessage));
  ORV_ASSIGN(auto task, store_get_task(lib.conn, *link->task_id, now));
  if (!task) return core_error_value(std::string(kTaskGoneMessage));
  // The field name is checked only after the link and task are found, but still before anything is
  // written.
  auto write = field_write(field, *target.item);
  if (!write) return core_error_bad_arguments("unknown field '" + field + "' (due, title or description)");

  Json update = Json::object();
  update["task_id"] = task->id;
  update[write->task_member] = write->task_value;
  update["now"] = timeutil_isoformat(now);
  ORV_TRY(store_write_task(lib, update));  // a user's edit; its own events are not passed on
  // A link with no import, or with another one, is moved to the import the item was found in, in
  // the same update.
  if (!link->feed_id || *link->feed_id != target.feed.id)
    write->link_columns.emplace_back("feed_id", sql_text(target.feed.id));
  ORV_TRY(feeds_update_link_columns(lib.conn, link->id, write->link_columns));

  ORV_ASSIGN(auto after_task, store_get_task(lib.conn, task->id, now));
  ORV_ASSIGN(auto after_link, feeds_get_link(lib.conn, link->id));
  Json out = Json::object();
  out["task"] = store_task_json_opt(after_task);
  out["link"] = after_link ? feeds_link_row_json(*after_link) : Json();
  return out;
}

}  // namespace

Result<Reply> feeds_cmd_use_feed_value(Library& lib, const Json& args) {
  ORV_ASSIGN(Json out, use_feed_value(lib, args));
  Reply reply(std::move(out));
  reply_emit(reply, {kEventTasksChanged, kEventChanged});
  return reply;
}

// One field, "due" by default, applies to the whole list. With three moves of which the second
// isn't linked, the reply still succeeds, with two entries in `moved` and one in `skipped`.
Result<Reply> feeds_cmd_use_feed_values(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  const std::string field = args_opt_str(args, "field").value_or("due");
  const Json* moves = json_get_present(args, "moves");
  if (!moves || !moves->is_array()) return core_error_bad_arguments("missing list argument 'moves'");
  const Json* tz = json_get_member(args, "tz");

  Json moved = Json::array();
  Json skipped = Json::array();
  for (const Json& element : *moves) {
    // A malformed element or member reads as an empty string, so it doesn't end the whole list.
    auto member = [&](std::string_view name) {
      const Json* m = element.is_object() ? json_get_member(element, name) : nullptr;
      return m && m->is_string() ? m->get<std::string>() : std::string();
    };
    const std::string id = member("id");
    const std::string key = member("key");
    Json one = {{"id", id}, {"key", key}, {"field", field}, {"now", timeutil_isoformat(now)}};
    if (tz) one["tz"] = *tz;

    // Failing to open or release a savepoint ends the command, unlike a failure of the element
    // itself.
    ORV_ASSIGN(Savepoint sp, Savepoint::begin(lib.conn, "use_feed_value"));
    auto result = use_feed_value(lib, one);
    if (result.ok()) ORV_TRY(sp.release());
    if (!result.ok()) {
      skipped.push_back({{"id", id}, {"key", key}, {"error", result.error().display()}});
      continue;  // the savepoint's destructor rolls the element back
    }
    const Json* task = json_get_member(*result, "task");
    moved.push_back({{"id", id}, {"key", key}, {"task", task ? *task : Json()}});
  }
  const bool any = !moved.empty();
  Json out = Json::object();
  out["moved"] = std::move(moved);
  out["skipped"] = std::move(skipped);
  Reply reply(std::move(out));
  // An empty list, or one skipped throughout, changed no task and so emits no events.
  if (any) reply_emit(reply, {kEventTasksChanged, kEventChanged});
  return reply;
}

}  // namespace orvane
