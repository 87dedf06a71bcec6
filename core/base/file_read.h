// Reading a file someone picked, without trusting it: only a regular file is read (a named pipe
// or a device is refused before a read could wait on it or never end), and never more than a
// limit, however large the file claims to be.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/base/result.h"

namespace orvane {

// A regular file read in chunks. Errors are Io errors whose text is the reason alone ("No such
// file or directory", "it is a named pipe, not a file"); the caller names the file.
class FileChunks {
 public:
  static Result<FileChunks> open(const std::filesystem::path& path);
  FileChunks(FileChunks&& other) noexcept;
  FileChunks& operator=(FileChunks&&) = delete;
  FileChunks(const FileChunks&) = delete;
  ~FileChunks();

  // The size the file had when it was opened; it may change while it is read.
  std::size_t size_on_disk() const { return size_; }
  // Up to `size` bytes into `buffer`; 0 at the end.
  Result<std::size_t> read(char* buffer, std::size_t size);

 private:
  FileChunks(int fd, std::size_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::size_t size_;
};

// The size of a regular file at `path`, found without opening it; anything else is refused
// with the same reasons.
Result<std::size_t> file_regular_size(const std::filesystem::path& path);

// At most `max_bytes` + 1 bytes, so a file that grows after a size test is still seen as too
// large.
Result<std::string> file_read_limited(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace orvane
