// The "feeds." commands of calendar imports that need the library.
#pragma once

#include "core/base/command_spec.h"

namespace orvane {

CommandTable feeds_command_table();

}  // namespace orvane
