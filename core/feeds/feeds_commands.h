// The feed commands that add, change and remove imports, and the read commands and
// download marks of the imports page. Each writing command runs its own transaction.
#pragma once

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"

namespace orvane {

Result<Reply> feeds_cmd_add(Library& lib, const Json& args);
Result<Reply> feeds_cmd_update(Library& lib, const Json& args);
Result<Reply> feeds_cmd_remove(Library& lib, const Json& args);

Result<Reply> feeds_cmd_list(Library& lib, const Json& args);
Result<Reply> feeds_cmd_items(Library& lib, const Json& args);
Result<Reply> feeds_cmd_links(Library& lib, const Json& args);
Result<Reply> feeds_cmd_suggest(Library& lib, const Json& args);
Result<Reply> feeds_cmd_clear_older(Library& lib, const Json& args);
Result<Reply> feeds_cmd_fetch_failed(Library& lib, const Json& args);

}  // namespace orvane
