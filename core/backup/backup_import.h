// Bringing a backup object back into the library, replacing what is there or merging into it.
#pragma once

#include <deque>
#include <string>

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

struct ImportCounts {
  std::int64_t lists = 0, tasks = 0, strikes = 0, skipped_tasks = 0;
};

// The whole import is one transaction (a savepoint inside the caller's): a failure anywhere
// leaves the library as it was.
Result<ImportCounts> backup_import(Connection& conn, const Json& data, const std::string& mode, const AwareTime& now,
                                   std::deque<std::string>& ids);

// backup.import: checks the object is a backup this version reads, then imports it.
Result<Reply> backup_cmd_import(Library& lib, const Json& args);

}  // namespace orvane
