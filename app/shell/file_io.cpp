#include "shell/file_io.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace file_io {

namespace {

QString q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

[[noreturn]] void fail(const char* verb, const std::filesystem::path& path, const QString& why) {
  throw FileError(QStringLiteral("Couldn't %1 \u201C%2\u201D: %3")
                      .arg(QString::fromLatin1(verb), q(path), why)
                      .toStdString());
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

}  // namespace file_io
