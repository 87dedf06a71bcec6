// The colour dot: its size, the ring and its colour by state, the disc that shrinks inside the
// ring, and a new colour or theme shown at the next paint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/settings/color_dot.h"

using look_test::near_color;
using widget_test::paint;

namespace {

class ColorDotTest : public look_test::LookTest {};

struct DotLook {
  const char* what;
  bool ringed, focus, hover;
  const QString theme::ThemeTokens::*ring;  // null: no ring
};

TEST_F(ColorDotTest, RingAndDiscByState) {
  theme::apply_theme(qApp, QStringLiteral("forest"));
  const theme::ThemeTokens& t = theme::current_tokens();
  const DotLook looks[] = {
      {"rest", false, false, false, nullptr},
      {"hover", false, false, true, &theme::ThemeTokens::line_strong},
      {"focus", false, true, false, &theme::ThemeTokens::accent},
      {"focus beats hover", false, true, true, &theme::ThemeTokens::accent},
      {"ringed", true, false, false, &theme::ThemeTokens::text},
      {"ringed beats focus and hover", true, true, true, &theme::ThemeTokens::text},
  };
  const QColor fill("#4A9FFF");
  for (const DotLook& look : looks) {
    SCOPED_TRACE(look.what);
    ColorDot dot(fill.name());
    ASSERT_EQ(dot.size(), QSize(22, 22));
    dot.ringed = look.ringed;
    ASSERT_TRUE(widget_test::pose(dot, look.hover, look.focus));
    const QImage img = paint(dot);
    EXPECT_TRUE(near_color(img.pixelColor(11, 11), fill, 2)) << "the centre";
    EXPECT_TRUE(near_color(img.pixelColor(11, 5), fill, 2)) << "inside both discs (radius 5.5 to 6.5)";
    // Radii 7 to 8 from the centre: the 8.0 disc without a ring; the gap inside the ring with one.
    const QColor gap = img.pixelColor(11, 3);
    // Radii 9 to 10: on the ring's stroke (8.8 to 10.8).
    const QColor on_ring = img.pixelColor(11, 1);
    if (look.ring) {
      EXPECT_LT(gap.alpha(), 40) << "the disc shrank to 6.5";
      EXPECT_TRUE(near_color(on_ring, QColor(t.*look.ring), 3));
    } else {
      EXPECT_TRUE(near_color(gap, fill, 30)) << "the disc's radius is 8.0";
      EXPECT_EQ(on_ring.alpha(), 0);
    }
  }
}

TEST_F(ColorDotTest, NewColourAndThemeShowAtTheNextPaint) {
  ColorDot dot(QStringLiteral("#FF0000"), 26);
  EXPECT_EQ(dot.size(), QSize(26, 26));
  EXPECT_EQ(dot.focusPolicy(), Qt::StrongFocus);
  dot.set_colour(QStringLiteral("#00FF00"));
  EXPECT_EQ(dot.colour, "#00FF00");
  EXPECT_TRUE(near_color(paint(dot).pixelColor(13, 13), QColor("#00FF00"), 2));
  dot.ringed = true;
  theme::apply_theme(qApp, QStringLiteral("honey"));
  EXPECT_TRUE(near_color(paint(dot).pixelColor(13, 1), QColor(theme::current_tokens().text), 3))
      << "the 26 px ring's stroke spans radii 10.8 to 12.8";
}

TEST_F(ColorDotTest, AClickEmitsClickedUnchecked) {
  ColorDot dot(QStringLiteral("#FFB74D"));
  QSignalSpy clicked(&dot, &QAbstractButton::clicked);
  dot.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dot));
  QTest::mouseClick(&dot, Qt::LeftButton);
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_FALSE(clicked.at(0).at(0).toBool());
  EXPECT_FALSE(dot.isChecked());
}

}  // namespace
