// The backup commands: export as JSON and Markdown, import, and the check of a backup's shape.
#pragma once

#include <cstddef>

#include "core/base/command_spec.h"

namespace orvane {

CommandTable backup_command_table();

// Room above the application's own 200 MiB file limit.
inline constexpr std::size_t kBackupArgsMaxBytes = std::size_t{256} << 20;

}  // namespace orvane
