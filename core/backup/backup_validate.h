// The check the application runs on a backup file before importing it.
#pragma once

#include "core/base/json_io.h"
#include "core/base/result.h"

namespace orvane {

inline constexpr const char* kBackupFormatMarker = "velora-backup";

// Answers true for an object this version can import, else the first failing check's error.
Result<Json> backup_validate(const Json& args);
// The same checks on the backup object itself.
Status backup_validate_value(const Json& data);

}  // namespace orvane
