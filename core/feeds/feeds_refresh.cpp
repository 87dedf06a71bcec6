/*
 * Brings an import up to date from calendar text and builds the views of its items. feeds_cmd_sync
 * opens a transaction, picks the text and passes it to feeds_sync_feed, which parses it, stores it
 * with the new fetch state, applies changes to linked tasks and returns the sorted view. The two
 * counts in the outcome then decide which events are sent and whether the undo history is cleared.
 * The plain views skip all of that: they load the cached items and links and differ only in the
 * form they return.
 */
#include "core/feeds/feeds_refresh.h"

#include "core/base/args.h"
#include "core/rules/time_args.h"
#include "core/feeds/feed_limits.h"
#include "core/store/feeds_cache.h"
#include "core/feeds/feeds_follow_changes.h"
#include "core/feeds/feed_args.h"
#include "core/feeds/feed_lookups.h"
#include "core/feeds/feed_parse.h"
#include "core/feeds/feeds_reconcile.h"
#include "core/store/meta.h"
#include "core/base/text_limits.h"
#include "core/store/undo.h"

namespace orvane {

namespace {

// Only a JSON boolean true counts; the text "true" or the number 1 reads as false.
bool not_modified_given(const Json& args) {
  const Json* m = json_get_present(args, "not_modified");
  return m && m->is_boolean() && m->get<bool>();
}

// A validator given as text is kept (cut to 500 characters); without one it stays only for
// an unchanged download.
std::optional<std::string> next_validator(const Json& args, std::string_view key, const std::optional<std::string>& old,
                                          bool not_modified) {
  if (auto given = args_opt_str(args, key)) return limits_truncate_chars(*given, 500);
  // After a changed download the old validator describes text that has been replaced, so it is
  // dropped.
  return not_modified ? old : std::nullopt;
}

}  // namespace

// Updated tasks are tested first because their event list includes the one for links. With updated
// 0 and changed_links 3, only the import and undo events are sent.
std::vector<std::string_view> feeds_sync_events(int updated, int changed_links) {
  if (updated != 0) return {kEventTasksChanged, kEventChanged, kEventUndoChanged};
  if (changed_links != 0) return {kEventChanged, kEventUndoChanged};
  return {};
}

// Writes in several steps and returns at the first error without undoing the earlier ones, so it
// needs the caller's transaction around it.
Result<RefreshOutcome> feeds_sync_feed(Library& lib, const FeedRow& feed, const std::string& text, const Json& args,
                                       const AwareTime& now) {
  Connection& conn = lib.conn;
  ORV_TRY(limits_feed_is_held_back(conn, feed.id));
  CalendarZone zone = feeds_item_zone(args, now.offset_s);
  ORV_ASSIGN(FetchState stored, feeds_fetch_state_get(conn, feed.id));
  const std::string hash = text_fnv1a_hex(text);
  // The parser gets a copy of the fetch state carrying the new text's hash, while stored keeps the
  // old hash for the comparison below.
  FetchState probe = stored;
  probe.ics_hash = hash;
  ORV_ASSIGN(ParsedPtr parsed, feeds_parse_cached(lib, feed.id, probe, text, now, zone));

  const std::string text_key = "feed_ics:" + feed.id;
  // An equal hash is not enough to skip the write: the text must also be present in meta as text,
  // with no copy left in the fetch state.
  ORV_ASSIGN(bool stored_is_text,
             conn.query_exists("SELECT 1 FROM meta WHERE key = ? AND typeof(value) = 'text'", {sql_text(text_key)}));
  // Calendar texts carry private details: what they replace is overwritten in the file.
  if (!(stored.ics_hash == hash && !stored.ics && stored_is_text))
    ORV_TRY(with_secure_delete(conn, [&] { return meta_set(conn, text_key, text); }));

  const bool not_modified = not_modified_given(args);
  FetchState next = stored;
  // The text now lives in meta, so the copy in the fetch state is dropped. Where there was one,
  // the put below also runs under secure delete.
  next.ics.reset();
  next.fetched_at = timeutil_isoformat(now);
  next.ics_hash = hash;
  // Without a time zone in hand, the zone stored earlier is kept.
  if (zone.tz) next.zone = std::string(zone.name);
  next.etag = next_validator(args, "etag", stored.etag, not_modified);
  next.last_modified = next_validator(args, "last_modified", stored.last_modified, not_modified);
  next.error.reset();
  next.error_at.reset();
  if (stored.ics) {
    ORV_TRY(with_secure_delete(conn, [&] { return feeds_fetch_state_put(conn, feed.id, next); }));
  } else {
    ORV_TRY(feeds_fetch_state_put(conn, feed.id, next));
  }

  ORV_ASSIGN(LinkSet set, feeds_load_links(conn, feed, parsed.get(), now));
  ORV_ASSIGN(LinkedChanges changes, feeds_apply_linked_changes(lib, feed.id, *parsed, set, now));
  const bool changed = changes.updated != 0 || changes.changed_links != 0;
  ORV_ASSIGN(FeedRow again, feeds_get_feed(conn, feed.id));
  if (changed) {
    // The set loaded before the changes holds the old links and tasks, and a view made from it
    // would still show what was just applied as pending.
    ORV_ASSIGN(set, feeds_load_links(conn, again, parsed.get(), now));
  }
  RefreshOutcome out;
  ORV_ASSIGN(out.view, feeds_reconcile_items(conn, again, next.fetched_at, parsed.get(), set, now));
  out.view["updated"] = changes.updated;
  out.view["moved"] = std::move(changes.moved);
  out.updated = changes.updated;
  out.changed_links = changes.changed_links;
  return out;
}

namespace {

// What a view of the import is made from: its cached items and their links.
struct ViewInput {
  LoadedItems loaded;
  LinkSet set;
};

// The items have to be loaded before the links, because feeds_load_links checks some links against
// the parsed calendar.
Result<ViewInput> load_view(Library& lib, const FeedRow& feed, const Json& args, const AwareTime& now) {
  CalendarZone zone = feeds_item_zone(args, now.offset_s);
  ViewInput in;
  ORV_ASSIGN(in.loaded, feeds_load_items(lib, feed.id, now, zone));
  ORV_ASSIGN(in.set, feeds_load_links(lib.conn, feed, in.loaded.parsed.get(), now));
  return in;
}

}  // namespace

Result<Json> feeds_items_view(Library& lib, const FeedRow& feed, const Json& args, const AwareTime& now) {
  ORV_ASSIGN(ViewInput in, load_view(lib, feed, args, now));
  return feeds_reconcile_items(lib.conn, feed, in.loaded.state.fetched_at, in.loaded.parsed.get(), in.set, now);
}

Result<std::string> feeds_items_brief_text(Library& lib, const FeedRow& feed, const Json& args, const AwareTime& now) {
  ORV_ASSIGN(ViewInput in, load_view(lib, feed, args, now));
  return feeds_reconcile_brief_text(lib.conn, feed, in.loaded.state.fetched_at, in.loaded.parsed.get(), in.set,
                                    now);
}

Result<Reply> feeds_cmd_sync(Library& lib, const Json& args) {
  // Each early return below leaves before the commit, so a refresh that fails halfway is not
  // committed.
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(std::string id, args_str(args, "id"));
  ORV_ASSIGN(FeedRow feed, feeds_get_feed(lib.conn, id));
  ORV_ASSIGN(auto given, args_ics(args));
  std::string text;
  // Text that is given wins even if not_modified is set as well; the cached copy is used only when
  // there is none.
  if (given) {
    text = ical_canonical_text(*given);
  } else if (not_modified_given(args)) {
    ORV_ASSIGN(FetchState state, feeds_fetch_state_get(lib.conn, id));
    ORV_ASSIGN(auto cached, feeds_cached_ics_get(lib.conn, id, state));
    // An unchanged download makes sense only if an earlier one was kept, so without a cached text
    // the caller gets an error.
    if (!cached) return core_error_value(std::string(kSyncFirstMessage));
    text = std::move(*cached);
  } else {
    return core_error_bad_arguments("missing string argument 'ics'");
  }
  ORV_ASSIGN(RefreshOutcome outcome, feeds_sync_feed(lib, feed, text, args, now));
  Reply reply(std::move(outcome.view));
  // The events travel with the reply, so a commit that fails below returns its error and none of
  // them go out.
  for (std::string_view e : feeds_sync_events(outcome.updated, outcome.changed_links)) reply_emit_one(reply, e);
  ORV_TRY(tx.commit());
  // Cleared only once the changes are in: a failed refresh keeps the history too.
  if (outcome.updated != 0 || outcome.changed_links != 0) undo_clear_stacks(lib.undo);
  return reply;
}

}  // namespace orvane
