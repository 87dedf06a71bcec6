/*
 * Sorts the items of one import's calendar into new, linked, ignored and linked-elsewhere entries
 * and renders the result as a Json value or as compact text. feeds_load_links comes first: it
 * gathers the link rows of the import's source, and the tasks they name, into a LinkSet. Both
 * render functions then hand that set to sort_items, so the two forms agree on sections and
 * counts. The sorted entries hold pointers into the ParsedCalendar and the LinkSet, so both must
 * outlive them. A null calendar stands for "nothing downloaded"; then only the import's own links
 * with a live task are reported.
 */
#include "core/feeds/feeds_reconcile.h"

#include "core/feeds/feed_limits.h"
#include "core/store/feeds_cache.h"
#include "core/store/feeds_links_follow.h"
#include "core/base/json_text_writer.h"
#include "core/ical/feed_item_write.h"
#include "core/ical/ical_zones.h"

namespace orvane {

namespace {

Json opt_text_json(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

// Adds the keys every section entry carries, with the values of an entry that is not linked.
void add_plain_keys(Json& entry, std::string_view state) {
  // These defaults have to be laid down before add_linked_keys runs, since that function
  // overwrites state, task, link, follow and missing_since; the other way round would wipe the
  // linked values.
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

// Decides whether an item without a live link is listed; sort_items counts a false as hidden. Both
// time tests are strict, so an item due exactly now, or exactly at ignored_before, stays visible.
bool visible(const FeedItem& item, const FeedRow& feed, const std::optional<AwareTime>& ignored_before,
             const AwareTime& now) {
  if (item.is_event && !feed.include_events) return false;
  if (item.cancelled) return false;
  if (item.due < now) return false;
  if (ignored_before && item.due < *ignored_before) return false;
  return true;
}

}  // namespace

// Null covers both a link with no task id and one whose task was not loaded, so callers treat the
// two alike. The pointer leads into the tasks map and is good only while the set lives.
const TaskRow* LinkSet::live_task(const LinkRow& link) const {
  if (!link.task_id) return nullptr;
  auto it = tasks.find(*link.task_id);
  return it == tasks.end() ? nullptr : &it->second;
}

// Works in two passes: the source's undeleted rows are split into ignores, links and elsewhere,
// then the tasks are fetched. Rows are chosen by source, not by import, so links made by other
// imports of the same source are seen too. parsed may be null and matters only for links of owner
// class 2.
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
      // If two rows share a key, the one read last wins. The key is a string of its own, so moving
      // the row cannot empty it.
      set.ignores.insert_or_assign(std::move(key), std::move(row));
      continue;
    }
    if (row.kind != "link") continue;
    int owner = feeds_link_owner_class(row, feed.id, catalogue);
    std::string key = row.item_key;
    if (owner == 0 || owner == 1) {
      set.links.insert_or_assign(std::move(key), std::move(row));
    } else if (owner == 2) {
      // A class 2 link counts as this import's own only when the calendar at hand holds its item.
      // Without a calendar or a match it is dropped, and ends up in neither links nor elsewhere.
      if (parsed && ical_find_item(*parsed, key)) set.links.insert_or_assign(std::move(key), std::move(row));
    } else {
      set.elsewhere.insert_or_assign(std::move(key), std::move(row));
    }
  }
  // Covers the link rows of every owner class, since entries linked elsewhere need their task as
  // well. DISTINCT keeps a task named by several links from being fetched more than once.
  ORV_ASSIGN(Statement ids, conn.prepare("SELECT DISTINCT task_id FROM feed_links WHERE source = ?1 AND kind = 'link' "
                                         "AND deleted_at IS NULL AND task_id IS NOT NULL"));
  ORV_TRY(ids.bind(1, sql_text(feed.source)));
  ORV_ASSIGN(std::vector<std::string> task_ids, feeds_collect_rows(ids));
  for (const std::string& id : task_ids) {
    ORV_ASSIGN(auto task, store_get_task(conn, id, now));
    // A task the store does not return is left out of the map, which is what makes live_task
    // answer null for its links.
    if (task) set.tasks.emplace(id, std::move(*task));
  }
  return set;
}

