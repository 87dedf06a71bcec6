// The calendar commands that need no library: address normalisation and parsing a calendar text.
#pragma once

#include "core/base/command_spec.h"

namespace orvane {

CommandTable feeds_pure_command_table();

}  // namespace orvane
