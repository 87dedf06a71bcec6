/*
 * Decodes PNG pictures from a device or a path with Qt's guessing of formats switched off, and
 * gathers several of them into one icon.
 */
#include "look/png_image.h"

#include <QImageReader>
#include <QPixmap>

namespace png_image {

namespace {

QImage read_with(QImageReader& reader) {
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

}  // namespace

QImage read(QIODevice& device) {
  QImageReader reader(&device, "png");
  return read_with(reader);
}

QImage read(const QString& path) {
  QImageReader reader(path, "png");
  return read_with(reader);
}

QImage read(const std::filesystem::path& path) { return read(QString::fromStdString(path.string())); }

QIcon icon_of(const QStringList& paths) {
  QIcon icon;
  // A file that does not read is skipped, so the icon can hold fewer pictures than there are
  // paths.
  for (const QString& path : paths)
    if (const QImage image = read(path); !image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  return icon;
}

}  // namespace png_image
