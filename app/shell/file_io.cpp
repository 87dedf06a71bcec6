#include "shell/file_io.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

namespace file_io {

namespace {

QString q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

[[noreturn]] void fail(const char* verb, const std::filesystem::path& path, const QString& why) {
  throw FileError(QStringLiteral("Couldn't %1 \u201C%2\u201D: %3")
                      .arg(QString::fromLatin1(verb), q(path), why)
                      .toStdString());
}

[[noreturn]] void fail_errno(const char* verb, const std::filesystem::path& path, int error) {
  fail(verb, path, QString::fromLocal8Bit(std::strerror(error)));
}

// A write_private killed midway leaves its file this old at least: one younger may still be
// under way in another process.
constexpr std::chrono::minutes LEFTOVER_AGE{1};

std::filesystem::path folder_of(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// write_private's files beside `path` are ".<name>." and six characters of mkstemp's.
std::string leftover_prefix(const std::filesystem::path& path) { return "." + path.filename().string() + "."; }

void remove_leftovers(const std::filesystem::path& path, std::optional<std::chrono::minutes> older_than) noexcept {
  const std::string prefix = leftover_prefix(path);
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (std::filesystem::directory_iterator it(folder_of(path), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code item;
    if (older_than) {
      const auto written = std::filesystem::last_write_time(it->path(), item);
      if (item || now - written < *older_than) continue;
    }
    std::filesystem::remove(it->path(), item);
  }
}

}  // namespace

std::string read_limited(const std::filesystem::path& path, std::size_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("read", path, QString::fromLocal8Bit(std::strerror(errno)));
  std::string bytes;
  char chunk[1 << 16];
  // In chunks: a file that claims to be small costs no more than it holds.
  while (bytes.size() <= max_bytes && in) {
    const std::size_t want = std::min(sizeof chunk, max_bytes + 1 - bytes.size());
    in.read(chunk, static_cast<std::streamsize>(want));
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (static_cast<std::size_t>(in.gcount()) < want) break;
  }
  if (in.bad()) fail("read", path, QString::fromLocal8Bit(std::strerror(errno)));
  return bytes;
}

void write_replacing(const std::filesystem::path& path, std::string_view bytes) {
  QSaveFile file(q(path));
  if (!file.open(QIODevice::WriteOnly)) fail("write", path, file.errorString());
  const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (written != static_cast<qint64>(bytes.size())) {
    const QString why = file.errorString();
    file.cancelWriting();
    fail("write", path, why);
  }
  if (!file.commit()) fail("write", path, file.errorString());
}

void write_private(const std::filesystem::path& path, std::string_view bytes) {
  remove_leftovers(path, LEFTOVER_AGE);
  std::string temp = (folder_of(path) / (leftover_prefix(path) + "XXXXXX")).string();
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) fail_errno("write", path, errno);
  const auto give_up = [&](int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    fail_errno("write", path, error);
  };
  // mkstemp makes 0600 files; said once more, so no umask or library could widen it.
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) give_up(errno);
  for (std::string_view rest = bytes; !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) give_up(n < 0 ? errno : EIO);
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd) != 0) give_up(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) give_up(errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) give_up(errno);
  // The rename itself on disk.
  const int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

void remove_private(const std::filesystem::path& path) noexcept {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  remove_leftovers(path, std::nullopt);
}

}  // namespace file_io
