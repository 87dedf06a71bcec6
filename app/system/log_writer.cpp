#include "system/log_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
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
}

void RotatingFile::roll_over() noexcept {
  ::close(fd_);
  fd_ = -1;
  try {
    ::unlink(numbered(path_, backups_).c_str());
    for (int n = backups_ - 1; n >= 1; --n) ::rename(numbered(path_, n).c_str(), numbered(path_, n + 1).c_str());
    if (backups_ > 0) ::rename(path_.c_str(), numbered(path_, 1).c_str());
    else ::unlink(path_.c_str());
  } catch (...) {
    // Out of memory for a name: the current file stays and is reopened below.
  }
  fd_ = open_append(path_);
}

void RotatingFile::write(std::string_view record) noexcept {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) fd_ = open_append(path_);
  if (fd_ < 0) return;
  const std::uint64_t length = record.size() + 1;
  if (rollover_allowed_) {
    // The size on disk, not a count of our own: another copy may append to the same file.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) + length >= limit_) {
      roll_over();
      if (fd_ < 0) return;
    }
  }
  char newline = '\n';
  iovec parts[2] = {{const_cast<char*>(record.data()), record.size()}, {&newline, 1}};
  int count = 2;
  iovec* next = parts;
  while (count > 0) {
    ssize_t n = ::writev(fd_, next, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    auto done = static_cast<std::size_t>(n);
    while (count > 0 && done >= next->iov_len) {
      done -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
  }
}

}  // namespace log_writer
