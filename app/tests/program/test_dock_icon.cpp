/*
 * Checks the rounding helper on plain numbers, then the icons through what they render: the sizes
 * a QIcon offers, and whole images or single pixels taken from its pixmaps. Expected images come
 * from app_icon::paint_icon, so the tests tie each icon to its painter's arguments rather than to
 * stored pictures.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <fstream>

#include "look/app_icon.h"
#include "program/dock_icon.h"
#include "tests/support/app_test_support.h"

TEST(DockIcon, RingsRoundToTheEvenHundredthOfTheDecimal) {
  // Ties are judged on the stored double: 0.125 and 0.375 are exact in binary and go to the even
  // digit, while 0.005 is stored slightly above the tie and rises to 0.01.
  struct Case {
    double in, out;
  } cases[] = {{0.125, 0.12}, {0.375, 0.38}, {0.374, 0.37}, {0.371, 0.37}, {0.005, 0.01}, {1.5, 1.5}, {-0.004, -0.0}};
  for (const auto& c : cases) EXPECT_EQ(app::round_hundredth(c.in), c.out) << c.in;
  EXPECT_FALSE(app::rounded_rings(std::nullopt).has_value());
}

TEST(DockIcon, DockIconIsThePaddedPaintingWithTheArtByDefault) {
  // QImage equality compares formats too, hence the conversion.
  const QImage plain = app::_dock_icon().pixmap(512).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(plain, app_icon::paint_icon(512, app_icon::ART_RINGS, true));
  EXPECT_EQ(app::_dock_icon().availableSizes(), QList<QSize>{QSize(512, 512)});
}

TEST(DockIcon, SmallSizesAreBoldAndLargeOnesComeFromTheArtwork) {
  QImage art(1024, 1024, QImage::Format_ARGB32_Premultiplied);
  art.fill(Qt::red);
  const QIcon icon = app::_icon_sizes(art);
  QList<QSize> sizes;
  for (int s : app::ICON_SIZES) sizes.push_back(QSize(s, s));
  EXPECT_EQ(icon.availableSizes(), sizes);
  for (int s : {16, 48})
    EXPECT_EQ(icon.pixmap(s).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              app_icon::paint_icon(s, app_icon::ART_RINGS, false, true));
  for (int s : {64, 96, 256}) EXPECT_EQ(icon.pixmap(s).toImage().pixelColor(s / 2, s / 2), QColor(Qt::red)) << s;
}

TEST(DockIcon, MissingOrBrokenArtworkGivesThePlainSquare) {
  app_testing::TempDir dir;
  const auto broken = dir.file("icon.png");
  { std::ofstream(broken) << "not a picture"; }
  for (const auto& path : {dir.file("none.png"), broken}) {
    const QIcon icon = app::_load_icon_from(path);
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(256, 256)});
    EXPECT_EQ(icon.pixmap(256).toImage().pixelColor(3, 3), QColor("#121214"));
  }
}
