// Warnings the core cannot raise to anybody (a row it had to read around): they go to one sink
// that the exported boundary points at its warning hook.
#pragma once

#include <string>

namespace orvane {

using WarningSink = void (*)(const std::string& message);

// Replaces the sink; none writes the warning to standard error.
void core_set_warning_sink(WarningSink sink);
void core_warn(const std::string& message);
// Warns only the first time `key` is seen in this process, so a listing repeated every second
// does not repeat its warning.
void core_warn_once(const std::string& key, const std::string& message);

}  // namespace orvane
