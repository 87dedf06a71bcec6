// How much room the library takes on disk, and that figure as the short text Settings shows.
// Plain functions: nothing is read from the files and nothing is kept.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>

namespace library_size {

// The bytes of the database file plus its write-ahead log ("-wal" appended), links followed;
// a file that cannot be asked about adds nothing. Never negative.
std::int64_t library_size(const std::filesystem::path& db_path);

// Whole KB (1024 bytes, half to even, at least 1) below 1 MB, else MB (1048576 bytes) with one
// decimal, half to even: "1 KB", "1024 KB", "1.0 MB", "1.2 MB".
QString format_size(std::int64_t size);

}  // namespace library_size
