/*
 * Sets and clears the marks an item carries, as rows in feed_links. The three commands share one
 * routine and differ only in the kind and the insert flag they pass to it. That routine resolves
 * the import, runs the limit checks, writes one row and reports a change only when the write
 * touched a row.
 */
#include "core/feeds/feeds_item_marks.h"

#include <string>
#include <string_view>

#include "core/base/args.h"
#include "core/feeds/feed_limits.h"
#include "core/feeds/feed_args.h"
#include "core/feeds/feed_ids.h"
#include "core/feeds/feed_lookups.h"
#include "core/feeds/feeds_linking.h"
#include "core/store/schema.h"
#include "core/base/text_limits.h"

namespace orvane {

namespace {

// Removal stamps come from the database clock: these commands read no `now`.
Result<Reply> feeds_item_mark(Library& lib, const Json& args, std::string_view kind, bool insert) {
  ORV_ASSIGN(std::string id, args_str(args, "id"));
  ORV_ASSIGN(std::string key, args_item_key(args));
  ORV_ASSIGN(FeedRow feed, feeds_get_feed(lib.conn, id));
  ORV_TRY(limits_feed_is_held_back(lib.conn, feed.id));
  ORV_TRY(limits_too_long_message(key, kItemKeyMax, "Item key"));
  if (kind == "link") {
    // A link owned by another live import stops the unlink here, before any write; ignore marks
    // have no such check.
    ORV_TRY(feeds_link_owner_guard(lib.conn, feed, key));
  }
  // The id is built from the source, not from the import's id, so imports sharing a source address
  // the same row for one key.
  const std::string link_id = feeds_link_id(kind, feed.source, key);
  int changed = 0;
  if (insert) {
    // An ignore taken back earlier still has its row, so the conflict branch revives it and hands
    // it to this import.
    ORV_ASSIGN(
        changed,
        lib.conn.run("INSERT INTO feed_links (id, kind, source, item_key, feed_id) VALUES (?, ?, ?, ?, ?)\n"
                     "ON CONFLICT(id) DO UPDATE SET feed_id = excluded.feed_id, deleted_at = NULL",
                     {sql_text(link_id), sql_text(kind), sql_text(feed.source), sql_text(key), sql_text(feed.id)}));
  } else {
    // A mark already removed matches nothing here, so its first stamp stays and no event goes out.
    ORV_ASSIGN(changed, lib.conn.run("UPDATE feed_links SET deleted_at = " + std::string(kNowStampSql) +
                                         " WHERE id = ? AND deleted_at IS NULL",
                                     {sql_text(link_id)}));
  }
  Reply reply{Json()};
  if (changed > 0) {
    if (kind == "link") reply_emit_one(reply, kEventTasksChanged);
    reply_emit_one(reply, kEventChanged);
  }
  return reply;
}

}  // namespace

Result<Reply> feeds_cmd_unlink(Library& lib, const Json& args) { return feeds_item_mark(lib, args, "link", false); }
Result<Reply> feeds_cmd_ignore(Library& lib, const Json& args) { return feeds_item_mark(lib, args, "ignore", true); }
Result<Reply> feeds_cmd_unignore(Library& lib, const Json& args) { return feeds_item_mark(lib, args, "ignore", false); }

}  // namespace orvane
