/*
 * Binds the "feeds." command names to the handlers that answer them and hands the whole list to
 * the code that dispatches commands. Two listings carry the Read frame, while "feeds.items" does
 * not and gets the default one. Linking, ignoring and taking calendar values are registered as
 * undoable, each with a short label for the step.
 */
#include "core/feeds/feeds_command_table.h"

#include "core/feeds/feeds_commands.h"
#include "core/feeds/feeds_item_marks.h"
#include "core/feeds/feeds_linking.h"
#include "core/feeds/feeds_refresh.h"
#include "core/feeds/feeds_use_values.h"

namespace orvane {

namespace {

// Each writing command of the first group runs its own transaction.
constexpr CommandSpec kFeedCommands[] = {
    library_command("feeds.add", feeds_cmd_add),
    library_command("feeds.update", feeds_cmd_update),
    library_command("feeds.remove", feeds_cmd_remove),
    library_command("feeds.list", feeds_cmd_list, CommandFrame::Read),
    library_command("feeds.items", feeds_cmd_items),
    library_command("feeds.links", feeds_cmd_links, CommandFrame::Read),
    library_command("feeds.suggest", feeds_cmd_suggest),
    library_command("feeds.clear_older", feeds_cmd_clear_older),
    library_command("feeds.fetch_failed", feeds_cmd_fetch_failed),
    library_command("feeds.sync", feeds_cmd_sync),
    undoable_command("feeds.link_new", feeds_cmd_link_new, "Add task"),
    undoable_command("feeds.link_existing", feeds_cmd_link_existing, "Link task"),
    undoable_command("feeds.unlink", feeds_cmd_unlink, "Unlink task"),
    undoable_command("feeds.ignore", feeds_cmd_ignore, "Ignore item"),
    undoable_command("feeds.unignore", feeds_cmd_unignore, "Unignore item"),
    undoable_command("feeds.use_feed_value", feeds_cmd_use_feed_value, "Use calendar value"),
    undoable_command("feeds.use_feed_values", feeds_cmd_use_feed_values, "Move to calendar dates"),
};

}  // namespace

// The array has static storage, so a table that merely refers to it stays valid for the whole run.
CommandTable feeds_command_table() { return kFeedCommands; }

}  // namespace orvane
