// Taking a calendar item's value (due date, title or description) back into its linked task,
// for one item or for a list of them.
#pragma once

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"

namespace orvane {

Result<Reply> feeds_cmd_use_feed_value(Library& lib, const Json& args);
// Each element runs in a savepoint of its own, so an element reported as skipped changes nothing.
Result<Reply> feeds_cmd_use_feed_values(Library& lib, const Json& args);

}  // namespace orvane
