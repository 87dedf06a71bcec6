// The update rings: a new widget, the fill geometry and the hand-over from the chase, the calls
// an update makes (chase, fill, success, rest, stall) under a clock the test sets, the easing,
// the frame timer that runs only while something moves, and the number painted in the middle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <limits>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/support/app_test_support.h"
#include "tests/widgets/update/update_rings_test_access.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/painted_text.h"
#include "widgets/sign_in/login_curves.h"
#include "widgets/update/update_rings.h"

namespace {

using login_parts::RingLoader;
using update_parts::UpdateRings;
using Access = update_parts::UpdateRingsTestAccess;

// Rings on a clock that only the test moves.
struct Clocked {
  double now = 100.0;
  UpdateRings rings{UpdateRings::DEFAULT_SIZE, [this] { return now; }};
  // Frames of 16 ms until `seconds` have passed.
  void run(double seconds) {
    for (const double end = now + seconds; now < end - 1e-9;) {
      now += 0.016;
      Access::tick(rings);
    }
  }
};

class UpdateRingsTest : public look_test::LookTest {};

TEST_F(UpdateRingsTest, ANewWidgetIsAStillChaseWithNoTimer) {
  Clocked c;
  EXPECT_EQ(c.rings.size(), QSize(132, 132));
  EXPECT_EQ(c.rings.accessibleName(), QStringLiteral("Update progress"));
  EXPECT_EQ(c.rings.percent(), 0);
  EXPECT_EQ(c.rings.value(), 0.0);
  EXPECT_FALSE(c.rings.live());
  EXPECT_TRUE(c.rings.show_percent());
  c.rings.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.rings));
  EXPECT_FALSE(c.rings.running());
  EXPECT_EQ(c.rings.time(), 0.0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.rings._head(i, 0.0), c.rings.RingLoader::_head(i, 0.0));
}

TEST_F(UpdateRingsTest, TheFillGeometryAndTheHandOverFromTheChase) {
  Clocked c;
  UpdateRings& r = c.rings;
  Access::hand_over(r, 0.0, 100.0, 120.0, 0.0);
  Access::set_shown(r, 0.5);
  EXPECT_DOUBLE_EQ(Access::fill(r, 0), 0.5);
  EXPECT_NEAR(Access::fill(r, 1), 0.4819, 1e-4);
  EXPECT_NEAR(Access::fill(r, 2), 0.4624, 1e-4);
  // H 100, no speed, fill 0.25 (ring 0 at shown 0.25), halfway through the blend: 50.
  Access::set_shown(r, 0.25);
  EXPECT_NEAR(r._head(0, 0.4), 50.0, 1e-9);
  // H 80: the top a turn on; a truncating remainder would give a goal of 90 and stick, then jump.
  Access::set_shown(r, 0.0);
  Access::hand_over(r, 0.0, 80.0, 120.0, 0.0);
  EXPECT_NEAR(r._head(0, 0.4), 80.0 - 350.0 * 0.5, 1e-9);
  EXPECT_EQ(r._head(0, UpdateRings::BLEND), 90.0);
  // H at the top: it stays there, then follows the fill.
  Access::hand_over(r, 0.0, 90.0, 120.0, 0.0);
  Access::set_shown(r, 0.25);
  EXPECT_NEAR(r._head(0, 0.4), 90.0 - 360.0 * 0.25 * 0.5, 1e-9);
  EXPECT_EQ(r._head(0, 5.0), 90.0 - 360.0 * 0.25);
  // A fast ring's slope caps at 2.5: past the goal on the way, at rest on it at the end.
  Access::hand_over(r, 0.0, 90.0, 120.0, 1e6);
  EXPECT_NEAR(r._head(0, 0.4), 90.0 - 90.0 * login_parts::_launch(0.5, 2.5), 1e-9);
  // An empty ring is a 3° stub at the top; lengths blend smoothly from the chase's.
  Access::set_shown(r, 0.0);
  EXPECT_EQ(r._length(2, 5.0), 3.0);
  EXPECT_NEAR(r._length(0, 0.4), 120.0 + (3.0 - 120.0) * 0.5, 1e-9);
  // Off the chase the tails even out to at least 0.6 of the blend's smoothstep.
  Access::set_clock(r, 0.4);
  EXPECT_GE(r._state(0, std::nullopt).solid, 0.3 - 1e-12);
  Access::set_clock(r, 2.0);
  EXPECT_GE(r._state(1, std::nullopt).solid, 0.6);
}

