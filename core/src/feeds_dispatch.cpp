#include "feeds_dispatch.h"

#include "feeds_commands.h"
#include "feeds_refresh.h"

namespace orvane {

namespace {

using Handler = Result<Reply> (*)(Library&, const Json&);

struct FeedCommand {
  std::string_view name;
  Handler handler;  // each writing handler runs its own transaction
};

// The link commands (link, unlink, ignore, use the calendar's values) join this table when
// they are built; until then their names stay unknown.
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

}  // namespace

TableOutcome feeds_dispatch(Library& lib, std::string_view method, const Json& args) {
  for (const auto& c : kFeedCommands)
    if (c.name == method) return c.handler(lib, args);
  return std::nullopt;
}

}  // namespace orvane
