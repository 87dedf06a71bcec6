// The sync commands: collecting the outbox, applying the inbox, cursors and server times.
#pragma once

#include <string_view>

#include "json_io.h"
#include "library.h"
#include "reply.h"

namespace orvane {

TableOutcome sync_dispatch(Library& lib, std::string_view method, const Json& args);

}  // namespace orvane
