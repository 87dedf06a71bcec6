// Every command of the core in one map, built once from the tables of each folder.
#pragma once

#include <string_view>
#include <vector>

#include "core/base/command_spec.h"

namespace orvane {

// The command of that name, or nullptr.
const CommandSpec* command_find(std::string_view name);
// Every registered name, as often as a table lists it (a name listed twice is a fault).
std::vector<std::string_view> command_names_as_registered();

}  // namespace orvane