TEST_F(UpdateRingsTest, LeavingTheChaseRecordsTheBasesMotionAndReducedMotionBlendsAtOnce) {
  Clocked c;
  UpdateRings& r = c.rings;
  r.spin();
  c.run(0.5);
  const double t = r.time();
  r.setValue(50);
  const auto* from = Access::record(r);
  ASSERT_NE(from, nullptr);
  RingLoader plain;
  for (std::size_t i = 0; i < 3; ++i) {
    const int ring = static_cast<int>(i);
    EXPECT_EQ(from->head[i], plain._head(ring, t));
    EXPECT_EQ(from->length[i], plain._length(ring, t));
    EXPECT_NEAR(from->speed[i], std::abs(plain._head(ring, t + 0.01) - plain._head(ring, t)) / 0.01, 1e-9);
  }
  // Right after, the rings stand where the chase had them: no jump.
  EXPECT_NEAR(r._head(0, t), plain._head(0, t), 1e-9);

  app_testing::ScopedEnv env("ORVANE_REDUCE_MOTION", std::string("1"));
  Clocked still;
  still.rings.spin();
  still.rings.setValue(50);
  EXPECT_EQ(Access::blend(still.rings, still.rings.time()), 1.0);
}

TEST_F(UpdateRingsTest, AFillCountsUpEasesAndNeverGoesBack) {
  Clocked c;
  UpdateRings& r = c.rings;
  r.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&r));
  r.spin();
  EXPECT_TRUE(r.running());
  r.setValue(0);
  EXPECT_EQ(Access::record(r), nullptr) << "0 leaves the chase";
  r.setValue(50);
  EXPECT_EQ(r.percent(), 50);
  EXPECT_EQ(r.shown(), 0.0);
  c.run(0.8);
  EXPECT_EQ(Access::blend(r, r.time()), 1.0);
  EXPECT_GT(r.shown(), 0.3);
  r.setValue(30);
  EXPECT_EQ(r.percent(), 50);
  r.setValue(42.5);
  EXPECT_EQ(r.percent(), 50);
  // NaN changes nothing; infinities clamp.
  r.setValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(r.percent(), 50);
  EXPECT_FALSE(r.succeeding());
  r.setValue(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(r.percent(), 50);

  // From empty to full at 16 ms frames: within 0.0005 after about 106 frames, then it snaps.
  Clocked e;
  Access::hand_over(e.rings, 0.0, 90.0, 120.0, 0.0);
  e.rings.setValue(99.9);
  int frames = 0;
  while (e.rings.shown() != Access::target(e.rings) && frames < 1000) {
    e.now += 0.016;
    Access::tick(e.rings);
    ++frames;
  }
  EXPECT_NEAR(frames, 107, 2);
  EXPECT_FALSE(e.rings.succeeding()) << "99.9 stays short of the success";
  // A late frame eases by at most 0.1 s.
  Clocked p;
  Access::hand_over(p.rings, 0.0, 90.0, 120.0, 0.0);
  p.rings.setValue(100 - 1e-9);
  p.now += 5.0;
  Access::tick(p.rings);
  EXPECT_NEAR(p.rings.shown(), 1.0 - std::exp(-0.45), 1e-6);
}

TEST_F(UpdateRingsTest, OneHundredPlaysOneSuccessAndTheTimerStopsOnceSettled) {
  Clocked c;
  UpdateRings& r = c.rings;
  r.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&r));
  r.spin();
  c.run(0.25);
  r.setValue(150);
  EXPECT_EQ(r.percent(), 100);
  EXPECT_TRUE(r.succeeding());
  EXPECT_EQ(r.accessibleName(), QStringLiteral("Update verified"));
  c.run(0.5);
  const double elapsed = *r._success_elapsed();
  r.setValue(100);
  EXPECT_EQ(*r._success_elapsed(), elapsed) << "a second 100 restarted it";
  c.run(1.3);
  EXPECT_TRUE(r.settled());
  EXPECT_FALSE(r.running());
  EXPECT_TRUE(r.succeeding());
  r.spin();
  EXPECT_FALSE(r.succeeding());
  EXPECT_EQ(Access::record(r), nullptr);
  EXPECT_EQ(Access::dim(r), 1.0);
  EXPECT_EQ(r.accessibleName(), QStringLiteral("Loading"));
}

