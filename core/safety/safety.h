// Keeping the library file safe: its snapshots in "backups", scrubbed copies without calendar
// addresses, and the raw wipe of addresses in files SQLite cannot open.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/base/sql.h"

namespace orvane {

namespace fs = std::filesystem;

// The library's folder joined with "backups" ("backups" when the path has no parent).
fs::path safety_backups_dir(const fs::path& library_path);
// Exactly "velora-YYYY-MM-DD.db" with a real date: nothing else is listed, restored or pruned.
bool safety_is_snapshot_name(std::string_view name);
// Snapshot files, newest first.
std::vector<fs::path> safety_list_snapshots(const fs::path& library_path);
// Deletes leftover "velora-*.partial" files and their SQLite side files, except those a live
// process is still writing; answers how many files went. Never fails.
int safety_remove_partial_snapshots(const fs::path& library_path);
// A name the core gives its own copies: a snapshot in a "backups" folder, a set-aside
// damaged library or a pre-upgrade copy.
bool safety_is_core_copy_path(const fs::path& path);
// The name the data folder gives a library file.
inline constexpr std::string_view kLibraryFileName = "velora.db";

// What a database file holds, as far as the library is concerned.
enum class DatabaseKind {
  Blank,       // no file, an empty file or a database without a table: a library to be made
  Library,     // the library's tables
  Foreign,     // a readable database of another program
  Unreadable,  // bytes SQLite cannot read as a database or whose schema is damaged
};
// The schema of an open connection; an error when its schema cannot be read.
Result<DatabaseKind> db_schema_kind(Connection& conn);
// Opens the file read-only (nothing is created or changed) and answers its kind.
DatabaseKind safety_database_kind(const fs::path& path);
// Ok for the library file's own place: named kLibraryFileName, with a "backups" folder beside
// it. A value error names any other path: recovery moves files, so it acts only there.
Status safety_check_library_path(const fs::path& path);
// Ok for a SQLite file holding the library's tables (or whose schema is too damaged to read);
// a value error for any other file, an I/O error when it cannot be read.
Status safety_check_library_file(const fs::path& path);
// Writes a compacted copy of `source`'s main database to `dest` (missing or empty) with the
// feed addresses and feed cache keys already removed.
Status safety_write_scrubbed_copy(Connection& source, const fs::path& dest);
// Replaces a copy of a library by one without feed addresses and feed cache keys, compacted,
// through a locked work file (the name + ".partial") renamed over it.
// true: scrubbed; false: nothing to do (no such file, not a regular file, no feeds table).
Result<bool> safety_scrub_copy(const fs::path& path);
// Zeroes every run of printable bytes starting "https://" in the file and its "-wal" companion.
void safety_wipe_urls_in_files(const fs::path& path);

}  // namespace orvane
