// The sync commands: collecting the outbox, applying the inbox, cursors and server times.
#pragma once

#include "core/base/command_spec.h"

namespace orvane {

CommandTable sync_command_table();

}  // namespace orvane