TEST_F(UpdateRingsTest, RestAndStallHoldStillAndTheTimerStops) {
  Clocked c;
  UpdateRings& r = c.rings;
  r.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&r));
  r.rest();
  EXPECT_EQ(r.shown(), 0.0);
  EXPECT_EQ(r.percent(), 100);
  EXPECT_FALSE(r.show_percent());
  EXPECT_TRUE(r.running());
  c.run(2.0);
  EXPECT_EQ(r.shown(), 1.0);
  EXPECT_FALSE(r.running());
  r.rest(false);
  EXPECT_EQ(r.shown(), 1.0);
  EXPECT_FALSE(r.running());

  r.spin();
  r.stall();
  EXPECT_EQ(r.shown(), 1.0);
  EXPECT_EQ(Access::dim(r), 0.42);
  c.run(0.032);
  EXPECT_FALSE(r.running());

  r.spin();
  r.setValue(40);
  c.run(0.1);
  r.stall();
  EXPECT_EQ(r.shown(), 0.4);
  EXPECT_EQ(Access::dim(r), 0.42);
  c.run(0.032);
  EXPECT_FALSE(r.running());

  r.spin();
  EXPECT_EQ(Access::dim(r), 1.0);
  EXPECT_EQ(Access::blend(r, r.time()), 0.0);
  r.hide();
  EXPECT_FALSE(r.running());
  Clocked hidden;
  hidden.rings.spin();
  EXPECT_FALSE(hidden.rings.running());
  hidden.rings.show();
  EXPECT_TRUE(hidden.rings.running());

  app_testing::ScopedEnv env("ORVANE_REDUCE_MOTION", std::string("1"));
  Clocked still;
  still.rings.rest();
  EXPECT_EQ(still.rings.shown(), 1.0);
}

TEST_F(UpdateRingsTest, TheNumberTheStallAndTheCheckInPixels) {
  Clocked c;
  UpdateRings& r = c.rings;
  const QColor text = controls::_color(theme::current_tokens().text);
  auto inked = [&](const QImage& image) {
    int n = 0;
    for (int y = 56; y < 76; ++y)
      for (int x = 46; x < 86; ++x)
        if (look_test::near_color(image.pixelColor(x, y), text, 40)) ++n;
    return n;
  };
  r.spin();
  c.run(0.5);
  EXPECT_EQ(inked(widget_test::paint(r)), 0) << "a number while chasing";
  r.setValue(42);
  Access::set_shown(r, 0.42);
  EXPECT_EQ(inked(widget_test::paint(r)), 0) << "the number at the hand-over's start";
  c.run(0.5);
  Access::set_shown(r, 0.42);
  const QImage filling = widget_test::paint(r);
  EXPECT_GT(inked(filling), 20);
  // The same text in the same font, drawn alone, lands on the same pixels.
  QImage alone(r.size(), QImage::Format_ARGB32_Premultiplied);
  alone.fill(Qt::transparent);
  {
    QPainter p(&alone);
    p.setFont(sized_font(r.font(), 15, QFont::Bold));
    p.setPen(text);
    p.drawText(QRect(QPoint(), r.size()), Qt::AlignCenter, QStringLiteral("42%"));
  }
  const QImage text_only = alone.convertToFormat(QImage::Format_ARGB32);
  int matched = 0, drawn = 0;
  for (int y = 0; y < text_only.height(); ++y)
    for (int x = 0; x < text_only.width(); ++x)
      if (qAlpha(text_only.pixel(x, y)) == 255) {
        ++drawn;
        if (look_test::near_color(filling.pixelColor(x, y), text, 8)) ++matched;
      }
  EXPECT_GT(drawn, 20);
  EXPECT_EQ(matched, drawn);

  // Stalled: the frame at 0.42 of the painter's opacity and no number; ring 0 dimmed.
  r.stall();
  const QImage stalled = widget_test::paint(r);
  QImage dimmed(r.size(), QImage::Format_ARGB32_Premultiplied);
  dimmed.fill(Qt::transparent);
  {
    QPainter p(&dimmed);
    p.setOpacity(0.42);
    r.paint_frame(p, QRectF(r.rect()));
  }
  EXPECT_EQ(stalled, dimmed.convertToFormat(QImage::Format_ARGB32));
  const QPointF on_ring0(66 + 44.8 * std::cos(0.5), 66 - 44.8 * std::sin(0.5));  // inside ring 0's 42 %
  const int alpha = stalled.pixelColor(on_ring0.toPoint()).alpha();
  EXPECT_GT(alpha, 0.3 * 255);
  EXPECT_LT(alpha, 0.5 * 255);

  // Settled, the check in the done colour.
  r.done_colour = QColor("#81C784");
  r.spin();
  r.setValue(50);
  c.run(1.0);
  r.setValue(100);
  c.run(0.36);
  EXPECT_EQ(inked(widget_test::paint(r)), 0) << "the number 0.36 s into the success";
  c.run(2.0);
  const double side = 2 * 0.33 * 132, left = 66 - 0.33 * 132;
  const QImage settled = widget_test::paint(r);
  EXPECT_TRUE(look_test::near_color(settled.pixelColor(QPointF(left + 0.45 * side, left + 0.67 * side).toPoint()),
                                    r.done_colour, 12));
}

}  // namespace
