// Bringing a backup back into the library, replacing what is there or merging into it: from a
// backup object, or from a backup file read in place; and the check of such a file that finds
// every value the import would refuse before anything is asked or written.
#pragma once

#include <deque>
#include <filesystem>
#include <string>

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

inline constexpr std::string_view kBackupBadShape = "Its lists aren't in the shape a Orvane backup has.";

// What was stored: lists, tasks and strikes by distinct id (a repeated id writes over its row).
struct ImportCounts {
  std::int64_t lists = 0, tasks = 0, strikes = 0, skipped_tasks = 0;
};

// The whole import is one transaction (a savepoint inside the caller's): a failure anywhere
// leaves the library as it was.
Result<ImportCounts> backup_import(Connection& conn, const Json& data, const std::string& mode, const AwareTime& now,
                                   std::deque<std::string>& ids);

// A backup file as the check found it: its lists and tasks as the question counts them, and the
// digest of the bytes that were checked.
struct BackupFileCheck {
  std::int64_t lists = 0, tasks = 0;
  std::string digest;
};
// Reads the file and refuses it, with a value error naming the task or list and its member,
// for anything the import of either mode would refuse; a file that cannot be read is an Io error.
Result<BackupFileCheck> backup_check_file(const std::filesystem::path& path, std::size_t max_bytes,
                                          const AwareTime& now);
// Checks the file again, refuses it when its digest is not `digest` (when given), then imports it.
Result<ImportCounts> backup_import_file(Connection& conn, const std::filesystem::path& path, std::size_t max_bytes,
                                        const std::optional<std::string>& digest, const std::string& mode,
                                        const AwareTime& now, std::deque<std::string>& ids);

// backup.import: checks the object (or the file at `path`) is a backup this version reads, then
// imports it.
Result<Reply> backup_cmd_import(Library& lib, const Json& args);
// backup.check {path, max_bytes, now}: {lists, tasks, digest}.
Result<Json> backup_cmd_check(const Json& args);

}  // namespace orvane
