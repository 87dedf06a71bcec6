// The wordmark and the logo mark: their fixed sizes, the wordmark's gradient letters on nothing,
// the logo's glow and icon square at named points, and that neither follows the theme or look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/sign_in/login_marks.h"

namespace {

using login_parts::LogoMark;
using login_parts::Wordmark;
using look_test::near_color;

// The gate pages' logo: the same mark at 56.
class SmallLogo : public LogoMark {
 public:
  // Only the icon's side differs. The margin of 28 px around it stays, so this mark is 56 + 2 × 28
  // = 112 px wide where the standard one is 104 + 56 = 160.
  explicit SmallLogo(const QPixmap& pixmap) : LogoMark(pixmap, 56) {}
};

// Builds the expected font from the application's one, apart from the widget's own code. The size
// checks measure with it, so a change to the wordmark's font has to be made here as well.
QFont wordmark_font() {
  QFont font = QApplication::font();
  font.setPixelSize(52);
  font.setWeight(QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
  return font;
}

// One flat colour makes an icon pixel easy to tell from the glow, whatever scaling was applied.
QPixmap solid(QSize size, const QColor& colour) {
  QPixmap pixmap(size);
  pixmap.fill(colour);
  return pixmap;
}

class LoginMarksTest : public look_test::LookTest {};

TEST_F(LoginMarksTest, TheWordmarkFitsItsBoldTightTextWithMargins) {
  Wordmark mark;
  const QFont want = wordmark_font();
  const QFontMetrics metrics(want);
  EXPECT_EQ(mark.text(), QStringLiteral("Orvane"));
  EXPECT_EQ(mark._font().pixelSize(), 52);
  EXPECT_EQ(mark._font().weight(), QFont::Bold);
  EXPECT_EQ(mark._font().letterSpacingType(), QFont::AbsoluteSpacing);
  EXPECT_DOUBLE_EQ(mark._font().letterSpacing(), -0.5);
  // The margins add 24 px to the width and 8 px to the height. The letters' gradient test relies
  // on the same 4 px above and below.
  EXPECT_EQ(mark.size(), QSize(metrics.horizontalAdvance(QStringLiteral("Orvane")) + 24, metrics.height() + 8));
  // Six letters at -0.5 px each take about 3 px less than with normal spacing, so this fails if
  // the spacing is not applied.
  EXPECT_LT(metrics.horizontalAdvance(QStringLiteral("Orvane")),
            QFontMetrics([&] {
              QFont loose = want;
              loose.setLetterSpacing(QFont::AbsoluteSpacing, 0.0);
              return loose;
            }()).horizontalAdvance(QStringLiteral("Orvane")));
  EXPECT_EQ(mark.minimumSize(), mark.maximumSize());
  EXPECT_FALSE(mark._font() == mark.font());  // the drawing font is not the widget's

  // With no text the advance is 0 and only the 24 px of margin remain, while the height depends on
  // the font alone. Painting must leave each pixel clear, and finish() must keep the size.
  Wordmark empty(QString{});
  EXPECT_EQ(empty.size(), QSize(24, metrics.height() + 8));
  const QImage nothing = widget_test::paint(empty);
  for (int y = 0; y < nothing.height(); ++y)
    for (int x = 0; x < nothing.width(); ++x) ASSERT_EQ(qAlpha(nothing.pixel(x, y)), 0) << x << "," << y;
  empty.finish();
  EXPECT_EQ(empty.size(), QSize(24, metrics.height() + 8));
}

TEST_F(LoginMarksTest, TheLettersRunFromWhiteToLightGreyOnNothing) {
  Wordmark mark;
  const QImage image = widget_test::paint(mark);
  const int h = image.height();
  // The gradient's colour at a row's centre, between y 4 and h − 4.
  auto gradient = [h](int y) {
    // The half moves from the row's top edge to its centre. Over the run the channels fall from
    // 255 to 200, 200 and 206, the light grey C8 C8 CE, and rows in the margins keep the end
    // colours.
    const double f = std::clamp((y + 0.5 - 4.0) / (h - 8.0), 0.0, 1.0);
    return QColor(static_cast<int>(std::lround(255 - 55 * f)), static_cast<int>(std::lround(255 - 55 * f)),
                  static_cast<int>(std::lround(255 - 49 * f)));
  };
  int top = -1, bottom = -1, top_x = 0, bottom_x = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) == 255) {
        // Only fully opaque pixels are used, since the letters' soft edges carry partial alpha.
        // The scan goes row by row, so the first hit is the highest such pixel and the last one
        // the lowest.
        if (top < 0) top = y, top_x = x;
        bottom = y, bottom_x = x;
      }
  // Stops the test if no opaque pixel was found, since top would still be -1 and the reads below
  // would fall outside the image.
  ASSERT_GE(top, 4);
  ASSERT_GT(bottom, top + 30);
  EXPECT_TRUE(near_color(image.pixelColor(top_x, top), gradient(top), 2));
  // A loose limit, because the letters begin somewhat below the top of the gradient and are
  // already a little darker than white there. The bottom check allows for the same effect.
  EXPECT_TRUE(near_color(image.pixelColor(top_x, top), Qt::white, 12));
  EXPECT_TRUE(near_color(image.pixelColor(bottom_x, bottom), gradient(bottom), 2));
  EXPECT_TRUE(near_color(image.pixelColor(bottom_x, bottom), QColor(0xC8, 0xC8, 0xCE), 14));
  // No background: the margins are clear, and so are the gaps between letters on the middle row.
  for (const QPoint p : {QPoint(0, 0), QPoint(5, h / 2), QPoint(image.width() - 5, h / 2), QPoint(image.width() / 2, 1)})
    EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x() << "," << p.y();
  // Counts each change from ink to clear along one row slightly below the middle. The end of the
  // last letter counts too, so six letters standing apart give at least six.
  const int row = (top + bottom) / 2 + 6;
  int gaps = 0;
  bool inked = false;
  for (int x = 0; x < image.width(); ++x) {
    const bool now = qAlpha(image.pixel(x, row)) > 0;
    if (inked && !now) ++gaps;
    inked = now;
  }
  EXPECT_GE(gaps, 6);
}

