// The leaves, the flying dot and the completion burst: their geometry and fades frame by frame,
// what they refuse to draw, and the burst's pixels half-way.
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "look/anim_overlays.h"
#include "look/glass_paint.h"
#include "look/theme.h"
#include "tests/look/look_test_support.h"

namespace {

using anim::LeaveStyle;

// Delivers the pending deleteLater calls, which would otherwise wait for an event loop that these
// tests never run.
void drain_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(LeaveGeometry, EndsAndHalvesRoundToEven) {
  struct Case {
    const char* what;
    QRect start;
    LeaveStyle style;
    double v;
    QRect want;
  };
  // QRect(10, 20, 100, 40) ends at 109 and 59, so its centre is (59, 39). At the start half the
  // size comes off, giving (9, 19), one pixel up and left of the original. At the end 39 - 17.5 =
  // 21.5 rounds to the even 22. The slide adds 135 to -5, and the fold takes 2.5 to the even 2.
  const std::vector<Case> cases = {
      // Centre (59, 39) kept: 88 x 35 from 40 x 0.88 = 35.2.
      {"shrink ends", QRect(10, 20, 100, 40), LeaveStyle::shrink, 1.0, QRect(15, 22, 88, 35)},
      // Around QRect's centre, which leans to the top left for even sides.
      {"shrink starts", QRect(10, 20, 100, 40), LeaveStyle::shrink, 0.0, QRect(9, 19, 100, 40)},
      {"slide ends 135 px right", QRect(-5, 7, 300, 30), LeaveStyle::slide, 1.0, QRect(130, 7, 300, 30)},
      {"fold ends 1 px at the top", QRect(3, 4, 120, 48), LeaveStyle::fold, 1.0, QRect(3, 4, 120, 1)},
      {"fold half of 5 is 2", QRect(0, 0, 10, 5), LeaveStyle::fold, 0.5, QRect(0, 0, 10, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(anim::_leave_geometry(c.start, c.style, c.v), c.want);
  }
}

// A shown window with one plain item in it. The item is not a label, so labels directly under the
// window are the ghosts that a leave has made.
class Overlays : public look_test::LookTest {
 protected:
  void SetUp() override {
    // Must run first: without it the saved state stays empty and TearDown would unset a runtime
    // folder that was set before the test.
    LookTest::SetUp();
    window.resize(400, 300);
    item = new QWidget(&window);
    item->setGeometry(40, 50, 300, 40);
    // A leave, a dot and a burst are all refused in a hidden window, so the window has to be
    // showing before each test begins.
    window.show();
  }
  QList<QLabel*> ghosts() { return window.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly); }
  QWidget window;
  QWidget* item;
};

TEST_F(Overlays, SnapshotOfAPartStartsAtItsGlobalCorner) {
  const anim::Shot whole = anim::snapshot(item);
  EXPECT_EQ(whole.rect, QRect(item->mapToGlobal(QPoint(0, 0)), QSize(300, 40)));
  // The part is given in the item's own coordinates and the result in global ones, so (10, 5) is
  // added to the item's global corner.
  const anim::Shot part = anim::snapshot(item, QRect(10, 5, 50, 20));
  EXPECT_EQ(part.rect, QRect(item->mapToGlobal(QPoint(10, 5)), QSize(50, 20)));
  // The picture is in device pixels: on a screen with ratio 2 it would be 100 x 40, and dividing
  // brings it back to 50 x 20.
  EXPECT_EQ(part.image.size() / part.image.devicePixelRatio(), QSize(50, 20));
}

TEST_F(Overlays, BothFlagsSlideWithInCubicAndTheGhostGoesAtTheEnd) {
  const anim::Shot shot = anim::snapshot(item);
  // With both flags set the slide wins: the height stays 40 to the end instead of folding to 1.
  QPointer<QVariantAnimation> a = anim::ghost_away(&window, shot, {.fold = true, .slide = true, .duration = 300});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->easingCurve().type(), QEasingCurve::InCubic);
  ASSERT_EQ(ghosts().size(), 1);
  QPointer<QLabel> ghost = ghosts().front();
  EXPECT_TRUE(ghost->testAttribute(Qt::WA_TransparentForMouseEvents));
  // The shot carries a global rectangle; the ghost is placed in the window's coordinates, right
  // over the item.
  EXPECT_EQ(ghost->geometry(), QRect(40, 50, 300, 40));
  a->setCurrentTime(300);
  // 135 px to the right of 40, for a width of 300.
  EXPECT_EQ(ghost->geometry(), QRect(175, 50, 300, 40));
  // The ghost can still be read at the end because its deletion is only posted; the drain below
  // carries it out.
  EXPECT_EQ(qobject_cast<QGraphicsOpacityEffect*>(ghost->graphicsEffect())->opacity(), 0.0);
  drain_deletions();
  EXPECT_FALSE(ghost);
  EXPECT_FALSE(a);
}

TEST_F(Overlays, ShrinkAndFoldUseInOut) {
  const anim::Shot shot = anim::snapshot(item);
  for (bool fold : {false, true}) {
    auto a = anim::ghost_away(&window, shot, {.fold = fold});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->easingCurve().type(), QEasingCurve::InOutCubic);
    // Neither round gives a duration, so this is the default.
    EXPECT_EQ(a->duration(), 230);
    a->stop();
  }
}

