// The backup commands: export as JSON and Markdown, and import.
#pragma once

#include <cstddef>
#include <string_view>

#include "json_io.h"
#include "library.h"
#include "reply.h"

namespace orvane {

TableOutcome backup_dispatch(Library& lib, std::string_view method, const Json& args);

// A backup comes from a file the user picked: the commands that read one refuse arguments past
// a size bound before parsing them. Room above the application's own 200 MiB file limit.
inline constexpr std::size_t kBackupArgsMaxBytes = std::size_t{256} << 20;
Status backup_args_size_check(std::string_view method, std::size_t args_bytes);

}  // namespace orvane
