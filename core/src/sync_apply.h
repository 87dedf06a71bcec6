// Applying a pull: marking what the server took as sent, merging pulled rows and preferences,
// storing the new cursors, and reporting what changed.
#pragma once

#include "json_io.h"
#include "library.h"
#include "reply.h"
#include "result.h"

namespace orvane {

Result<Reply> sync_apply_command(Library& lib, const Json& args);

}  // namespace orvane
