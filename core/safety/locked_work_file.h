// Work files that become a finished file by one rename: held under an advisory lock while they
// are written, so that another process sweeping leftovers never deletes one still in use.
#pragma once

#include <filesystem>

#include "core/base/result.h"

namespace orvane {

namespace fs = std::filesystem;

// Companion files SQLite may leave beside a database file.
inline constexpr const char* kSqliteSideSuffixes[] = {"-journal", "-wal", "-shm"};

inline fs::path path_plus(const fs::path& path, const char* suffix) {
  fs::path out = path;
  out += suffix;
  return out;
}

class LockedWorkFile {
 public:
  // Creates the file, or takes over one whose writer is gone (emptied, side files removed),
  // and holds its lock; waits while a live writer holds it.
  static Result<LockedWorkFile> create(const fs::path& path);
  LockedWorkFile(LockedWorkFile&& o) noexcept : path_(std::move(o.path_)), fd_(o.fd_) { o.fd_ = -1; }
  LockedWorkFile& operator=(LockedWorkFile&&) = delete;
  LockedWorkFile(const LockedWorkFile&) = delete;
  ~LockedWorkFile();  // closes and unlocks; a file not committed is removed

  const fs::path& path() const { return path_; }
  int fd() const { return fd_; }
  // Flushes the file, renames it to `target` and flushes the folder, so that after a crash
  // either the old state or the whole new file is there.
  Status commit_to(const fs::path& target);

 private:
  LockedWorkFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  fs::path path_;
  int fd_ = -1;
};

// Removes `path` and its SQLite side files unless a live process holds the file's lock;
// answers the number of files removed. Side files without their main file are removed too.
int remove_abandoned_work_file(const fs::path& path);

// Flushes a folder's entries (renames, new and removed names) to disk; failures are ignored
// where the system cannot flush folders.
void sync_folder(const fs::path& folder);

}  // namespace orvane
