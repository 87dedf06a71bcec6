#include "core/base/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace orvane {

namespace {

CoreError system_reason(int error) { return core_error_io(std::error_code(error, std::generic_category()).message()); }

CoreError not_a_file(mode_t mode) {
  if (S_ISDIR(mode)) return core_error_io("it is a folder, not a file");
  if (S_ISFIFO(mode)) return core_error_io("it is a named pipe, not a file");
  if (S_ISSOCK(mode)) return core_error_io("it is a socket, not a file");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return core_error_io("it is a device, not a file");
  return core_error_io("it is not a regular file");
}

}  // namespace

Result<std::size_t> file_regular_size(const std::filesystem::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return system_reason(errno);
  if (!S_ISREG(st.st_mode)) return not_a_file(st.st_mode);
  return static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
}

Result<FileChunks> FileChunks::open(const std::filesystem::path& path) {
  // Anything but a regular file is refused before it is opened: opening a device can do things.
  ORV_TRY(file_regular_size(path));
  // Opened without waiting all the same: a pipe put at the name since would hold a plain open for
  // good. What was opened is what is checked.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return system_reason(errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return system_reason(error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return not_a_file(st.st_mode);
  }
  // A regular file never waits; its reads take the ordinary mode again.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return FileChunks(fd, static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)));
}

FileChunks::FileChunks(FileChunks&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

FileChunks::~FileChunks() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> FileChunks::read(char* buffer, std::size_t size) {
  while (true) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return system_reason(errno);
  }
}

Result<std::string> file_read_limited(const std::filesystem::path& path, std::size_t max_bytes) {
  ORV_ASSIGN(FileChunks file, FileChunks::open(path));
  const std::size_t limit = max_bytes + 1;
  std::string bytes;
  // The size is a hint only: the file may grow or shrink while it is read.
  bytes.reserve(std::min(file.size_on_disk(), max_bytes) + 1);
  char chunk[1 << 16];
  while (bytes.size() < limit) {
    ORV_ASSIGN(std::size_t got, file.read(chunk, std::min(sizeof chunk, limit - bytes.size())));
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  return bytes;
}

}  // namespace orvane
