// The readable Markdown text of a whole library: lists as sections, tasks as a checklist.
#pragma once

#include <string>

#include "core/backup/backup_export.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

Result<std::string> markdown_export_text(const BackupRecords& records, const AwareTime& now);

}  // namespace orvane