// True only if the part before the last slash is a known series and the part after it reads as a
// time outside the window. Splitting at the last slash lets a uid contain slashes itself:
// "a/b/20250301" gives the uid "a/b" and the occurrence "20250301". Whatever cannot be read gives
// false, so sort_items goes on to report the link as missing.
bool feeds_occurrence_outside_window(const ParsedCalendar& cal, std::string_view key) {
  std::size_t slash = key.rfind('/');
  if (slash == std::string_view::npos) return false;
  if (!cal.series_uids.count(std::string(key.substr(0, slash)))) return false;
  std::string_view occurrence = key.substr(slash + 1);
  std::optional<AwareTime> at;
  if (auto days = ical_parse_date(occurrence)) {
    // A bare date becomes midnight wall time in the calendar's own zone, not in UTC.
    at = ical_local_in_zone(cal.zone, *days * kDaySeconds);
  } else if (auto dt = ical_parse_date_time(occurrence)) {
    at = dt->utc ? ical_aware(dt->wall, 0) : ical_local_in_zone(cal.zone, dt->wall);
  }
  if (!at) return false;
  // Both ends belong to the window: an occurrence exactly at window_start or window_end is not
  // outside.
  return *at < cal.window_start || *at > cal.window_end;
}

namespace {

// One section entry as the rules sorted it; the writers below turn it into the answer's forms.
struct Entry {
  const FeedItem* item = nullptr;  // none: a linked item no longer in the calendar
  // Set only when item is null; it points at the key inside LinkSet::links. Otherwise the key is
  // read from the item.
  const std::string* key = nullptr;
  // Set only for the linked section. An entry with a task but no link is one linked elsewhere, and
  // the writers tell the two apart by this.
  const LinkRow* link = nullptr;
  const TaskRow* task = nullptr;
  bool moved_due = false;  // on a linked item: its current due differs from the one applied
  bool renamed = false;
  bool description_changed = false;
  bool missing = false;
  std::string owner_id, owner_name;  // of the import that links an item elsewhere
};

struct Sorted {
  std::vector<Entry> fresh, linked, ignored, elsewhere;
  // done, moved and gone count linked entries and can overlap: a completed task whose item has
  // vanished adds to both done and gone. Items counted in hidden have no entry in any section.
  std::int64_t done = 0, moved = 0, gone = 0, hidden = 0;
};

// The first pass tries each calendar item against the import's own links, then links elsewhere,
// then visibility, then the ignore marks, and the first match wins. A live link therefore outranks
// an ignore mark on the same key. The second pass adds links whose item the calendar does not
// hold.
Sorted sort_items(const FeedRow& feed, const ParsedCalendar* parsed, const LinkSet& set, const AwareTime& now) {
  Sorted out;
  auto ignored_before = timeutil_parse_iso_or_none(feed.ignored_before, now.offset_s);
  // Dereferences entry.task unchecked, so the task must be set before an entry is passed in.
  auto push_linked = [&](Entry entry) {
    if (entry.task->completed) ++out.done;
    if (entry.moved_due) ++out.moved;
    if (entry.missing) ++out.gone;
    out.linked.push_back(std::move(entry));
  };

  if (parsed) {
    for (const FeedItem& item : parsed->items) {
      Entry entry;
      entry.item = &item;
      if (auto it = set.links.find(item.key); it != set.links.end()) {
        // When the task is gone the item falls through to the tests below, and can show up as new
        // again.
        if (const TaskRow* task = set.live_task(it->second)) {
          const LinkRow& link = it->second;
          entry.link = &link;
          entry.task = task;
          auto applied = timeutil_parse_iso_or_none(link.applied_due, now.offset_s);
          // Instants are compared, so a change of offset alone is no move: 10:00+02:00 and 08:00Z
          // are equal. A link that follows the due date, or has no readable applied_due, is not
          // flagged. The test uses source_time, while the writers print due.
          entry.moved_due = applied && !link.follow_due && applied->instant != item.source_time.instant;
          entry.renamed = !link.follow_title && link.applied_title_hash &&
                          *link.applied_title_hash != text_fnv1a_hex(item.title());
          // The hash is taken over what feeds_item_task_description returns, not over the item's
          // raw description. Without a stored hash there is nothing to compare and the flag stays
          // false.
          entry.description_changed = !link.follow_description && link.applied_description_hash &&
                                      *link.applied_description_hash !=
                                          text_fnv1a_hex(feeds_item_task_description(item));
          // A cancelled item is still in the calendar but is reported as missing all the same.
          entry.missing = item.cancelled || link.missing_since.has_value();
          push_linked(std::move(entry));
          continue;
        }
      }
      if (auto it = set.elsewhere.find(item.key); it != set.elsewhere.end()) {
        if (const TaskRow* task = set.live_task(it->second)) {
          entry.task = task;
          // A link without an import, or whose import is not in feed_names, leaves the id or name
          // empty, so linked_by still carries both as text.
          entry.owner_id = it->second.feed_id.value_or("");
          auto name = set.feed_names.find(entry.owner_id);
          if (name != set.feed_names.end()) entry.owner_name = name->second;
          out.elsewhere.push_back(std::move(entry));
          continue;
        }
      }
      // Tested before the ignore marks, so an ignored item that is already past due adds to
      // hidden, not to ignored.
      if (!visible(item, feed, ignored_before, now)) {
        ++out.hidden;
        continue;
      }
      (set.ignores.count(item.key) > 0 ? out.ignored : out.fresh).push_back(std::move(entry));
    }
  }

  // Without a calendar, every link with a live task is handled here. These entries follow the
  // calendar's linked items, in byte order of their keys.
  for (const auto& [key, link] : set.links) {
    if (parsed && ical_find_item(*parsed, key)) continue;
    const TaskRow* task = set.live_task(link);
    if (!task) continue;
    // Such an occurrence is absent because the series was not expanded that far, so its absence
    // says nothing and the link is left out rather than called missing.
    if (parsed && feeds_occurrence_outside_window(*parsed, key)) continue;
    Entry entry;
    entry.key = &key;
    entry.link = &link;
    entry.task = task;
    // With a calendar, absence alone makes the item missing, even before missing_since is stored.
    // Without one, only the stored mark can tell.
    entry.missing = parsed ? true : link.missing_since.has_value();
    push_linked(std::move(entry));
  }
  return out;
}

// ---- the whole answer, as a value ----------------------------------------------------------

void add_linked_keys(Json& entry, const LinkRow& link, const TaskRow& task) {
  // Replaces the state given for the section, because linked entries take theirs from the task.
  entry["state"] = task.completed ? "done" : "linked";
  entry["task"] = store_task_json(task);
  entry["link"] = feeds_link_row_json(link);
  entry["follow"] = feeds_follow_json(link);
  entry["missing_since"] = opt_text_json(link.missing_since);
}

// A linked item whose calendar entry is gone, drawn from its task.
Json gone_item_json(const Entry& e, const ParsedCalendar* parsed) {
  const std::string& key = *e.key;
  Json entry = Json::object();
  std::size_t slash = key.rfind('/');
  // The key is split only when the calendar knows the front part as a series; otherwise the slash
  // may belong to a plain uid, and the whole key is kept as the uid.
  if (parsed && slash != std::string::npos && parsed->series_uids.count(key.substr(0, slash))) {
    entry["uid"] = key.substr(0, slash);
    entry["occurrence"] = key.substr(slash + 1);
  } else {
    entry["uid"] = key;
    entry["occurrence"] = nullptr;
  }
  entry["key"] = key;
  entry["summary"] = e.task->title;
  entry["title"] = e.task->title;
  // Neither the link row nor the parsed calendar can supply these details any more, so fixed
  // values stand in for them.
  entry["course"] = nullptr;
  entry["url"] = nullptr;
  entry["description"] = "";
  entry["due"] = e.task->due_at ? Json(timeutil_isoformat(*e.task->due_at)) : Json(nullptr);
  entry["all_day"] = false;
  entry["kind"] = "assignment";
  entry["cancelled"] = false;
  return entry;
}

// Starts from the item, or from the task when the item is gone, lays the defaults over it and then
// fills in what the link or the other import adds.
Json entry_json(const Entry& e, std::string_view state, const ParsedCalendar* parsed) {
  Json entry = e.item ? feeds_item_json(*e.item) : gone_item_json(e, parsed);
  add_plain_keys(entry, state);
  if (e.link) {
    add_linked_keys(entry, *e.link, *e.task);
    // moved_due is set only in the pass over calendar items, so e.item cannot be null here.
    if (e.moved_due) entry["moved_due"] = timeutil_isoformat(e.item->due);
    entry["renamed"] = e.renamed;
    entry["description_changed"] = e.description_changed;
    entry["missing"] = e.missing;
  } else if (e.task) {
    entry["task"] = store_task_json(*e.task);
    entry["linked_by"] = Json{{"id", e.owner_id}, {"name", e.owner_name}};
  }
  return entry;
}

// ---- the brief answer, written straight to text ----------------------------------------------

// Only the members a row of the page reads, less those that are null or false; keys in byte
// order, as the whole answer holds them.
void write_brief_entry(JsonTextWriter& w, const Entry& e, std::string_view state) {
  // Members are written in the order they must appear, so a new one has to be slotted in at its
  // sorted place. If item is null, key and task must be set, as they are in the second pass of
  // sort_items.
  const FeedItem* item = e.item;
  w.begin_object();
  if (item && item->course()) {
    w.key("course");
    w.value(*item->course());
  }
  if (e.description_changed) {
    w.key("description_changed");
    w.value(true);
  }
  if (item) {
    w.key("due");
    feeds_write_time(w, item->due);
  } else if (e.task->due_at) {
    // An item that is gone has no calendar time, so the task's due time is used; if the task has
    // none, the member is left out.
    w.key("due");
    feeds_write_time(w, *e.task->due_at);
  }
  w.key("key");
  w.value(item ? item->key : std::string_view(*e.key));
  w.key("kind");
  w.value(item && item->is_event ? "event" : "assignment");
  if (!e.link && e.task) {
    w.key("linked_by");
    w.begin_object();
    w.key("id");
    w.value(std::string_view(e.owner_id));
    w.key("name");
    w.value(std::string_view(e.owner_name));
    w.end_object();
  }
  if (e.missing) {
    w.key("missing");
    w.value(true);
  }
  if (e.moved_due) {
    w.key("moved_due");
    feeds_write_time(w, item->due);
  }
  if (e.renamed) {
    w.key("renamed");
    w.value(true);
  }
  const std::string_view title = item ? item->title() : std::string_view(e.task->title);
  // Has to come before the test below, since it decides the state that is written for a linked
  // entry.
  if (e.link) state = e.task->completed ? "done" : "linked";
  if (!state.empty()) {
    w.key("state");
    w.value(state);
  }
  w.key("summary");
  w.value(item ? item->summary() : title);
  if (e.task) {
    const TaskRow& t = *e.task;
    w.key("task");
    w.begin_object();
    if (t.completed) {
      w.key("completed");
      w.value(true);
    }
    if (t.due_at) {
      w.key("due_at");
      feeds_write_time(w, *t.due_at);
    }
    w.key("id");
    w.value(std::string_view(t.id));
    w.key("title");
    w.value(std::string_view(t.title));
    w.end_object();
  }
  w.key("title");
  w.value(title);
  w.end_object();
}

void write_brief_section(JsonTextWriter& w, std::string_view key, const std::vector<Entry>& entries,
                         std::string_view state) {
  w.key(key);
  w.begin_array();
  for (const Entry& e : entries) write_brief_entry(w, e, state);
  w.end_array();
}

}  // namespace

