// The finale: its picture at named points of the progress (pure, and probed in pixels), and
// how play() drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "look/theme.h"
#include "tests/support/app_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/onboarding/finale.h"

namespace {

using widgets::onboarding::Finale;
using controls::_color;
using look_test::near_color;
using widget_test::near_ink;
using widget_test::paint;
using widget_test::with_alpha;

// Finale::picture(p) gives the numbers for a progress without a widget, and a painted Finale gives
// the pixels for the same moment. The tests move time with setCurrentTime on f->animation() and
// wait on no real clock, so each stage is exact.
class FinaleTest : public widget_test::MotionTest {};

// The widget has to be visible before play(): on a hidden one play() goes straight to progress 1
// and leaves no animation to drive.
std::unique_ptr<Finale> shown_finale() { return widget_test::shown<Finale>(); }

// The picture's pixel at (dx, dy) from the centre.
QColor from_centre(const QImage& img, double dx, double dy) {
  // The widget is 176 px square, so its centre (88, 88) is a corner shared by four pixels.
  // Flooring picks the pixel that holds the point: (18.5, -11.5) reads pixel (106, 76).
  return img.pixelColor(static_cast<int>(std::floor(88 + dx)), static_cast<int>(std::floor(88 + dy)));
}

TEST_F(FinaleTest, NeverPlayedShowsTheCheckInItsDisc) {
  Finale f;
  EXPECT_EQ(f.size(), QSize(176, 176));
  EXPECT_EQ(f.progress(), 1.0);
  EXPECT_FALSE(f.playing());
  const Finale::Picture pic = Finale::picture(1.0);
  EXPECT_EQ(pic.disc_alpha, 255);
  EXPECT_EQ(pic.disc_radius, 44.5);
  ASSERT_EQ(pic.check.size(), 3u);
  EXPECT_EQ(pic.check[0], QPointF(-17, 1));
  EXPECT_EQ(pic.check[1], QPointF(-5, 13));
  EXPECT_EQ(pic.check[2], QPointF(19, -12));
  EXPECT_EQ(pic.track_alpha, (std::array<int, 3>{0, 0, 0}));
  EXPECT_TRUE(pic.sparks.empty());

  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor accent = _color(t.accent), bg = _color(t.bg);
  const QImage img = paint(f);
  // The check, in the background colour, along both strokes and at its three points.
  for (QPointF p : {QPointF(-17, 1), QPointF(-11, 7), QPointF(-5, 13), QPointF(7, 0.5), QPointF(18.5, -11.5)})
    EXPECT_TRUE(near_color(from_centre(img, p.x(), p.y()), bg, 2)) << p.x() << "," << p.y();
  // The opaque disc around it, up to 44.5 px; nothing outside.
  for (QPointF p : {QPointF(0, -20), QPointF(30, 0), QPointF(-30, -10), QPointF(0, 43), QPointF(-43, 0)})
    EXPECT_TRUE(near_color(from_centre(img, p.x(), p.y()), accent, 2)) << p.x() << "," << p.y();
  // 46 is just past the disc's edge. The outer track runs at 58 at the start, and (80, 16) is
  // where the first spark flies at 0.83, so a leftover of either would show here.
  for (QPointF p : {QPointF(46, 0), QPointF(0, -46), QPointF(-60, 0), QPointF(58, 0), QPointF(80, 16)})
    EXPECT_EQ(from_centre(img, p.x(), p.y()).alpha(), 0) << p.x() << "," << p.y();
}

TEST_F(FinaleTest, AtTheStartThreeFaintTracks) {
  auto f = shown_finale();
  f->play();
  ASSERT_TRUE(f->playing());
  EXPECT_EQ(f->progress(), 0.0);
  const Finale::Picture pic = Finale::picture(0.0);
  EXPECT_EQ(pic.radius, (std::array<double, 3>{58, 44, 30}));
  EXPECT_EQ(pic.track_alpha, (std::array<int, 3>{36, 36, 36}));
  for (const auto& span : pic.span) EXPECT_FALSE(span);
  EXPECT_FALSE(pic.disc_alpha);
  EXPECT_TRUE(pic.check.empty());
  EXPECT_TRUE(pic.sparks.empty());

  const theme::ThemeTokens& t = theme::current_tokens();
  const QImage img = paint(*f);
  EXPECT_TRUE(near_ink(from_centre(img, 58, 0), with_alpha(_color(t.accent), 36)));
  EXPECT_TRUE(near_ink(from_centre(img, 0, 44), with_alpha(_color(t.week), 36)));
  EXPECT_TRUE(near_ink(from_centre(img, -30, 0), with_alpha(_color(t.all_time), 36)));
  // The centre, the middle of both gaps (51 between 58 and 44, 37 between 44 and 30), and a point
  // inside the inner and outside the outer ring: tracks drawn too wide would reach them.
  for (QPointF p : {QPointF(0, 0), QPointF(51, 0), QPointF(37, 0), QPointF(0, -23), QPointF(0, 64)})
    EXPECT_EQ(from_centre(img, p.x(), p.y()).alpha(), 0) << p.x() << "," << p.y();
}

TEST_F(FinaleTest, PicturesAlongTheSequence) {
  auto f = shown_finale();
  f->play();
  QPointer<QVariantAnimation> a = f->animation();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->duration(), 1700);
  EXPECT_EQ(a->easingCurve().type(), QEasingCurve::Linear);
  // Paused, the animation moves by setCurrentTime alone. Going back from 1411 to 935 ms is fine,
  // but 1700 has to come last, because reaching the end stops it.
  a->pause();

