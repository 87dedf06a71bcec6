#include "core/safety/locked_work_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/base/core_error.h"

namespace orvane {

namespace {

CoreError errno_error(const std::string& what, const fs::path& path) {
  return core_error_io(what + " " + path.string() + ": " + std::strerror(errno));
}

// The name still points at the file behind `fd`: nobody removed or replaced it meanwhile.
bool names_the_open_file(int fd, const fs::path& path) {
  struct stat open_st {
  }, name_st{};
  return ::fstat(fd, &open_st) == 0 && ::lstat(path.c_str(), &name_st) == 0 && open_st.st_dev == name_st.st_dev &&
         open_st.st_ino == name_st.st_ino;
}

int remove_side_files(const fs::path& path) {
  int removed = 0;
  for (const char* suffix : kSqliteSideSuffixes)
    if (::unlink(path_plus(path, suffix).c_str()) == 0) ++removed;
  return removed;
}

}  // namespace

Result<LockedWorkFile> LockedWorkFile::create(const fs::path& path) {
  // A sweeper may remove the name between our open and our lock: then the lock is on a file
  // nobody can find, and we start again with a fresh one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return errno_error("cannot create", path);
    if (::flock(fd, LOCK_EX) != 0) {
      CoreError err = errno_error("cannot lock", path);
      ::close(fd);
      return err;
    }
    if (!names_the_open_file(fd, path)) {
      ::close(fd);
      continue;
    }
    // Holding the lock means whoever wrote a leftover here is gone.
    remove_side_files(path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (st.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
      CoreError err = errno_error("cannot empty", path);
      ::unlink(path.c_str());
      ::close(fd);
      return err;
    }
    return LockedWorkFile(path, fd);
  }
  return core_error_io("cannot lock " + path.string() + ": it keeps being replaced");
}

LockedWorkFile::~LockedWorkFile() {
  if (fd_ < 0) return;
  if (!path_.empty()) {
    remove_side_files(path_);
    ::unlink(path_.c_str());
  }
  ::close(fd_);
}

Status LockedWorkFile::commit_to(const fs::path& target) {
  if (::fsync(fd_) != 0) return errno_error("cannot flush", path_);
  std::error_code ec;
  fs::rename(path_, target, ec);
  if (ec) return core_error_io(ec.message() + ": " + path_.string());
  path_.clear();
  sync_folder(target.parent_path().empty() ? fs::path(".") : target.parent_path());
  return {};
}

int remove_abandoned_work_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? remove_side_files(path) : 0;  // a folder or a link is not ours
  int removed = 0;
  // A writer holds the lock for as long as it writes; the kernel drops it when the writer dies.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && names_the_open_file(fd, path)) {
    removed += remove_side_files(path);
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::close(fd);
  return removed;
}

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace orvane