Result<Json> feeds_reconcile_items(Connection& conn, const FeedRow& feed, const std::optional<std::string>& fetched_at,
                                   const ParsedCalendar* parsed, const LinkSet& set, const AwareTime& now) {
  Json out = Json::object();
  ORV_ASSIGN(out["feed"], feeds_feed_entry(conn, feed));
  const Sorted sorted = sort_items(feed, parsed, set, now);
  auto section = [&](const std::vector<Entry>& entries, std::string_view state) {
    Json list = Json::array();
    for (const Entry& e : entries) list.push_back(entry_json(e, state, parsed));
    return list;
  };
  out["downloaded"] = parsed != nullptr;
  out["fetched_at"] = opt_text_json(fetched_at);
  out["calendar_name"] = parsed ? opt_text_json(parsed->name) : Json(nullptr);
  out["skipped"] = parsed ? parsed->skipped : 0;
  out["truncated"] = parsed ? parsed->truncated : false;
  Json counts = Json::object();
  counts["done"] = sorted.done;
  counts["elsewhere"] = sorted.elsewhere.size();
  counts["gone"] = sorted.gone;
  counts["hidden"] = sorted.hidden;
  counts["ignored"] = sorted.ignored.size();
  // Completed entries are taken out of this count but stay in the array: five linked entries with
  // two completed give linked 3 and done 2. The cast makes the subtraction signed.
  counts["linked"] = static_cast<std::int64_t>(sorted.linked.size()) - sorted.done;
  counts["moved"] = sorted.moved;
  counts["new"] = sorted.fresh.size();
  out["counts"] = std::move(counts);
  out["new"] = section(sorted.fresh, "new");
  out["linked"] = section(sorted.linked, "");
  out["ignored"] = section(sorted.ignored, "ignored");
  out["elsewhere"] = section(sorted.elsewhere, "elsewhere");
  return out;
}