  // 0.36 (612 ms): the outer ring full, the others on their way; the tracks still at 36.
  a->setCurrentTime(612);
  Finale::Picture pic = Finale::picture(f->progress());
  // Qt counts arc angles in sixteenths of a degree, negative for clockwise, so -5760 is a full
  // turn. The others fit the ease-out 1 - (1 - x)^3: 5760 * 0.984375 = 5670 at x = 0.75 and 5760 *
  // 0.875 = 5040 at x = 0.5, each ring running behind the one outside it.
  EXPECT_EQ(pic.span[0], -5760);
  EXPECT_EQ(pic.span[1], -5670);
  EXPECT_EQ(pic.span[2], -5040);
  EXPECT_EQ(pic.track_alpha, (std::array<int, 3>{36, 36, 36}));
  EXPECT_EQ(pic.arc_alpha, (std::array<int, 3>{255, 255, 255}));

  // 0.83 (1411 ms): folded, the check drawn, fourteen sparks half way out.
  a->setCurrentTime(1411);
  pic = Finale::picture(f->progress());
  EXPECT_EQ(pic.radius, (std::array<double, 3>{40, 40, 40}));
  EXPECT_EQ(pic.arc_alpha, (std::array<int, 3>{255, 102, 102}));
  EXPECT_EQ(pic.check.size(), 3u);
  ASSERT_EQ(pic.sparks.size(), 14u);
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor colours[] = {_color(t.accent), _color(t.week), _color(t.all_time)};
  const QImage img = paint(*f);
  for (int i = 0; i < 14; ++i) {
    const Finale::Spark& s = pic.sparks[static_cast<std::size_t>(i)];
    const double angle = i * 2 * M_PI / 14 + 0.2;
    EXPECT_NEAR(s.centre.x(), std::cos(angle) * 81.5, 1e-9) << i;
    EXPECT_NEAR(s.centre.y(), std::sin(angle) * 81.5, 1e-9) << i;
    EXPECT_NEAR(s.radius, 2.0, 1e-9);
    EXPECT_EQ(s.alpha, 127);
    // As 14 is no multiple of 3, the last spark (13 % 3 = 1) still differs in colour from its
    // neighbour, the first (0).
    EXPECT_EQ(s.color, i % 3);
    // A pixel's diagonal is about 1.41 px, less than the spark's radius of 2, so the pixel holding
    // the centre is wholly covered and shows the full 127.
    EXPECT_TRUE(near_ink(from_centre(img, s.centre.x(), s.centre.y()), with_alpha(colours[i % 3], 127))) << i;
  }

  // 0.55 (935 ms): mid-fold, the disc growing and the tracks fading.
  a->setCurrentTime(935);
  pic = Finale::picture(f->progress());
  EXPECT_GT(pic.fold, 0.5);
  EXPECT_LT(pic.fold, 1.0);
  // Both alphas hang on the same fold and are truncated, not rounded; the tracks go out as the
  // disc comes in.
  EXPECT_EQ(pic.track_alpha[0], static_cast<int>(36 * (1 - pic.fold)));
  EXPECT_EQ(pic.disc_alpha, static_cast<int>(255 * pic.fold));
  EXPECT_TRUE(pic.check.empty()) << "the check begins at 0.62";

  // 1 (1700 ms): no track and no spark; the animation is done.
  a->setCurrentTime(1700);
  EXPECT_EQ(f->progress(), 1.0);
  EXPECT_FALSE(f->playing());
  pic = Finale::picture(f->progress());
  EXPECT_EQ(pic.track_alpha, (std::array<int, 3>{0, 0, 0}));
  EXPECT_TRUE(pic.sparks.empty());
  // The last frame of a play must match a fresh widget pixel for pixel, so nothing of the run may
  // stay behind.
  EXPECT_EQ(look_test::worst_gap(paint(*f), paint(*std::make_unique<Finale>())), 0);
}

