// The readable Markdown text of a whole library: lists as sections, tasks as a checklist.
#pragma once

#include <string>

#include "backup_export.h"
#include "result.h"
#include "timeutil.h"

namespace orvane {

Result<std::string> markdown_export_text(const BackupRecords& records, const AwareTime& now);

}  // namespace orvane
