/*
 * Brings local tasks into line after a pull has changed the links they follow. In one transaction
 * it merges duplicates, prunes orphaned calendar cache, then compares each link as it was before
 * the pull with its row now. A task's field is rewritten only while it still matches what the link
 * had applied before, so the user's own edits stay. When the cached calendar can't supply the new
 * text, the link's hash goes back to the old one instead.
 */
#include "core/feeds/feeds_after_pull.h"

#include "core/base/args.h"
#include "core/store/feeds_cache.h"
#include "core/feeds/feeds_dedupe.h"
#include "core/feeds/feeds_follow_changes.h"
#include "core/feeds/feed_lookups.h"
#include "core/feeds/feed_parse.h"
#include "core/feeds/feeds_link_rows.h"
#include "core/store/feeds_links_follow.h"
#include "core/ical/ical_zones.h"
#include "core/store/schema.h"
#include "core/store/store_tasks.h"

namespace orvane {

namespace {

IcalSeconds seconds_of(const AwareTime& t) {
  return date::floor<std::chrono::seconds>(t.instant).time_since_epoch().count();
}

// Counted on the wall clock, seconds dropped: 09:30:45 gives 570. Flooring to the day keeps the
// result within 0 to 1439 for times before 1970 too.
int wall_minute_of_day(const AwareTime& t) {
  const auto wall = t.wall();
  const auto since = wall - date::floor<date::days>(wall);
  return static_cast<int>(date::floor<std::chrono::minutes>(since).count());
}

// Timed dues at 00:00 or 09:00 move a minute earlier, as downloaded ones do.
bool on_minute_rule(const AwareTime& t) {
  const int m = wall_minute_of_day(t);
  return m == 0 || m == 9 * 60;
}

// With secure_delete on, SQLite overwrites deleted content with zeros, so the pruned calendar text
// doesn't linger in the file's free space.
Status with_secure_delete_prune(Connection& conn) {
  ORV_ASSIGN(Statement st, conn.prepare("PRAGMA secure_delete"));
  ORV_ASSIGN(bool row, st.step());
  const std::int64_t before = row ? st.column_int(0) : 0;
  if (before == 1) {
    ORV_TRY(feeds_prune_orphan_cache(conn));
    return {};
  }
  ORV_TRY(conn.exec("PRAGMA secure_delete = ON"));
  auto pruned = feeds_prune_orphan_cache(conn);
  auto restored = conn.exec("PRAGMA secure_delete = " + std::to_string(before));
  // Looked at only after the setting's statement has run, so a failed prune doesn't skip it. The
  // prune's error is reported ahead of that statement's.
  if (!pruned.ok()) return std::move(pruned).error();
  return restored;
}

// Compares instants, not texts: 10:00+02:00 and 08:00Z are no change. A due that is now absent
// isn't one either, so the task keeps its date.
bool due_changed(const LinkRow& now_row, const LinkRow& before, std::int32_t offset_s) {
  if (!now_row.applied_due) return false;
  auto a = timeutil_parse_iso_or_none(now_row.applied_due, offset_s);
  auto b = timeutil_parse_iso_or_none(before.applied_due, offset_s);
  if (a.has_value() != b.has_value()) return true;
  return a && a->instant != b->instant;
}

bool hash_changed(const std::optional<std::string>& now_hash, const std::optional<std::string>& before) {
  return now_hash && (!before || *before != *now_hash);
}

// `feed` is filled as soon as a live import is found, even if the zone then falls back to the
// offset; left empty, it tells the caller there is no calendar to read texts from. Failed reads
// also give the fallback rather than an error.
CalendarZone link_zone(Connection& conn, const LinkRow& link, std::int32_t offset_s, std::optional<FeedRow>& feed) {
  const CalendarZone fallback{nullptr, offset_s, {}};
  if (!link.feed_id) return fallback;
  auto row = feeds_row_by_id(conn, *link.feed_id);
  if (!row.ok() || !*row || (*row)->deleted) return fallback;
  feed = **row;
  auto state = feeds_fetch_state_get(conn, feed->id);
  if (!state.ok() || !state->zone) return fallback;
  if (auto named = ical_resolve_tzid(*state->zone)) return CalendarZone{named->tz, 0, named->name};
  return fallback;
}

struct Repair {
  // Counts tasks, not fields: a new due and a new title on one task add 1.
  int written = 0;
};

Status repair_link(Library& lib, const LinkRow& before, const AwareTime& now, Repair& out) {
  // Read again because the merge that ran earlier in the transaction may have removed the link or
  // changed it.
  ORV_ASSIGN(auto current, feeds_get_link(lib.conn, before.id));
  if (!current || current->kind != "link" || current->deleted || current->task_id != before.task_id) return {};
  const LinkRow& link = *current;
  const bool due = due_changed(link, before, now.offset_s);
  const bool title = hash_changed(link.applied_title_hash, before.applied_title_hash);
  const bool description = hash_changed(link.applied_description_hash, before.applied_description_hash);
  if (!due && !title && !description) return {};
  // Two empty task ids pass the comparison above, so this is still needed before the id is used.
  if (!link.task_id) return {};
  ORV_ASSIGN(auto task, store_get_task(lib.conn, *link.task_id, now));
  if (!task || task->completed) return {};

  std::optional<FeedRow> feed;
  const CalendarZone zone = link_zone(lib.conn, link, now.offset_s, feed);
  std::optional<AwareTime> new_due;
  if (due && link.follow_due && task->due_at) {
    auto applied_now = timeutil_parse_iso_or_none(link.applied_due, now.offset_s);
    auto applied_before = timeutil_parse_iso_or_none(before.applied_due, now.offset_s);
    if (applied_now && applied_before) {
      // The relation tells in which way the task's due matches the old calendar value, and the new
      // value is converted the same way. No match means the due was set otherwise, and it stays.
      const int kind = feeds_due_relation(*task->due_at, *applied_before);
      if (kind != kDueNoMatch) new_due = feeds_task_due_for(*applied_now, kind, zone);
    }
  }

  const bool wants_title = title && link.follow_title;
  const bool wants_description = description && link.follow_description;
  // Declared out here because `item` points into the parsed calendar, which `loaded` keeps alive
  // until the texts have been copied.
  LoadedItems loaded;
  const FeedItem* item = nullptr;
  if ((wants_title || wants_description) && feed) {
    ORV_ASSIGN(loaded, feeds_load_items(lib, feed->id, now, zone));
    if (loaded.parsed) item = ical_find_item(*loaded.parsed, link.item_key);
  }

  std::optional<std::string> new_title, new_description;
  ColumnValues link_updates;
  // Say the link went from hash A to B. If the task's title still hashes to A and the cached
  // item's to B, the title is written. If the item is missing or hashes to something else, the
  // link returns to A, so that it still describes the task. A title hashing to neither is the
  // user's, and nothing is done.
  if (wants_title && before.applied_title_hash && *before.applied_title_hash == text_fnv1a_hex(task->title)) {
    if (item && text_fnv1a_hex(item->title()) == *link.applied_title_hash) new_title = item->title();
    else link_updates.emplace_back("applied_title_hash", sql_text(*before.applied_title_hash));
  }
  if (wants_description && before.applied_description_hash &&
      *before.applied_description_hash == text_fnv1a_hex(task->description)) {
    // The hash covers the composed description, so it must be built the same way here as when it
    // was applied.
    std::string composed = item ? feeds_item_task_description(*item) : std::string();
    if (item && text_fnv1a_hex(composed) == *link.applied_description_hash) new_description = std::move(composed);
    else link_updates.emplace_back("applied_description_hash", sql_text(*before.applied_description_hash));
  }
  if (new_due || new_title || new_description) {
    ORV_TRY(feeds_write_task_changes(lib, *task, new_due, new_title, new_description, now));
    out.written += 1;
  }
  // The link goes back to what this device's task carries; not sent back to the server.
  if (!link_updates.empty()) ORV_TRY(db_update_keep_stamp(lib.conn, "feed_links", link.id, link_updates, false));
  return {};
}

}  // namespace

// Kind 0 is a whole day and falls due at 23:59 of that day in the zone. Kind 1 is an instant,
// shown in the zone: 07:00 UTC two hours ahead is 09:00 on the wall, so it becomes 08:59. Any
// other kind takes the UTC figures as wall time in the zone, so 09:00 becomes 08:59 there.
AwareTime feeds_task_due_for(const AwareTime& calendar_value, int kind, const CalendarZone& zone) {
  const IcalSeconds utc = seconds_of(calendar_value);
  if (kind == 0) return ical_local_in_zone(zone, ical_day_of(utc) * kDaySeconds + 23 * 3600 + 59 * 60);
  if (kind == 1) {
    AwareTime t = ical_utc_in_zone(zone, utc);
    return on_minute_rule(t) ? ical_utc_in_zone(zone, utc - 60) : t;
  }
  AwareTime t = ical_local_in_zone(zone, utc);
  return on_minute_rule(t) ? ical_local_in_zone(zone, utc - 60) : t;
}

Result<int> feeds_after_pull(Library& lib, const Json& args, const PreviousLinks& previous) {
  AwareTime now;
  // A `now` that isn't a string is ignored in favour of the clock; one that can't be parsed ends
  // the call before the transaction begins.
  if (const Json* m = json_get_present(args, "now"); m && m->is_string()) {
    ORV_ASSIGN(now, timeutil_parse_iso(m->get_ref<const std::string&>(), 0));
  } else {
    now = timeutil_local_now();
  }
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  // The merge comes before the repairs, which skip links it has deleted.
  ORV_ASSIGN(int merged, feeds_merge_duplicates_secure(lib));
  ORV_TRY(with_secure_delete_prune(lib.conn));
  Repair repair;
  for (const auto& [id, link] : previous) ORV_TRY(repair_link(lib, link, now, repair));  // std::map: byte order
  ORV_TRY(tx.commit());
  return merged + repair.written;
}

}  // namespace orvane
