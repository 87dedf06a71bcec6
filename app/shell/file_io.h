// Reading a file the person picked without trusting its size, and writing a file so that a
// failure or a kill at any moment leaves either the old file whole or the new one whole (a
// secret's file readable by its owner alone).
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

// A secret's file: `bytes` go to a new file of mode 0600 beside the target, flushed to disk, which
// is then renamed over it, so the target is never readable by others (whatever mode an older file
// had) and a failure or a kill at any moment leaves the old file whole or the new one. Leftovers
// of a write killed midway, a minute old, go on the next write. The folder must exist.
void write_private(const std::filesystem::path& path, std::string_view bytes);

// Deletes the file and every leftover of a write_private to it; failures are ignored.
void remove_private(const std::filesystem::path& path) noexcept;

}  // namespace file_io
