// The colour dot: its size, the ring and its colour by state, the disc that shrinks inside the
// ring, and a new colour or theme shown at the next paint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/settings/color_dot.h"

using look_test::near_color;
using widget_test::paint;

namespace {

class ColorDotTest : public look_test::LookTest {};

struct DotLook {
  const char* what;
  bool ringed, keyboard, hover;
  const QString theme::ThemeTokens::*edge;   // the ring on the dot's edge; null: none
  const QString theme::ThemeTokens::*inner;  // a ring just inside the keyboard's; null: none
};

TEST_F(ColorDotTest, RingAndDiscByState) {
  theme::apply_theme(qApp, QStringLiteral("forest"));
  const theme::ThemeTokens& t = theme::current_tokens();
  using T = theme::ThemeTokens;
  const DotLook looks[] = {
      {"rest", false, false, false, nullptr, nullptr},
      {"hover", false, false, true, &T::line_strong, nullptr},
      {"ringed", true, false, false, &T::text, nullptr},
      {"the keyboard's ring", false, true, false, &T::accent, nullptr},
      {"the keyboard's ring round the pointer's", false, true, true, &T::accent, &T::line_strong},
      {"the keyboard's ring round the choice's", true, true, true, &T::accent, &T::text},
  };
  const QColor fill("#4A9FFF");
  for (const DotLook& look : looks) {
    SCOPED_TRACE(look.what);
    QWidget window;
    auto* dot = new ColorDot(fill.name(), 22, &window);
    ASSERT_EQ(dot->size(), QSize(22, 22));
    dot->ringed = look.ringed;
    dot->setAttribute(Qt::WA_UnderMouse, look.hover);
    if (look.keyboard) {
      window.show();
      QApplication::setActiveWindow(&window);
      app_testing::focus_by_tab(dot);
      ASSERT_TRUE(dot->hasFocus());
    }
    const QImage img = paint(*dot);
    EXPECT_TRUE(near_color(img.pixelColor(11, 11), fill, 2)) << "the centre";
    EXPECT_TRUE(near_color(img.pixelColor(11, 7), fill, 2)) << "inside every disc (radius 5.1 and more)";
    // On the edge's stroke: radius 9.5 on the 8.8 to 10.8 of a choice's or the pointer's ring,
    // 10.5 on the keyboard's 9.2 to 11.
    const QColor on_edge = img.pixelColor(11, look.keyboard ? 0 : 1);
    // Radius 7.5: the 8.0 disc without a ring; the gap inside a ring; the inner ring (6.6 to 8.6)
    // under the keyboard ring's faint wash.
    const QColor inside = img.pixelColor(11, 3);
    if (look.edge) {
      EXPECT_TRUE(near_color(on_edge, QColor(t.*look.edge), look.keyboard ? 12 : 3));
    } else {
      EXPECT_EQ(on_edge.alpha(), 0);
    }
    if (look.inner) {
      EXPECT_TRUE(near_color(inside, QColor(t.*look.inner), 14));
    } else if (look.edge) {
      EXPECT_LT(inside.alpha(), 40) << "the disc shrank to 6.5";
    } else {
      EXPECT_TRUE(near_color(inside, fill, 30)) << "the disc's radius is 8.0";
    }
  }
}

// Focus a click gives wears no ring: the keyboard's ring is the keyboard's.
TEST_F(ColorDotTest, FocusByTheMouseWearsNoRing) {
  QWidget window;
  auto* dot = new ColorDot(QStringLiteral("#4A9FFF"), 22, &window);
  window.show();
  QApplication::setActiveWindow(&window);
  const QImage bare = paint(*dot);
  dot->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(dot->hasFocus());
  EXPECT_EQ(paint(*dot), bare);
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
