/*
 * Registers the sync commands and adapts their JSON arguments to the sync functions that do the
 * work. The small handlers check arguments first, call one sync function and wrap its answer; the
 * outbox and the cursors leave as ready JSON text in the reply, the time helpers as a JSON string
 * or null. Applying a pull and dropping the starter lists go straight to their own command
 * functions.
 */
#include "core/sync/sync_commands.h"

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/rules/datetime_readers.h"
#include "core/feeds/feed_limits.h"
#include "core/sync/sync_apply.h"
#include "core/store/sync_cursors.h"
#include "core/sync/sync_outbox.h"

namespace orvane {

namespace {

Result<Reply> cmd_collect(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string user_id, args_str(args, "user_id"));
  ORV_ASSIGN(auto tables, sync_tables_arg(args));
  ORV_ASSIGN(std::int64_t limit, limits_feed_max(lib.conn, &args));
  ORV_ASSIGN(std::string outbox, sync_collect(lib.conn, user_id, tables, limit));
  Reply reply;
  reply.text = std::move(outbox);
  return reply;
}

Result<Reply> cmd_cursors(Library& lib, const Json&) {
  ORV_ASSIGN(CursorList cursors, sync_load_cursors(lib.conn));
  Reply reply;
  reply.text = sync_json_text(cursors);
  return reply;
}

// Hands back a reference into args, or to one shared null that outlives the call, so a missing
// member and an explicit null read alike.
const Json& member_or_null(const Json& args, std::string_view name) {
  static const Json null_value;
  const Json* v = json_get_member(args, name);
  return v ? *v : null_value;
}

Result<Reply> cmd_remote_time(Library&, const Json& args) {
  ORV_ASSIGN(auto now, sync_args_now(args));
  ORV_ASSIGN(auto text,
             sync_remote_time(member_or_null(args, "value"), json_truthy(json_get_member(args, "utc")), now));
  return Reply(text ? Json(*text) : Json());
}

Result<Reply> cmd_cursor_back(Library&, const Json& args) {
  ORV_ASSIGN(auto now, sync_args_now(args));
  ORV_ASSIGN(auto text, sync_cursor_back(member_or_null(args, "value"), now));
  return Reply(text ? Json(*text) : Json());
}

// sync.apply commits whatever transaction is open and then writes in several steps of its own, so
// it is wrapped to run in its own turns.
constexpr CommandSpec kSyncCommands[] = {
    library_command("sync.collect", cmd_collect),
    library_command("sync.cursors", cmd_cursors, CommandFrame::Read),
    library_command("sync.remote_time", cmd_remote_time, CommandFrame::Read),
    library_command("sync.cursor_back", cmd_cursor_back, CommandFrame::Read),
    in_own_turns(library_command("sync.apply", sync_apply_command)),
    library_command("sync.discard_starter", sync_discard_starter_command, CommandFrame::Transactional),
};

}  // namespace

CommandTable sync_command_table() { return kSyncCommands; }

}  // namespace orvane
