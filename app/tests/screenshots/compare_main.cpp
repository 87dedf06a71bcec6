// Compares two folders of screenshots: orvane_shot_compare BEFORE AFTER DIFF_DIR [TOLERANCE [PIXELS]].
// Prints every state whose pictures differ in more than PIXELS pixels (default 4), a pixel
// differing when a channel moves by more than TOLERANCE levels (default 0, exact), and writes a
// difference image of each into DIFF_DIR; states present on one side only are listed too.
// Answers 0 when nothing differs, 1 when something does, 2 on a usage or reading error.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Difference {
  int pixels = 0;  // pixels beyond the tolerance, those outside the smaller picture included
  int worst = 0;   // the largest channel difference
  QImage picture;  // the after picture greyed, each differing pixel in magenta
};

int channel_gap(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                   std::abs(qAlpha(a) - qAlpha(b))});
}

Difference compare(const QImage& before_in, const QImage& after_in, int tolerance) {
  const QImage before = before_in.convertToFormat(QImage::Format_ARGB32);
  const QImage after = after_in.convertToFormat(QImage::Format_ARGB32);
  const QSize size = before.size().expandedTo(after.size());
  Difference d;
  d.picture = QImage(size, QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y) {
    auto* out = reinterpret_cast<QRgb*>(d.picture.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const bool in_before = x < before.width() && y < before.height();
      const bool in_after = x < after.width() && y < after.height();
      const QRgb b = in_before ? before.pixel(x, y) : 0;
      const QRgb a = in_after ? after.pixel(x, y) : 0;
      const int gap = in_before && in_after ? channel_gap(a, b) : 255;
      d.worst = std::max(d.worst, gap);
      if (gap > tolerance) {
        ++d.pixels;
        out[x] = qRgb(255, 0, 255);
      } else {
        const int grey = qGray(a) / 3;
        out[x] = qRgb(grey, grey, grey);
      }
    }
  }
  return d;
}

QStringList pictures(const QDir& dir) { return dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: orvane_shot_compare BEFORE AFTER DIFF_DIR [TOLERANCE [PIXELS]]\n");
    return 2;
  }
  const QDir before_dir(args[0]), after_dir(args[1]);
  if (!before_dir.exists() || !after_dir.exists()) {
    std::fprintf(stderr, "no such folder: %s\n", qPrintable(before_dir.exists() ? args[1] : args[0]));
    return 2;
  }
  const int tolerance = args.size() > 3 ? args[3].toInt() : 0;
  const int allowed = args.size() > 4 ? args[4].toInt() : 4;
  // The difference folder is this tool's own: pictures of an earlier run would mislead.
  QDir diff_dir(args[2]);
  if (diff_dir.exists()) {
    for (const QString& old : pictures(diff_dir)) diff_dir.remove(old);
  }
  QDir().mkpath(args[2]);

  const QStringList before = pictures(before_dir), after = pictures(after_dir);
  const QSet<QString> before_set(before.begin(), before.end()), after_set(after.begin(), after.end());
  int differing = 0, same = 0;
  for (const QString& name : before) {
    if (!after_set.contains(name)) {
      std::printf("missing  %s\n", qPrintable(name));
      ++differing;
      continue;
    }
    const QImage b(before_dir.filePath(name)), a(after_dir.filePath(name));
    if (b.isNull() || a.isNull()) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
      return 2;
    }
    const Difference d = compare(b, a, tolerance);
    if (d.pixels <= allowed) {
      ++same;
      continue;
    }
    ++differing;
    const QString diff_path = diff_dir.filePath(name);
    d.picture.save(diff_path, "PNG");
    QString sizes;
    if (a.size() != b.size())
      sizes = QStringLiteral("  size %1x%2 -> %3x%4").arg(b.width()).arg(b.height()).arg(a.width()).arg(a.height());
    std::printf("differs  %s: %d pixels, up to %d levels%s  -> %s\n", qPrintable(name), d.pixels, d.worst,
                qPrintable(sizes), qPrintable(diff_path));
  }
  for (const QString& name : after) {
    if (before_set.contains(name)) continue;
    std::printf("added    %s\n", qPrintable(name));
    ++differing;
  }
  std::printf("%d the same, %d differing, missing or added (tolerance %d levels, %d pixels)\n", same, differing,
              tolerance, allowed);
  return differing ? 1 : 0;
}
