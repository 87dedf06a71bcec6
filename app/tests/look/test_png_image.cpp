// PNG pictures read as PNG alone: what reads and what does not, and the application style's
// extension arrows, which are Qt's own pictures read that way.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <memory>

#include "look/focus_style.h"
#include "look/png_image.h"

namespace {

// The picture is encoded in memory: the buffer writes straight into the returned array, so the
// cases below need no file of their own.
QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// The half-transparent fill and one opaque pixel away from the centre make a lost alpha channel,
// swapped colours or a mirrored picture show up in a comparison. Mirrored left to right, for
// instance, the pixel at (3, 4) would land at (8, 4).
QImage sample() {
  QImage image(12, 7, QImage::Format_ARGB32);
  image.fill(QColor(10, 200, 30, 128));
  image.setPixelColor(3, 4, QColor(250, 0, 0));
  return image;
}

TEST(PngImage, APngReadsFromBytesAndFromAFileAndNothingElseDoes) {
  QByteArray png = encoded(sample(), "PNG");
  // The buffer is handed over still closed, so opening it is left to the read.
  QBuffer buffer(&png);
  const QImage read = png_image::read(buffer);
  // The read may give another pixel format, so the result is brought to the sample's own before
  // comparing.
  EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), sample());

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("picture.png"));
  ASSERT_TRUE(sample().save(path, "PNG"));
  EXPECT_EQ(png_image::read(path).convertToFormat(QImage::Format_ARGB32), sample());

  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // The BMP is a whole picture, so its null result shows that the format is what is refused; the
  // cut PNG starts as a PNG does but lacks half its bytes. Each case is copied because a QBuffer
  // needs an array it can change.
  for (Case c : {Case{"a BMP", encoded(sample(), "BMP")}, Case{"no bytes", QByteArray()},
                 Case{"a cut PNG", png.left(png.size() / 2)}, Case{"text", QByteArray("not a picture")}}) {
    QBuffer other(&c.bytes);
    EXPECT_TRUE(png_image::read(other).isNull()) << c.what;
  }
  EXPECT_TRUE(png_image::read(dir.filePath(QStringLiteral("missing.png"))).isNull());
  EXPECT_TRUE(png_image::icon_of({dir.filePath(QStringLiteral("missing.png"))}).isNull());
}

TEST(AppStyle, ItsExtensionArrowsAreQtsOwnPictures) {
  const std::unique_ptr<QStyle> ours(focus_style::make());
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
      QStyleOption option;
      option.direction = direction;
      const QIcon mine = ours->standardIcon(which, &option);
      const QIcon qt = fusion->standardIcon(which, &option);
      // Two null icons would have equal, empty size lists and pass with nothing compared.
      ASSERT_FALSE(mine.isNull()) << which << " " << direction;
      // The loop below walks only Qt's sizes, so a surplus size on our side has to be caught here.
      ASSERT_EQ(mine.availableSizes(), qt.availableSizes()) << which << " " << direction;
      for (const QSize size : qt.availableSizes())
        EXPECT_EQ(mine.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
                  qt.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32))
            << which << " " << direction << " at " << size.width() << "x" << size.height();
    }
}

}  // namespace
