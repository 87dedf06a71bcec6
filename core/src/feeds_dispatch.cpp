/*
 * Looks a method name up in two constant tables and runs the handler found there. Handlers of the
 * first table are called directly, while those of the second go through store_run_undoable with a
 * label for the undo step. A name in neither gives nullopt, so the caller can go on to its next
 * table.
 */
#include "feeds_dispatch.h"

#include "feeds_commands.h"
#include "feeds_item_marks.h"
#include "feeds_linking.h"
#include "feeds_refresh.h"
#include "feeds_use_values.h"
#include "store_dispatch.h"

namespace orvane {

namespace {

using Handler = Result<Reply> (*)(Library&, const Json&);

struct FeedCommand {
  std::string_view name;
  Handler handler;  // each writing handler runs its own transaction
};

constexpr FeedCommand kFeedCommands[] = {
    {"feeds.add", feeds_cmd_add},
    {"feeds.update", feeds_cmd_update},
    {"feeds.remove", feeds_cmd_remove},
    {"feeds.list", feeds_cmd_list},
    {"feeds.items", feeds_cmd_items},
    {"feeds.links", feeds_cmd_links},
    {"feeds.suggest", feeds_cmd_suggest},
    {"feeds.clear_older", feeds_cmd_clear_older},
    {"feeds.fetch_failed", feeds_cmd_fetch_failed},
    {"feeds.sync", feeds_cmd_sync},
};

struct UndoableFeedCommand {
  std::string_view name;
  Handler handler;
  std::string_view label;  // the undo step, outside an undo group
};

// A command listed here gets its undo step from the dispatcher; moved to the table above, it would
// run without that wrapper.
constexpr UndoableFeedCommand kUndoableFeedCommands[] = {
    {"feeds.link_new", feeds_cmd_link_new, "Add task"},
    {"feeds.link_existing", feeds_cmd_link_existing, "Link task"},
    {"feeds.unlink", feeds_cmd_unlink, "Unlink task"},
    {"feeds.ignore", feeds_cmd_ignore, "Ignore item"},
    {"feeds.unignore", feeds_cmd_unignore, "Unignore item"},
    {"feeds.use_feed_value", feeds_cmd_use_feed_value, "Use calendar value"},
    {"feeds.use_feed_values", feeds_cmd_use_feed_values, "Move to calendar dates"},
};

}  // namespace

// A filled outcome may hold the handler's error, and that ends the caller's search just as a
// success does.
TableOutcome feeds_dispatch(Library& lib, std::string_view method, const Json& args) {
  for (const auto& c : kFeedCommands)
    if (c.name == method) return c.handler(lib, args);
  // The handler is handed over uncalled, because store_run_undoable has to run it itself.
  for (const auto& c : kUndoableFeedCommands)
    if (c.name == method) return store_run_undoable(lib, std::string(c.label), c.handler, args);
  return std::nullopt;
}

}  // namespace orvane
