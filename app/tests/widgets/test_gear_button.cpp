/*
 * Tests the gear button in two ways: its outline is probed point by point as a path, without
 * painting, and its colours are read from pixels of the painted widget. Both rely on the button
 * being 30 px square, with the gear centred on (15, 15).
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/gear_button.h"

namespace {

class Gear : public look_test::LookTest {};

TEST_F(Gear, IsAThirtyPixelSquareNamedForProjects) {
  GearButton b;
  EXPECT_EQ(b.size(), QSize(30, 30));
  EXPECT_EQ(b.accessibleName(), QStringLiteral("Project options"));
  EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(b.focusPolicy(), Qt::StrongFocus);  // the abstract button's own
}

TEST_F(Gear, HasEightFlatTeethAroundAHole) {
  const QPainterPath gear = GearButton::gear_path({15, 15});
  auto at = [](double r, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return QPointF(15 + r * std::cos(a), 15 + r * std::sin(a));
  };
  for (int k = 0; k < 8; ++k) {
    // Eight teeth stand 45 degrees apart, the first centred on 11.25, so half a step of 22.5 lands
    // in the middle of a gap: tooth 1 is at 56.25 and the gap after it at 78.75.
    const double tooth = 45.0 * k + 11.25;
    EXPECT_TRUE(gear.contains(at(7.5, tooth))) << k;        // inside a tooth
    EXPECT_FALSE(gear.contains(at(7.5, tooth + 22.5))) << k;  // between two teeth
    EXPECT_TRUE(gear.contains(at(4.5, tooth + 22.5))) << k;   // the body
  }
  EXPECT_FALSE(gear.contains(QPointF(15, 15)));  // the hole
  // The same direction as the first tooth but beyond its tip, which bounds the teeth between
  // radius 7.5 and 8.5.
  EXPECT_FALSE(gear.contains(at(8.5, 11.25)));
}

TEST_F(Gear, BrightensOnASquareWhileDownAndTakesTheThemeAtEachPaint) {
  GearButton b;
  const QPoint body(15 + 5, 15);  // on the gear's body, right of the hole
  const QPoint corner(15, 2);     // the square only, above the gear
  QImage rest = widget_test::paint(b);
  EXPECT_TRUE(look_test::near_color(rest.pixelColor(body), QColor(theme::colors().TEXT_MUTED), 2));
  // At rest there is no square behind the gear, so this corner is fully clear.
  EXPECT_EQ(rest.pixelColor(corner).alpha(), 0);
  b.setDown(true);
  QImage down = widget_test::paint(b);
  EXPECT_TRUE(look_test::near_color(down.pixelColor(body), QColor(theme::colors().TEXT), 2));
  EXPECT_TRUE(look_test::near_color(down.pixelColor(corner), QColor(255, 255, 255, 22), 2));
  b.setDown(false);
  b.setFocus();
  EXPECT_EQ(widget_test::paint(b), rest);  // focus adds nothing
}

}  // namespace