TEST_F(FinaleTest, TheCheckDrawsItsShortStrokeFirst) {
  struct Case {
    double p;
    std::size_t points;
    QPointF last;
  };
  // draw = ease((p - 0.62) / 0.18); the corner is reached at draw 0.4.
  const double at_corner = 0.62 + 0.18 * (1 - std::cbrt(0.6));
  // Solving 1 - (1 - x)^3 = 0.4 gives x = 1 - cbrt(0.6), about 0.157, so the corner falls near p =
  // 0.648. At 0.62 itself there is no point at all, not a lone dot.
  for (const Case& c : {Case{0.62, 0, {}}, Case{at_corner, 2, QPointF(-5, 13)}, Case{0.80, 3, QPointF(19, -12)}}) {
    const Finale::Picture pic = Finale::picture(c.p);
    ASSERT_EQ(pic.check.size(), c.points) << c.p;
    if (c.points) {
      EXPECT_NEAR(pic.check.back().x(), c.last.x(), 1e-6) << c.p;
      EXPECT_NEAR(pic.check.back().y(), c.last.y(), 1e-6) << c.p;
    }
  }
  // Half of the short stroke's 0.4 puts the moving end half way from (-17, 1) to (-5, 13), at
  // (-11, 7).
  const Finale::Picture half = Finale::picture(0.62 + 0.18 * (1 - std::cbrt(0.8)));  // draw 0.2
  ASSERT_EQ(half.check.size(), 2u);
  EXPECT_NEAR(half.check[1].x(), -11, 1e-6);
  EXPECT_NEAR(half.check[1].y(), 7, 1e-6);
}

TEST_F(FinaleTest, PlayShowsTheEndWhereNothingCanMove) {
  {
    app_testing::ScopedEnv reduce("ORVANE_REDUCE_MOTION", "on");
    auto f = shown_finale();
    // Moved off the starting value of 1 first; otherwise the check below would pass even if play()
    // did nothing.
    f->set_progress(0.2);
    f->play();
    EXPECT_EQ(f->progress(), 1.0);
    EXPECT_FALSE(f->playing());
    EXPECT_TRUE(f->animation().isNull());
  }
  // The page is not shown, so its child is not visible either. Declared first, the page is
  // destroyed last and does not try to delete a child that lives on the stack.
  QWidget page;
  Finale hidden(&page);
  hidden.set_progress(0.2);
  hidden.play();
  EXPECT_EQ(hidden.progress(), 1.0);
  EXPECT_TRUE(hidden.animation().isNull());
}

TEST_F(FinaleTest, PlaysFiveHundredMillisecondsApart) {
  auto f = shown_finale();
  f->play();
  QPointer<QVariantAnimation> first = f->animation();
  first->setCurrentTime(500);
  f->play();
  QPointer<QVariantAnimation> second = f->animation();
  // If the first animation is already deleted, its QPointer is null and still differs from the
  // second, even where the address is used again.
  EXPECT_NE(second, first);
  EXPECT_EQ(f->progress(), 0.0) << "from empty tracks";
  EXPECT_EQ(widget_test::running_animations(*f), 1);
  second->setCurrentTime(1699);
  EXPECT_TRUE(f->playing());
  second->setCurrentTime(1700);
  EXPECT_FALSE(f->playing());
  EXPECT_EQ(f->progress(), 1.0);
}

TEST_F(FinaleTest, ANewThemeRecolours) {
  Finale f;
  // Applied after the widget is built, so colours kept from construction would fail the probes
  // below.
  theme::apply_theme(qApp, QStringLiteral("sakura"));
  const theme::ThemeTokens& t = theme::current_tokens();
  const QImage img = paint(f);
  EXPECT_TRUE(near_color(from_centre(img, 30, 0), _color(t.accent), 2));
  EXPECT_TRUE(near_color(from_centre(img, -11, 7), _color(t.bg), 2));
}

TEST_F(FinaleTest, MotionJumpedToItsEndOrCutShort) {
  auto f = shown_finale();
  f->play();
  f->animation()->setCurrentTime(900);
  widget_test::finish_animations(*f);
  EXPECT_EQ(f->progress(), 1.0);
  EXPECT_FALSE(f->playing());

  auto gone = shown_finale();
  gone->play();
  gone->animation()->setCurrentTime(1200);
  // Deleting the widget in mid-run must leave nothing that calls back into it. There is no
  // expectation here: the test passes by getting through without a crash.
  gone.reset();
  widget_test::drop_stopped_animations();
}

}  // namespace
