/*
 * Adds, changes and removes calendar imports, one transaction per command. Adding parses the given
 * calendar text first, merges duplicate imports, and then refreshes the import that already holds
 * the address, moves a matching import to the new address, or inserts a row, which may revive a
 * removed one. An error from a helper leaves the command before its commit. Clearing the undo
 * stacks and truncating the log wait until after the commit, so a command that fails does neither.
 */
#include "core/feeds/feeds_commands.h"

#include <algorithm>
#include <unordered_set>

#include "core/base/args.h"
#include "core/base/text_trim.h"
#include "core/rules/time_args.h"
#include "core/feeds/feed_limits.h"
#include "core/feeds/feeds_address.h"
#include "core/store/feeds_cache.h"
#include "core/store/library.h"
#include "core/feeds/feeds_dedupe.h"
#include "core/feeds/feed_args.h"
#include "core/feeds/feed_ids.h"
#include "core/feeds/feed_lookups.h"
#include "core/feeds/feed_parse.h"
#include "core/feeds/feeds_match.h"
#include "core/feeds/feeds_refresh.h"
#include "core/store/meta.h"
#include "core/store/schema.h"
#include "core/store/store_genres.h"
#include "core/store/store_tasks.h"
#include "core/base/text_limits.h"
#include "core/store/undo.h"

