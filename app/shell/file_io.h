// Reading a file the person picked without trusting its size, and writing a file so that a
// failure or a kill at any moment leaves either the old file whole or the new one whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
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
// a size test is still seen as too large. Only a regular file is read: a named pipe or a device
// is refused at once rather than waited on or read without end.
std::string read_limited(const std::filesystem::path& path, std::size_t max_bytes);

// The copy a save writes beside its target is named "." + the target's name + COPY_MARK + six
// letters or digits; a copy that a killed save left behind is removed by the next save into
// that folder.
inline constexpr std::string_view COPY_MARK = ".orvane-saving-";

// Writes `bytes` into that copy, unbuffered, flushed to the disk and checked at every step, and
// renames it over the target: the target is replaced only once everything is on disk, and a
// failure (a full disk, a read-only volume) leaves it as it was. The new file keeps the old
// one's mode, or takes `mode` when given. The folder must exist.
void write_replacing(const std::filesystem::path& path, std::string_view bytes,
                     std::optional<unsigned> mode = std::nullopt);

// A secret's file: written as write_replacing does with mode 0600 from its first byte, so the
// target is never readable by others, whatever mode an older file had.
void write_private(const std::filesystem::path& path, std::string_view bytes);

// Deletes the file and every copy a killed save of it left behind; failures are ignored.
void remove_private(const std::filesystem::path& path) noexcept;

}  // namespace file_io
