/*
 * Builds the icons the program shows, either painted from ring fills or scaled from the stored
 * artwork. Live rings go through _dock_icon, which draws one pixmap. The window icon starts in
 * _load_icon, which finds the file, and _icon_sizes turns it into one pixmap per size.
 */
#include "program/dock_icon.h"

#include <QColor>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "look/app_icon.h"
#include "look/png_image.h"
#include "system/paths.h"

namespace app {

double round_hundredth(double value) {
  // std::round works on the binary value with ties away from zero; the printed decimal is what
  // the rings were always compared on.
  char text[64];
  // 0.625 is exact in binary and prints as "0.62", where std::round on 62.5 would lead to 0.63.
  std::snprintf(text, sizeof text, "%.2f", value);
  return std::strtod(text, nullptr);
}

Rings rounded_rings(const Rings& rings) {
  if (!rings) return std::nullopt;
  Rings out = rings;
  for (double& v : *out) v = round_hundredth(v);
  return out;
}

QIcon _dock_icon(const Rings& rings) {
  const std::vector<double> fills = rings ? std::vector<double>(rings->begin(), rings->end()) : app_icon::ART_RINGS;
  return QIcon(QPixmap::fromImage(app_icon::paint_icon(DOCK_ICON, fills, true)));
}

QIcon _icon_sizes(const QImage& image) {
  QIcon icon;
  for (int size : ICON_SIZES) {
    if (size <= SMALL_ICON) {
      icon.addPixmap(QPixmap::fromImage(app_icon::paint_icon(size, app_icon::ART_RINGS, false, true)));
      continue;
    }
    QImage scaled = image;
    // Halving keeps detail that one big reduction would lose. For size 96, a 1000 px image goes
    // 500, 250, 125, stops below 192, and the last step scales it to 96.
    while (scaled.width() >= 2 * size)
      scaled = scaled.scaled(scaled.width() / 2, scaled.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.width() != size) scaled = scaled.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    icon.addPixmap(QPixmap::fromImage(scaled));
  }
  return icon;
}

QIcon _load_icon_from(const std::filesystem::path& path) {
  std::error_code ec;
  QImage image;
  // With the error code, a path that cannot be checked counts as missing instead of throwing, and
  // the plain square is used.
  if (std::filesystem::exists(path, ec)) image = png_image::read(path);
  if (!image.isNull()) return _icon_sizes(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  QPixmap plain(256, 256);
  plain.fill(QColor(app_icon::TILE));
  return QIcon(plain);
}

QIcon _load_icon() { return _load_icon_from(paths::resource_path("icon.png")); }

}  // namespace app
