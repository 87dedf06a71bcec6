// A backup file read without holding it: its bytes come in chunks as the scan of its JSON goes
// (a regular file only, within a size limit, strict UTF-8), and the scan keeps every member but
// the task entries, which it hands over one by one as it meets them. A backup of 50 MB then
// costs a chunk and one task at a time, not the many times its size of a whole tree.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_io.h"
#include "core/base/result.h"

namespace orvane {

inline constexpr std::string_view kBackupTooLarge = "This file is too large to be a Orvane backup.";
inline constexpr std::string_view kBackupNotUtf8 = "It isn't UTF-8 text.";
inline constexpr std::string_view kBackupByteOrderMark = "It isn't readable JSON (it begins with a byte-order mark).";
// The application's own limit on a backup file, taken when a caller names none.
inline constexpr std::size_t kBackupFileMaxBytes = std::size_t{200} << 20;
// Containers nested deeper are refused before they are built (a backup itself nests seven deep).
inline constexpr int kBackupMaxDepth = 127;

// Which members a parsed object keeps where a key repeats (the last one): how many "lists" the
// top level has, and for each entry of the last one how many "tasks" it has.
struct BackupLayout {
  std::size_t lists_members = 0;
  std::vector<std::size_t> tasks_members;
};

class BackupScanVisitor {
 public:
  virtual ~BackupScanVisitor() = default;
  // An entry of the kept "lists" begins (only when the layout is known).
  virtual Status list_begins(std::size_t list) = 0;
  // One element of an entry's "tasks", whole. Without a known layout every element of every
  // "lists" and "tasks" member comes; with one, only those the parsed object keeps. `list_name`
  // is the entry's "name" when it was a text met before its tasks.
  virtual Status task(std::size_t list, std::size_t position, std::string_view list_name, Json entry) = 0;
};

struct BackupScan {
  Json skeleton;  // the parsed object, each task entry left as null in its place
  BackupLayout layout;
};

// The scan of the file at `path`: refused unread when its size on disk passes `max_bytes`, and
// refused when it grows past it meanwhile, is not UTF-8, begins with a byte-order mark or holds
// a NUL byte; then parse errors, nesting past kBackupMaxDepth and the visitor's first error end
// it (value errors, but for a file that cannot be read: an Io error naming it). When it reaches
// the end, `digest` gets the SHA-256 of every byte read as lower-case hex, so that what a
// question was asked about is what is imported.
Result<BackupScan> backup_scan_file(const std::filesystem::path& path, std::size_t max_bytes,
                                    BackupScanVisitor& visitor, const BackupLayout* known, std::string& digest);

}  // namespace orvane
