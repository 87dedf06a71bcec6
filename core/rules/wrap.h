// Week and month wrap-ups: what the period that just ended held, and what lies ahead.
#pragma once

#include <optional>
#include <string_view>

#include "core/base/command_spec.h"
#include "core/base/json_io.h"
#include "core/base/result.h"

namespace orvane {

// The wrap-up commands.
CommandTable wrap_command_table();

}  // namespace orvane