namespace orvane {

namespace {

constexpr std::size_t kFeedNameMax = 200;

std::int64_t clamp_sort_order(std::int64_t v) { return std::clamp<std::int64_t>(v, -kSortOrderLimit, kSortOrderLimit); }

// The result is dropped on purpose: callers have committed by then, and a failed truncation must
// not turn a finished command into an error.
void checkpoint_truncate(Library& lib) { (void)library_truncate_log(lib); }

// Stores the caller's calendar limit as text. A missing value, a non-integer or anything below 1
// is ignored without an error, so the stored limit stays as it was.
Status remember_max_feeds(Connection& conn, const Json& args) {
  const Json* given = json_get_present(args, "max_feeds");
  if (!given || !given->is_number_integer()) return {};
  // Unsigned values are tested as unsigned, because one above the signed 64-bit range would turn
  // negative in the signed read and be refused.
  if (given->is_number_unsigned() ? given->get<std::uint64_t>() == 0 : given->get<std::int64_t>() < 1) return {};
  std::string text = given->is_number_unsigned() ? std::to_string(given->get<std::uint64_t>())
                                                 : std::to_string(given->get<std::int64_t>());
  ORV_ASSIGN(auto stored, meta_get(conn, "feed_max"));
  if (stored == text) return {};
  return meta_set(conn, "feed_max", text);
}

// A name given by the caller wins if anything is left after trimming, then the calendar's own
// name, then the host. Only a given name can fail for its length; a fallback is cut to 200
// characters instead.
Result<std::string> new_feed_name(const Json& args, const ParsedCalendar& cal, const NormalizedUrl& address) {
  std::string name;
  if (auto given = args_opt_str(args, "name")) {
    name = std::string(text_trim_unicode(text_strip_nul(*given)));
    if (!name.empty()) ORV_TRY(limits_too_long_message(name, kFeedNameMax, "Calendar name"));
  }
  if (name.empty()) name = cal.name ? *cal.name : address.host;
  return limits_truncate_chars(name, kFeedNameMax);
}

struct AddOutcome {
  Json value;
  int updated = 0;
  int changed_links = 0;
  // Stays false when the import is held back by the limit, and the add command then sends no sync
  // events.
  bool refreshed = false;
};

Result<AddOutcome> refreshed(Library& lib, const FeedRow& feed, const std::string& text, const Json& args,
                             const AwareTime& now) {
  ORV_ASSIGN(RefreshOutcome r, feeds_sync_feed(lib, feed, text, args, now));
  return AddOutcome{std::move(r.view), r.updated, r.changed_links, true};
}

// Sets replaced as soon as an existing import is chosen to take the new address, so that the
// caller knows to truncate the log after its commit.
Result<AddOutcome> add_body(Library& lib, const Json& args, bool& replaced) {
  Connection& conn = lib.conn;
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(std::string url, args_str(args, "url"));
  ORV_ASSIGN(NormalizedUrl address, feeds_normalize_url(url));
  ORV_ASSIGN(std::string given_text, args_required_ics(args));
  const std::string text = ical_canonical_text(given_text);
  const CalendarZone zone = feeds_item_zone(args, now.offset_s);
  ORV_ASSIGN(ParsedCalendar cal, ical_parse(text, now, zone));
  // The item keys let an import be recognised by its contents when the same calendar arrives under
  // a different address.
  std::unordered_set<std::string> keys;
  for (const FeedItem& item : cal.items) keys.emplace(item.key);
  ORV_TRY(remember_max_feeds(conn, args));
  ORV_ASSIGN(std::int64_t limit, limits_feed_max(conn, &args));
  ORV_ASSIGN(int merged, feeds_merge_duplicates_secure(lib));
  (void)merged;
  // Read after the merge, so the list holds no import that was just merged away and the count
  // against the limit is right.
  ORV_ASSIGN(std::vector<FeedRow> live, feeds_list_rows(conn));

  for (const FeedRow& feed : live) {
    if (feed.url != address.url) continue;
    ORV_ASSIGN(AddOutcome out, refreshed(lib, feed, text, args, now));
    out.value["already"] = true;
    out.value["replaced"] = false;
    return out;
  }

  std::string id = feeds_feed_id_candidate(address.url, 1);
  ORV_ASSIGN(auto same_id, feeds_row_by_id(conn, id));
  std::optional<FeedRow> taken;
  // The id is derived from the address, so a live row with that id and a blank address is taken
  // over directly. If the row with that id is removed, matching by contents is skipped and the
  // insert further down revives it.
  if (same_id && !same_id->deleted && same_id->url.empty()) {
    taken = *same_id;
  } else if (!(same_id && same_id->deleted)) {
    ORV_ASSIGN(taken, feeds_match_existing_calendar(lib, live, address.host, keys, now, zone));
  }

  if (taken) {
    replaced = true;
    ORV_ASSIGN(int written, feeds_set_url_secure(conn, taken->id, address.url));
    (void)written;
    // The entry in memory was built for the previous address and must not answer for the new one.
    lib.feed_cache.entries.erase(taken->id);
    ORV_ASSIGN(FeedRow feed, feeds_get_feed(conn, taken->id));
    ORV_ASSIGN(HeldIds held, limits_held_back(conn, limit));
    AddOutcome out;
    // An import beyond the limit still gets its new address, but its calendar is only shown and
    // not synced into links and tasks.
    if (held.count(feed.id)) {
      ORV_ASSIGN(out.value, feeds_items_view(lib, feed, args, now));
    } else {
      ORV_ASSIGN(out, refreshed(lib, feed, text, args, now));
    }
    out.value["already"] = false;
    out.value["replaced"] = true;
    return out;
  }

  std::unordered_set<std::string> live_ids;
  for (const FeedRow& feed : live) live_ids.insert(feed.id);
  // Only live ids block a candidate. If the first is held by a live import with another address,
  // candidates 2, 3 and so on are tried; a removed row's id may be reused.
  for (int n = 2; live_ids.count(id); ++n) id = feeds_feed_id_candidate(address.url, n);
  // The limit applies to new rows only, since both paths for existing imports have returned by
  // now. With a limit of 5, a fifth calendar is accepted and a sixth refused.
  if (static_cast<std::int64_t>(live.size()) >= limit)
    return core_error_value("You can add up to " + std::to_string(limit) + (limit == 1 ? " calendar" : " calendars"));
  ORV_ASSIGN(std::string name, new_feed_name(args, cal, address));
  std::int64_t sort_order = 0;
  if (!live.empty()) {
    std::int64_t top = live.front().sort_order;
    for (const FeedRow& feed : live) top = std::max(top, feed.sort_order);
    // Places the import last: a top of 7 gives 8. Testing against the limit before adding keeps
    // the sum from overflowing, and several imports may share the limit value.
    sort_order = clamp_sort_order(top >= kSortOrderLimit ? kSortOrderLimit : top + 1);
  }
  const std::string clock(kNowStampSql);
  // On a conflict the removed row comes back with fresh values and no server state. Its added_at
  // is kept at least a millisecond past the deletion even if the clock has gone back: deleted at
  // 10:00:00.500 with the clock at 10:00:00.200 gives 10:00:00.501. An unreadable deletion time
  // falls back to the clock.
  ORV_TRY(
      conn.run("INSERT INTO feeds (id, name, url, source, include_events, auto_add, sort_order, added_at) "
               "VALUES (?, ?, ?, ?, 0, 0, ?, " +
                   clock +
                   ") "
                   "ON CONFLICT(id) DO UPDATE SET name = excluded.name, url = excluded.url, source = excluded.source, "
                   "auto_add = 0, sort_order = excluded.sort_order, server_state = NULL, "
                   "added_at = max(" +
                   clock +
                   ", COALESCE(strftime('%Y-%m-%dT%H:%M:%fZ', feeds.deleted_at, "
                   "'+0.001 seconds'), " +
                   clock + ")), deleted_at = NULL",
               {sql_text(id), sql_text(name), sql_text(address.url), sql_text(address.host), sql_int(sort_order)}));
  ORV_ASSIGN(FeedRow feed, feeds_get_feed(conn, id));
  ORV_ASSIGN(AddOutcome out, refreshed(lib, feed, text, args, now));
  out.value["already"] = false;
  out.value["replaced"] = false;
  return out;
}

// Writes the fields one at a time and skips those that are absent or of the wrong type. A later
// field can fail after earlier ones were written, so this must run inside the caller's
// transaction.
Status update_body(Library& lib, const Json& args, const FeedRow& feed) {
  Connection& conn = lib.conn;
  if (const Json* name = json_get_present(args, "name"); name && name->is_string()) {
    std::string trimmed(text_trim_unicode(text_strip_nul(name->get<std::string>())));
    if (trimmed.empty()) return core_error_value("Calendar name is required");
    ORV_TRY(limits_too_long_message(trimmed, kFeedNameMax, "Calendar name"));
    ORV_TRY(conn.run("UPDATE feeds SET name = ? WHERE id = ?", {sql_text(trimmed), sql_text(feed.id)}));
  }
  if (const Json* url = json_get_present(args, "url"); url && url->is_string()) {
    ORV_ASSIGN(NormalizedUrl address, feeds_normalize_url(url->get<std::string>()));
    if (address.url != feed.url) {
      // The import itself and removed rows are left out, so the address of a removed calendar can
      // be used again.
      ORV_ASSIGN(bool taken, conn.query_exists("SELECT 1 FROM feeds WHERE url = ? AND id <> ? AND deleted_at IS NULL",
                                               {sql_text(address.url), sql_text(feed.id)}));
      if (taken) return core_error_value("This calendar is already added");
      ORV_ASSIGN(int written, feeds_set_url_secure(conn, feed.id, address.url));
      (void)written;
    }
  }
  // Unlike the other fields, a present value of the wrong type is not skipped here: anything but a
  // non-empty string of at most 64 characters clears the target list. A usable id must name a live
  // list.
  if (const Json* target = json_get_member(args, "target_genre_id")) {
    SqlValue stored = SqlNull{};
    if (target->is_string()) {
      const std::string& list = target->get_ref<const std::string&>();
      if (!list.empty() && limits_at_most_64_chars(list)) {
        ORV_ASSIGN(bool live, feeds_genre_is_live(conn, list));
        if (!live) return core_error_value(std::string(kListGoneMessage));
        stored = sql_text(list);
      }
    }
    ORV_TRY(conn.run("UPDATE feeds SET target_genre_id = ? WHERE id = ?", {stored, sql_text(feed.id)}));
  }
  if (const Json* events = json_get_present(args, "include_events"); events && events->is_boolean())
    ORV_TRY(conn.run("UPDATE feeds SET include_events = ? WHERE id = ?",
                     {sql_int(events->get<bool>() ? 1 : 0), sql_text(feed.id)}));
  // An unsigned value above the signed range is skipped before the conversion, which would make it
  // negative; other integers are clamped.
  if (const Json* order = json_get_present(args, "sort_order");
      order && order->is_number_integer() &&
      (!order->is_number_unsigned() ||
       order->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
    ORV_TRY(conn.run("UPDATE feeds SET sort_order = ? WHERE id = ?",
                     {sql_int(clamp_sort_order(order->get<std::int64_t>())), sql_text(feed.id)}));
  return {};
}

}  // namespace

Result<Reply> feeds_cmd_add(Library& lib, const Json& args) {
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  bool replaced = false;
  ORV_ASSIGN(AddOutcome out, add_body(lib, args, replaced));
  Reply reply(std::move(out.value));
  reply_emit_one(reply, kEventChanged);
  if (out.refreshed)
    for (std::string_view e : feeds_sync_events(out.updated, out.changed_links)) reply_emit_one(reply, e);
  ORV_TRY(tx.commit());
  // Only after the commit, and only if the sync changed tasks or links, since older undo steps may
  // no longer fit them.
  if (out.updated != 0 || out.changed_links != 0) undo_clear_stacks(lib.undo);
  if (replaced) checkpoint_truncate(lib);
  return reply;
}

Result<Reply> feeds_cmd_update(Library& lib, const Json& args) {
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  ORV_ASSIGN(std::string id, args_str(args, "id"));
  ORV_ASSIGN(FeedRow feed, feeds_get_feed(lib.conn, id));
  ORV_TRY(update_body(lib, args, feed));
  // Read again so that the reply shows the stored values rather than the row from before the
  // update.
  ORV_ASSIGN(FeedRow again, feeds_get_feed(lib.conn, id));
  ORV_ASSIGN(Json entry, feeds_feed_entry(lib.conn, again));
  Reply reply(std::move(entry));
  reply_emit_one(reply, kEventChanged);
  ORV_TRY(tx.commit());
  if (json_get_member(args, "url")) checkpoint_truncate(lib);
  return reply;
}

// Removing an import that is already gone still succeeds with a null reply, but sends no event.
// The commit is needed even then, because dropping the cached download can write.
Result<Reply> feeds_cmd_remove(Library& lib, const Json& args) {
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  ORV_ASSIGN(std::string id, args_str(args, "id"));
  ORV_ASSIGN(int removed, with_secure_delete(lib.conn, [&] { return feeds_soft_delete(lib, id); }));
  Reply reply{Json(nullptr)};
  if (removed > 0) reply_emit_one(reply, kEventChanged);
  ORV_TRY(tx.commit());
  checkpoint_truncate(lib);
  return reply;
}

}  // namespace orvane
