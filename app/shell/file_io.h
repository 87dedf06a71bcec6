// Reading a file the person picked without trusting its size, and writing a file so that a
// failure or a kill at any moment leaves either the old file whole or the new one whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace file_io {

// A file that could not be read or written; the text names the file and the system's reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// At most `max_bytes` + 1 bytes however large the file claims to be, so a file that grows after
// a size test is still seen as too large.
std::string read_limited(const std::filesystem::path& path, std::size_t max_bytes);

// Writes `bytes` beside the target and renames it into place (QSaveFile): the target is
// replaced only once everything is on disk. The folder must exist.
void write_replacing(const std::filesystem::path& path, std::string_view bytes);

}  // namespace file_io
