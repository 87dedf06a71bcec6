// Applying a pull: marking what the server took as sent, merging pulled rows and preferences,
// storing the new cursors, and reporting what changed.
#pragma once

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"

namespace orvane {

Result<Reply> sync_apply_command(Library& lib, const Json& args);
// Drops the starter lists a first merge replaced, once it has landed.
Result<Reply> sync_discard_starter_command(Library& lib, const Json& args);

}  // namespace orvane
