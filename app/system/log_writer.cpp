#include "system/log_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace log_writer {

namespace {

// Only a regular file: opening a FIFO for writing would wait for a reader for good, and a
// device is no log. The open itself does not block, so nothing at the path can hang the start.
int open_append(const std::filesystem::path& file) {
  struct stat at {};
  if (::lstat(file.c_str(), &at) == 0 && !S_ISREG(at.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // A file an older build made readable to others is narrowed as well.
  ::fchmod(fd, 0600);
  return fd;
}

void lock_whole_file(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

std::string numbered(const std::filesystem::path& file, int n) { return file.string() + "." + std::to_string(n); }

}  // namespace

std::unique_ptr<RotatingFile> RotatingFile::open(const std::filesystem::path& file, std::uint64_t limit, int backups,
                                                 std::string* why) {
  int fd = open_append(file);
  if (fd < 0) {
    if (why) *why = file.string() + (errno == EINVAL ? " is not a regular file" : ": " + std::string(std::strerror(errno)));
    return nullptr;
  }
  return std::unique_ptr<RotatingFile>(new RotatingFile(file, fd, limit, backups));
}

RotatingFile::~RotatingFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RotatingFile::allow_rollover(bool allowed) noexcept {
  std::lock_guard lock(mutex_);
  rollover_allowed_ = allowed;
  if (!allowed || held_.empty()) return;
  std::string held;
  held.swap(held_);
  append(held);
}

void RotatingFile::roll_over() noexcept {
  try {
    ::unlink(numbered(path_, backups_).c_str());
    for (int n = backups_ - 1; n >= 1; --n) ::rename(numbered(path_, n).c_str(), numbered(path_, n + 1).c_str());
    if (backups_ > 0) ::rename(path_.c_str(), numbered(path_, 1).c_str());
    else ::unlink(path_.c_str());
  } catch (...) {
    // Out of memory for a name: the current file stays and is reopened below.
  }
  ::close(fd_);  // and with it the file's lock
  fd_ = open_append(path_);
  if (fd_ >= 0) lock_whole_file(fd_);
}

void RotatingFile::write(std::string_view record) noexcept {
  std::lock_guard lock(mutex_);
  try {
    std::string line;
    line.reserve(record.size() + 1);
    line.append(record);
    line += '\n';
    append(line);
  } catch (...) {
    // No memory for the line: it is lost.
  }
}

void RotatingFile::append(const std::string& lines) noexcept {
  if (fd_ < 0) fd_ = open_append(path_);
  if (fd_ < 0) return;
  // Every copy that writes here holds the file's lock from the size check to the end of the
  // write, so two copies never pass the limit together.
  lock_whole_file(fd_);
  // The size on disk, not a count of our own: another copy may append to the same file.
  struct stat st {};
  const bool full = ::fstat(fd_, &st) == 0 && st.st_size > 0 &&
                    static_cast<std::uint64_t>(st.st_size) + lines.size() >= limit_;
  if (rollover_allowed_) {
    if (full) roll_over();
    if (fd_ >= 0) write_whole(lines);
  } else if (!full && held_.empty()) {
    write_whole(lines);
  } else if (held_.size() + lines.size() < limit_) {
    // Only the holder of the single-instance lock renames the file: the copy that runs keeps
    // appending to the file it opened, and would go on writing into ".1". So another copy
    // keeps what finds no room (and what follows it, in order) until it may roll over, and
    // drops it when it never may, as a start that hands over to the running copy does.
    try {
      held_ += lines;
    } catch (...) {
      // No memory to keep it: it is lost.
    }
  }
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

void RotatingFile::write_whole(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace log_writer
