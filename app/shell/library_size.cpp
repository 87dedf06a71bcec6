#include "shell/library_size.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace library_size {

namespace {

constexpr std::int64_t KB = 1024;
constexpr std::int64_t MB = 1024 * 1024;

// What stat reports for the path (a link followed); 0 for any error.
std::int64_t size_of(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(st.st_size));
}

}  // namespace

std::int64_t library_size(const std::filesystem::path& db_path) {
  std::filesystem::path wal = db_path;
  wal += "-wal";
  return size_of(db_path) + size_of(wal);
}

QString format_size(std::int64_t size) {
  if (size < MB) {
    // nearbyint under the default rounding mode: an exact half goes to the even neighbour.
    const auto kb = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::nearbyint(static_cast<double>(size) / KB)));
    return QString::number(kb) + QStringLiteral(" KB");
  }
  // printf rounds the binary value half to even; QString::number(1.25, 'f', 1) would give 1.3.
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(size) / MB);
  return QString::fromLatin1(text) + QStringLiteral(" MB");
}

}  // namespace library_size
