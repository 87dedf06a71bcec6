#include "core/feeds/feeds_reconcile.h"

#include "core/feeds/feed_limits.h"
#include "core/store/feeds_cache.h"
#include "core/store/feeds_links_follow.h"
#include "core/ical/ical_zones.h"

namespace orvane {

namespace {

Json opt_text_json(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

// Adds the keys every section entry carries, with the values of an entry that is not linked.
void add_plain_keys(Json& entry, std::string_view state) {
  entry["state"] = state;
  entry["task"] = nullptr;
  entry["link"] = nullptr;
  entry["follow"] = nullptr;
  entry["moved_due"] = nullptr;
  entry["renamed"] = false;
  entry["description_changed"] = false;
  entry["missing"] = false;
  entry["missing_since"] = nullptr;
}

void add_linked_keys(Json& entry, const LinkRow& link, const TaskRow& task) {
  entry["state"] = task.completed ? "done" : "linked";
  entry["task"] = store_task_json(task);
  entry["link"] = feeds_link_row_json(link);
  entry["follow"] = feeds_follow_json(link);
  entry["missing_since"] = opt_text_json(link.missing_since);
}

bool visible(const FeedItem& item, const FeedRow& feed, const std::optional<AwareTime>& ignored_before,
             const AwareTime& now) {
  if (item.is_event && !feed.include_events) return false;
  if (item.cancelled) return false;
  if (item.due < now) return false;
  if (ignored_before && item.due < *ignored_before) return false;
  return true;
}

}  // namespace

const TaskRow* LinkSet::live_task(const LinkRow& link) const {
  if (!link.task_id) return nullptr;
  auto it = tasks.find(*link.task_id);
  return it == tasks.end() ? nullptr : &it->second;
}

Result<LinkSet> feeds_load_links(Connection& conn, const FeedRow& feed, const ParsedCalendar* parsed,
                                 const AwareTime& now) {
  LinkSet set;
  ORV_ASSIGN(FeedCatalogue catalogue, feeds_calendar_catalogue(conn));
  set.feed_names = catalogue.names;
  ORV_ASSIGN(Statement st,
             conn.prepare("SELECT " + std::string(kLinkRowColumns) +
                          " FROM feed_links WHERE source = ? AND deleted_at IS NULL ORDER BY item_key, kind"));
  ORV_TRY(st.bind(1, sql_text(feed.source)));
  ORV_ASSIGN(std::vector<LinkRow> rows, feeds_collect_link_rows(st));
  for (LinkRow& row : rows) {
    if (row.kind == "ignore") {
      std::string key = row.item_key;
      set.ignores.insert_or_assign(std::move(key), std::move(row));
      continue;
    }
    if (row.kind != "link") continue;
    int owner = feeds_link_owner_class(row, feed.id, catalogue);
    std::string key = row.item_key;
    if (owner == 0 || owner == 1) {
      set.links.insert_or_assign(std::move(key), std::move(row));
    } else if (owner == 2) {
      if (parsed && ical_find_item(*parsed, key)) set.links.insert_or_assign(std::move(key), std::move(row));
    } else {
      set.elsewhere.insert_or_assign(std::move(key), std::move(row));
    }
  }
  ORV_ASSIGN(Statement ids, conn.prepare("SELECT DISTINCT task_id FROM feed_links WHERE source = ?1 AND kind = 'link' "
                                         "AND deleted_at IS NULL AND task_id IS NOT NULL"));
  ORV_TRY(ids.bind(1, sql_text(feed.source)));
  ORV_ASSIGN(std::vector<std::string> task_ids, feeds_collect_rows(ids));
  for (const std::string& id : task_ids) {
    ORV_ASSIGN(auto task, store_get_task(conn, id, now));
    if (task) set.tasks.emplace(id, std::move(*task));
  }
  return set;
}

bool feeds_occurrence_outside_window(const ParsedCalendar& cal, std::string_view key) {
  std::size_t slash = key.rfind('/');
  if (slash == std::string_view::npos) return false;
  if (!cal.series_uids.count(std::string(key.substr(0, slash)))) return false;
  std::string_view occurrence = key.substr(slash + 1);
  std::optional<AwareTime> at;
  if (auto days = ical_parse_date(occurrence)) {
    at = ical_local_in_zone(cal.zone, *days * kDaySeconds);
  } else if (auto dt = ical_parse_date_time(occurrence)) {
    at = dt->utc ? ical_aware(dt->wall, 0) : ical_local_in_zone(cal.zone, dt->wall);
  }
  if (!at) return false;
  return *at < cal.window_start || *at > cal.window_end;
}

Result<Json> feeds_reconcile_items(Connection& conn, const FeedRow& feed, const std::optional<std::string>& fetched_at,
                                   const ParsedCalendar* parsed, const LinkSet& set, const AwareTime& now) {
  Json out = Json::object();
  ORV_ASSIGN(out["feed"], feeds_feed_entry(conn, feed));
  Json fresh = Json::array(), linked = Json::array(), ignored = Json::array(), elsewhere = Json::array();
  std::int64_t done = 0, moved = 0, gone = 0, hidden = 0;
  auto ignored_before = timeutil_parse_iso_or_none(feed.ignored_before, now.offset_s);

  auto push_linked = [&](Json entry, const TaskRow& task) {
    if (task.completed) ++done;
    if (!entry["moved_due"].is_null()) ++moved;
    if (entry["missing"].get<bool>()) ++gone;
    linked.push_back(std::move(entry));
  };

  if (parsed) {
    for (const FeedItem& item : parsed->items) {
      Json entry = feeds_item_json(item);
      if (auto it = set.links.find(item.key); it != set.links.end()) {
        if (const TaskRow* task = set.live_task(it->second)) {
          const LinkRow& link = it->second;
          add_plain_keys(entry, "");
          add_linked_keys(entry, link, *task);
          auto applied = timeutil_parse_iso_or_none(link.applied_due, now.offset_s);
          if (applied && !link.follow_due && applied->instant != item.source_time.instant)
            entry["moved_due"] = timeutil_isoformat(item.due);
          entry["renamed"] = !link.follow_title && link.applied_title_hash &&
                             *link.applied_title_hash != text_fnv1a_hex(item.title());
          entry["description_changed"] = !link.follow_description && link.applied_description_hash &&
                                         *link.applied_description_hash !=
                                             text_fnv1a_hex(feeds_item_task_description(item));
          entry["missing"] = item.cancelled || link.missing_since.has_value();
          push_linked(std::move(entry), *task);
          continue;
        }
      }
      if (auto it = set.elsewhere.find(item.key); it != set.elsewhere.end()) {
        if (const TaskRow* task = set.live_task(it->second)) {
          add_plain_keys(entry, "elsewhere");
          entry["task"] = store_task_json(*task);
          std::string owner = it->second.feed_id.value_or("");
          auto name = set.feed_names.find(owner);
          entry["linked_by"] = Json{{"id", owner}, {"name", name == set.feed_names.end() ? "" : name->second}};
          elsewhere.push_back(std::move(entry));
          continue;
        }
      }
      bool is_ignored = set.ignores.count(item.key) > 0;
      if (!visible(item, feed, ignored_before, now)) {
        ++hidden;
        continue;
      }
      add_plain_keys(entry, is_ignored ? "ignored" : "new");
      (is_ignored ? ignored : fresh).push_back(std::move(entry));
    }
  }

  for (const auto& [key, link] : set.links) {
    if (parsed && ical_find_item(*parsed, key)) continue;
    const TaskRow* task = set.live_task(link);
    if (!task) continue;
    if (parsed && feeds_occurrence_outside_window(*parsed, key)) continue;
    Json entry = Json::object();
    std::size_t slash = key.rfind('/');
    if (parsed && slash != std::string::npos && parsed->series_uids.count(key.substr(0, slash))) {
      entry["uid"] = key.substr(0, slash);
      entry["occurrence"] = key.substr(slash + 1);
    } else {
      entry["uid"] = key;
      entry["occurrence"] = nullptr;
    }
    entry["key"] = key;
    entry["summary"] = task->title;
    entry["title"] = task->title;
    entry["course"] = nullptr;
    entry["url"] = nullptr;
    entry["description"] = "";
    entry["due"] = task->due_at ? Json(timeutil_isoformat(*task->due_at)) : Json(nullptr);
    entry["all_day"] = false;
    entry["kind"] = "assignment";
    entry["cancelled"] = false;
    add_plain_keys(entry, "");
    add_linked_keys(entry, link, *task);
    entry["missing"] = parsed ? true : link.missing_since.has_value();
    push_linked(std::move(entry), *task);
  }

  out["downloaded"] = parsed != nullptr;
  out["fetched_at"] = opt_text_json(fetched_at);
  out["calendar_name"] = parsed ? opt_text_json(parsed->name) : Json(nullptr);
  out["skipped"] = parsed ? parsed->skipped : 0;
  out["truncated"] = parsed ? parsed->truncated : false;
  Json counts = Json::object();
  counts["done"] = done;
  counts["elsewhere"] = elsewhere.size();
  counts["gone"] = gone;
  counts["hidden"] = hidden;
  counts["ignored"] = ignored.size();
  counts["linked"] = static_cast<std::int64_t>(linked.size()) - done;
  counts["moved"] = moved;
  counts["new"] = fresh.size();
  out["counts"] = std::move(counts);
  out["new"] = std::move(fresh);
  out["linked"] = std::move(linked);
  out["ignored"] = std::move(ignored);
  out["elsewhere"] = std::move(elsewhere);
  return out;
}

}  // namespace orvane
