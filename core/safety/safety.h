// Keeping the library file safe: its snapshots in "backups", scrubbed copies without calendar
// addresses, and the raw wipe of addresses in files SQLite cannot open.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace orvane {

namespace fs = std::filesystem;

// The library's folder joined with "backups" ("backups" when the path has no parent).
fs::path safety_backups_dir(const fs::path& library_path);
// Snapshot files ("velora-" ... ".db", valid UTF-8, at least 10 bytes), newest (byte-greatest) first.
std::vector<fs::path> safety_list_snapshots(const fs::path& library_path);
// Deletes leftover "velora-*.partial" files; answers how many went. Never fails.
int safety_remove_partial_snapshots(const fs::path& library_path);
// Blanks feed addresses and feed cache keys in a copy of a library and compacts it.
// true: scrubbed; false: nothing to do (no such file, not a regular file, no feeds table).
Result<bool> safety_scrub_copy(const fs::path& path);
// Zeroes every run of printable bytes starting "https://" in the file and its "-wal" companion.
void safety_wipe_urls_in_files(const fs::path& path);

}  // namespace orvane