Result<std::string> feeds_reconcile_brief_text(Connection& conn, const FeedRow& feed,
                                               const std::optional<std::string>& fetched_at,
                                               const ParsedCalendar* parsed, const LinkSet& set,
                                               const AwareTime& now) {
  ORV_ASSIGN(Json feed_entry, feeds_feed_entry(conn, feed));
  const Sorted sorted = sort_items(feed, parsed, set, now);
  JsonTextWriter w;
  // A starting estimate for the buffer: 100 entries ask for 4096 + 160 * 100 = 20096.
  w.reserve(4096 + 160 * (sorted.fresh.size() + sorted.linked.size() + sorted.ignored.size() +
                          sorted.elsewhere.size()));
  w.begin_object();
  w.key("calendar_name");
  if (parsed) feeds_write_opt_text(w, parsed->name);
  else w.null();
  w.key("counts");
  w.begin_object();
  const auto count = [&](std::string_view key, std::int64_t n) {
    w.key(key);
    w.value(n);
  };
  const auto size = [](const std::vector<Entry>& v) { return static_cast<std::int64_t>(v.size()); };
  count("done", sorted.done);
  count("elsewhere", size(sorted.elsewhere));
  count("gone", sorted.gone);
  count("hidden", sorted.hidden);
  count("ignored", size(sorted.ignored));
  count("linked", size(sorted.linked) - sorted.done);
  count("moved", sorted.moved);
  count("new", size(sorted.fresh));
  w.end_object();
  w.key("downloaded");
  w.value(parsed != nullptr);
  // The sections are spread among the other members to keep the keys in byte order, unlike in
  // feeds_reconcile_items, where they are assigned in a row.
  write_brief_section(w, "elsewhere", sorted.elsewhere, "elsewhere");
  w.key("feed");
  // The import's entry is turned into JSON text first and then placed as a finished value.
  w.written_value(json_write(feed_entry));
  w.key("fetched_at");
  feeds_write_opt_text(w, fetched_at);
  write_brief_section(w, "ignored", sorted.ignored, "ignored");
  write_brief_section(w, "linked", sorted.linked, "");
  write_brief_section(w, "new", sorted.fresh, "new");
  w.key("skipped");
  w.value(static_cast<std::int64_t>(parsed ? parsed->skipped : 0));
  w.key("truncated");
  w.value(parsed ? parsed->truncated : false);
  w.end_object();
  return std::move(w.text());
}

}  // namespace orvane