TEST_F(Overlays, NothingWithoutAShotOrOnAHiddenHost) {
  // Taken while the window shows, so the refusal after hiding comes from the host and not from a
  // missing shot.
  const anim::Shot shot = anim::snapshot(item);
  EXPECT_FALSE(anim::ghost_away(&window, std::nullopt));
  EXPECT_FALSE(anim::ghost_away(nullptr, shot));
  window.hide();
  EXPECT_FALSE(anim::ghost_away(&window, shot));
  EXPECT_TRUE(ghosts().isEmpty());
}

TEST_F(Overlays, ZeroDurationEndsTransparentThenGoes) {
  // The last step is applied before the call returns, so the opacity is already 0 without moving
  // any clock. The label itself stays until deletions are delivered.
  anim::ghost_away(&window, anim::snapshot(item), {.duration = 0});
  ASSERT_EQ(ghosts().size(), 1);
  QPointer<QLabel> ghost = ghosts().front();
  EXPECT_EQ(qobject_cast<QGraphicsOpacityEffect*>(ghost->graphicsEffect())->opacity(), 0.0);
  drain_deletions();
  EXPECT_FALSE(ghost);
}

TEST(FlyingDot, ArcAndFade) {
  EXPECT_DOUBLE_EQ(anim::_dot_lift(QPoint(0, 0), QPoint(50, 300)), 140.0);
  // The next check uses this lift: the middle of the straight line, (100, 80), rises to (100, 40),
  // and half of the 28 px side taken off gives the corner (86, 26).
  EXPECT_DOUBLE_EQ(anim::_dot_lift(QPoint(0, 80), QPoint(200, 80)), 40.0);
  // Half-way: 40 px above the straight line between equal heights.
  EXPECT_EQ(anim::_dot_top_left(QPoint(0, 80), QPoint(200, 80), 40.0, 28, 0.5), QPoint(86, 26));
  // Full until 0.8, then falling evenly to nothing at 1.0, so 0.9 is half. That check has a
  // tolerance because tenths are not exact in binary.
  EXPECT_DOUBLE_EQ(anim::_dot_opacity(0.8), 1.0);
  EXPECT_NEAR(anim::_dot_opacity(0.9), 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(anim::_dot_opacity(1.0), 0.0);
}

TEST_F(Overlays, DotStartsCentredOnItsStartAndLandsOnItsEnd) {
  // Both ends are passed in global coordinates, while the dot's geometry below is in the window's.
  const QPoint from = window.mapToGlobal(QPoint(60, 250));
  const QPoint to = window.mapToGlobal(QPoint(300, 40));
  QPointer<QVariantAnimation> a = anim::fly_dot(&window, from, to, QStringLiteral("#4A9FFF"));
  ASSERT_TRUE(a);
  auto* dot = window.findChild<anim::Dot*>();
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->size(), QSize(28, 28));
  // The start (60, 250) less half the dot's side, 14.
  EXPECT_EQ(dot->geometry().topLeft(), QPoint(46, 236));
  EXPECT_TRUE(dot->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(a->easingCurve().type(), QEasingCurve::InOutCubic);
  // The full default duration. The dot lands centred on (300, 40), so its corner is at (286, 26),
  // fully faded but not yet deleted.
  a->setCurrentTime(420);
  EXPECT_EQ(dot->geometry().topLeft(), QPoint(286, 26));
  EXPECT_EQ(qobject_cast<QGraphicsOpacityEffect*>(dot->graphicsEffect())->opacity(), 0.0);
  window.hide();
  EXPECT_FALSE(anim::fly_dot(&window, from, to, QStringLiteral("#4A9FFF")));
  EXPECT_FALSE(anim::fly_dot(nullptr, from, to, QStringLiteral("#4A9FFF")));
}

// The burst as painted on a clear image, unpremultiplied.
QImage paint_burst(anim::Burst& burst) {
  QImage image(anim::Burst::SIDE, anim::Burst::SIDE, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds whatever was in memory, so it has to be cleared before pixels are compared.
  image.fill(Qt::transparent);
  // DrawChildren without DrawWindowBackground keeps the widget's background out of the picture, so
  // a pixel that the burst leaves alone stays at alpha 0.
  burst.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image.convertToFormat(QImage::Format_ARGB32);
}

TEST_F(Overlays, BurstHalfWay) {
  const QColor success = glass_paint::_parse_color(theme::current_tokens().success);
  const QColor accent = glass_paint::_parse_color(theme::current_tokens().accent);
  QPointer<QVariantAnimation> a = anim::celebrate(item);
  ASSERT_TRUE(a);
  auto* burst = window.findChild<anim::Burst*>();
  ASSERT_NE(burst, nullptr);
  // Centred on the item's centre (189, 69), in the window.
  EXPECT_EQ(burst->geometry(), QRect(141, 21, 96, 96));
  EXPECT_TRUE(burst->testAttribute(Qt::WA_TransparentForMouseEvents));
  // Sets the frame directly on the widget; the animation's own clock is moved only at the end of
  // the test.
  burst->set_progress(0.5);
  const QImage img = paint_burst(*burst);
  // Ring: radius 24, pen 1.9, alpha 0.425; the pixel just inside it on the right.
  QColor ring = success;
  ring.setAlphaF(0.425f);
  // The ring crosses the row at 48 + 24 = 72, and its 1.9 px pen covers 71.05 to 72.95. Pixel 71
  // spans 71 to 72 and is almost fully covered; the tolerance takes up the rest.
  EXPECT_TRUE(look_test::near_color(img.pixelColor(71, 47), ring, 14));
  EXPECT_EQ(img.pixelColor(68, 47).alpha(), 0);  // inside the ring, between the pen and the sparks
  // This pixel is 28 px out, about as far as the sparks, but the first spark is turned 0.3 radians
  // from the horizontal and does not reach it.
  EXPECT_EQ(img.pixelColor(76, 47).alpha(), 0);  // outside it
  // Sparks at 27 px, radius 1.6, alpha 0.45: even ones success, odd ones accent.
  for (int i : {0, 1}) {
    // Ten sparks stand 36 degrees apart, turned by 0.3 radians. Spark 0 is at 48 + 25.79 = 73.79
    // and 48 + 7.98 = 55.98, which floor puts in pixel (73, 55).
    const double angle = 2.0 * std::numbers::pi * i / 10.0 + 0.3;
    const int x = static_cast<int>(std::floor(48 + std::cos(angle) * 27));
    const int y = static_cast<int>(std::floor(48 + std::sin(angle) * 27));
    QColor want = i % 2 == 0 ? success : accent;
    want.setAlphaF(0.45f);
    SCOPED_TRACE(i);
    EXPECT_TRUE(look_test::near_color(img.pixelColor(x, y), want, 14));
    // Allows a faint smoothed edge, well under the spark's own alpha of about 115.
    EXPECT_EQ(img.pixelColor(x + 3, y + 3).alpha() < 40, true);  // past its 1.6 px radius
  }
  burst->set_progress(1.0);
  const QImage end = paint_burst(*burst);
  int visible = 0;
  for (int y = 0; y < end.height(); ++y)
    for (int x = 0; x < end.width(); ++x) visible += end.pixelColor(x, y).alpha() > 0;
  // At full progress both the ring and the sparks have faded out, so removing the widget
  // afterwards makes no visible jump.
  EXPECT_EQ(visible, 0);
  // The end of the default duration, which posts the burst's deletion.
  a->setCurrentTime(620);
  drain_deletions();
  EXPECT_EQ(window.findChild<anim::Burst*>(), nullptr);
}

TEST_F(Overlays, BurstDrawsNothingInAHiddenWindow) {
  window.hide();
  EXPECT_FALSE(anim::celebrate(item));
  EXPECT_FALSE(anim::celebrate(nullptr));
  EXPECT_EQ(window.findChild<anim::Burst*>(), nullptr);
}

}  // namespace