TEST_F(LoginMarksTest, ANullPixmapPaintsTheGlowAlone) {
  // The braces matter: with round brackets around QPixmap() this line would declare a function and
  // not a mark.
  LogoMark mark{QPixmap()};
  EXPECT_EQ(mark.size(), QSize(160, 160));
  EXPECT_EQ(mark.minimumSize(), mark.maximumSize());
  EXPECT_EQ(LogoMark::SIZE, 104);
  const QImage image = widget_test::paint(mark);
  EXPECT_TRUE(near_color(image.pixelColor(80, 80), QColor(255, 255, 255, 26), 1));
  // The glow falls from alpha 26 in the middle to 8 at 44 px out, and to nothing at the widget's
  // edge, 80 px out.
  EXPECT_TRUE(near_color(image.pixelColor(80 + 44, 80), QColor(255, 255, 255, 8), 1));
  EXPECT_TRUE(near_color(image.pixelColor(80, 80 - 44), QColor(255, 255, 255, 8), 1));
  EXPECT_EQ(qAlpha(image.pixel(159, 80)), 0);
  EXPECT_EQ(qAlpha(image.pixel(80, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  // The centres of pixels 30 and 129 are both 49.5 px from the middle at 80, so equal alpha shows
  // that the glow is centred.
  EXPECT_EQ(qAlpha(image.pixel(30, 30)), qAlpha(image.pixel(129, 129)));
}

TEST_F(LoginMarksTest, TheIconFillsItsSquareTwentyEightPixelsIn) {
  const QColor blue(0x2A, 0x7B, 0xDE);
  LogoMark mark(solid({104, 104}, blue));
  const QImage image = widget_test::paint(mark);
  // The icon starts at (160 − 104) / 2 = 28 and covers 104 px, so 131 is its last pixel and 132
  // the first outside. The points just beyond it may hold only the faint glow.
  for (const QPoint p : {QPoint(28, 28), QPoint(131, 131), QPoint(28, 131), QPoint(80, 80)})
    EXPECT_TRUE(near_color(image.pixelColor(p), blue, 0)) << p.x() << "," << p.y();
  for (const QPoint p : {QPoint(27, 27), QPoint(132, 132), QPoint(27, 80), QPoint(80, 132)})
    EXPECT_LT(qAlpha(image.pixel(p)), 40) << p.x() << "," << p.y();

  // A picture much larger than the square is scaled down to it: 56 px from 28 to 83, inside a
  // widget of 112.
  SmallLogo small(solid({512, 512}, blue));
  EXPECT_EQ(small.size(), QSize(112, 112));
  EXPECT_EQ(small.side(), 56);
  const QImage little = widget_test::paint(small);
  EXPECT_TRUE(near_color(little.pixelColor(28, 28), blue, 0));
  EXPECT_TRUE(near_color(little.pixelColor(83, 83), blue, 0));
  EXPECT_LT(qAlpha(little.pixel(27, 27)), 40);
  EXPECT_LT(qAlpha(little.pixel(84, 84)), 40);
  EXPECT_EQ(qAlpha(little.pixel(111, 56)), 0);
}

TEST_F(LoginMarksTest, AMarkFromASourceAsksForItsPictureOnceAtItsFirstPaint) {
  const QColor blue(0x2A, 0x7B, 0xDE);
  int asked = 0;
  // The function only counts and returns a picture, so the counter shows when it is called.
  // Building the mark and asking for its size must not trigger it.
  LogoMark lazy(LogoMark::Source([&] {
    ++asked;
    return solid({104, 104}, blue);
  }));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(lazy.size(), QSize(160, 160));
  LogoMark ready(solid({104, 104}, blue));
  const QImage first = widget_test::paint(lazy);
  // The very first paint must already contain the picture, exactly as in a mark that was given its
  // pixmap directly. The second paint then has to reuse it, leaving the count at 1.
  EXPECT_EQ(first, widget_test::paint(ready));
  EXPECT_EQ(widget_test::paint(lazy), first);
  EXPECT_EQ(asked, 1);
}

TEST_F(LoginMarksTest, AWidePixmapIsStretchedToTheSquare) {
  // Red on the left half, green on the right, blue along the bottom quarter.
  QPixmap wide(200, 100);
  wide.fill(Qt::red);
  {
    // The inner block ends the painter before the pixmap is handed to the mark, as a pixmap should
    // not be copied while it is still being painted on.
    QPainter p(&wide);
    p.fillRect(100, 0, 100, 100, Qt::green);
    p.fillRect(0, 75, 200, 25, Qt::blue);
  }
  LogoMark mark(wide);
  const QImage image = widget_test::paint(mark);
  // The 200 × 100 picture has to fill the whole 104 px square. If its proportions were kept by
  // fitting it inside, it would be 52 px high and the corner points would show only glow.
  EXPECT_TRUE(near_color(image.pixelColor(30, 30), Qt::red, 0));
  EXPECT_TRUE(near_color(image.pixelColor(129, 30), Qt::green, 0));
  EXPECT_TRUE(near_color(image.pixelColor(30, 129), Qt::blue, 0));
  EXPECT_TRUE(near_color(image.pixelColor(129, 129), Qt::blue, 0));
  // The blue band starts at 75% of the height, 0.75 × 104 = 78 px down, which is y 106 in the
  // widget. Row 100 is therefore still red.
  EXPECT_TRUE(near_color(image.pixelColor(30, 100), Qt::red, 0));  // above the stretched quarter
}

TEST_F(LoginMarksTest, BothMarksPaintTheSamePixelsUnderEveryThemeAndLook) {
  Wordmark word;
  LogoMark logo(solid({104, 104}, QColor(0x2A, 0x7B, 0xDE)));
  theme::set_tahoe(true);
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  // The same two widgets live through all the changes below, so a reaction to a theme switch would
  // show up as well as a colour read while painting. These images, made under a third theme, are
  // the reference for all four combinations.
  const QImage word_rest = widget_test::paint(word), logo_rest = widget_test::paint(logo);
  for (const char* id : {"ember", "aurora"})
    for (const bool tahoe : {true, false}) {
      theme::set_tahoe(tahoe);
      theme::apply_theme(qApp, QString::fromLatin1(id));
      EXPECT_EQ(look_test::worst_gap(widget_test::paint(word), word_rest), 0) << id << tahoe;
      EXPECT_EQ(look_test::worst_gap(widget_test::paint(logo), logo_rest), 0) << id << tahoe;
    }
}

}  // namespace
