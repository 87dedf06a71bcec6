// The safety commands that need no open library: snapshots, scrubbed copies, health and recovery.
#pragma once

#include "core/base/command_spec.h"

namespace orvane {

CommandTable safety_command_table();

}  // namespace orvane
