// PNG files read as PNG alone. Qt's readers, asked to read a file whose format they must
// guess or even told "png", first load every image format plugin and the libraries behind them
// (TIFF, WebP, MNG, JPEG): a few milliseconds, on the way to the first paint when the window's
// own pictures are read that way.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>
#include <filesystem>

class QIODevice;

namespace png_image {

// The image, or a null one when the bytes are not a PNG.
QImage read(QIODevice& device);
QImage read(const QString& path);
QImage read(const std::filesystem::path& path);
// An icon with one picture per file, in the order given; null when none of them reads.
QIcon icon_of(const QStringList& paths);

}  // namespace png_image
