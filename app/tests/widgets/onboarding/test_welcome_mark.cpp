// The welcome mark's intro, read from its animation's clock and probed in pixels, and the phone
// icon's four pictures.
#include <gtest/gtest.h>

#include <QIcon>
#include <memory>

#include "look/theme.h"
#include "tests/support/app_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/onboarding/welcome_mark.h"

namespace {

using widgets::onboarding::WelcomeMark;
using controls::_color;
using look_test::near_color;
using widget_test::paint;
using widget_test::with_alpha;

// Checks the welcome mark in two ways: picture() turns a progress from 0 to 1 into the numbers to
// draw, and painting the widget shows whether those numbers reach the pixels. play() starts a
// linear 1300 ms animation that drives the progress, and the tests place its clock at chosen
// milliseconds instead of waiting. A mark that was never played is already finished, so tests of
// the intro first set the progress back or call play(). The phone icon is tested on its own, by
// probing pixels of its pixmaps in both states and at both scales.
class Mark : public widget_test::MotionTest {};

// `top` painted over `bottom`, both unpremultiplied.
QColor over(const QColor& top, const QColor& bottom) {
  // The usual source-over rule for straight colours: the channels are weighted by alpha and
  // divided by the combined alpha, so at least one of the two must not be fully transparent. Alpha
  // 40 over alpha 31 gives about 66.
  const double a = top.alphaF() + bottom.alphaF() * (1 - top.alphaF());
  auto ch = [&](double t, double b) { return (t * top.alphaF() + b * bottom.alphaF() * (1 - top.alphaF())) / a; };
  return QColor::fromRgbF(static_cast<float>(ch(top.redF(), bottom.redF())),
                          static_cast<float>(ch(top.greenF(), bottom.greenF())),
                          static_cast<float>(ch(top.blueF(), bottom.blueF())), static_cast<float>(a));
}

std::unique_ptr<WelcomeMark> shown_mark() { return widget_test::shown<WelcomeMark>(); }

// The intro under way, paused at `ms`.
void intro_at(WelcomeMark& m, int ms) { widget_test::hold(m.animation(), ms); }

TEST_F(Mark, AFreshMarkIsTheFinishedPicture) {
  WelcomeMark m;
  EXPECT_EQ(m.size(), QSize(124, 124));
  EXPECT_EQ(m.accessibleName(), QStringLiteral("Orvane"));
  EXPECT_EQ(m.progress(), 1.0);
  EXPECT_FALSE(m.playing());
  const WelcomeMark::Picture pic = WelcomeMark::picture(m.progress());
  // Spans count sixteenths of a degree, as QPainter's arcs do, and negative ones run clockwise. A
  // full circle is 5760, so the inner -2880 is half of it, and the outer -4953 is 86 % of it,
  // 4953.6, with the fraction cut off.
  EXPECT_EQ(pic.span[0], -4953);
  EXPECT_EQ(pic.span[1], -3916);
  EXPECT_EQ(pic.span[2], -2880);
  EXPECT_EQ(pic.track_alpha, 40);
  EXPECT_EQ(pic.glow_alpha, 46);
  EXPECT_EQ(pic.scale, 1.0);

  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor accent = _color(t.accent), week = _color(t.week), all_time = _color(t.all_time);
  const QImage img = paint(m);
  EXPECT_TRUE(widget_test::near_ink(img.pixelColor(62, 62), with_alpha(accent, 46))) << "the glow at the centre";
  // The arcs, opaque: the outer at three o'clock, the middle at six, the inner at three.
  EXPECT_TRUE(near_color(img.pixelColor(112, 62), accent, 1));
  EXPECT_TRUE(near_color(img.pixelColor(62, 97), week, 1));
  EXPECT_TRUE(near_color(img.pixelColor(82, 62), all_time, 1));
  // The inner track alone at nine o'clock, 20 px out, over the glow (46 × (1 - 20 / 62) there).
  const QColor glow_there = with_alpha(accent, 31);
  EXPECT_TRUE(near_color(img.pixelColor(41, 62), over(with_alpha(all_time, 40), glow_there), 3));
  EXPECT_EQ(img.pixelColor(2, 2).alpha(), 0) << "no background";
}

TEST_F(Mark, AtTheStartNothingShows) {
  WelcomeMark m;
  m.set_progress(0.0);
  const WelcomeMark::Picture pic = WelcomeMark::picture(0.0);
  EXPECT_EQ(pic.track_alpha, 0);
  EXPECT_FALSE(pic.glow_alpha);
  EXPECT_EQ(pic.scale, 0.9);
  // Each ring has no span at all here, which is distinct from a span of zero.
  for (const auto& span : pic.span) EXPECT_FALSE(span);
  const QImage img = paint(m);
  // Asserted, not expected, so the first visible pixel ends the test instead of reporting
  // thousands of them.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_EQ(img.pixelColor(x, y).alpha(), 0) << x << "," << y;
}

TEST_F(Mark, TheIntroByItsClock) {
  auto m = shown_mark();
  m->play();
  ASSERT_TRUE(m->playing());
  EXPECT_EQ(m->progress(), 0.0);
  EXPECT_EQ(m->animation()->duration(), 1300);
  EXPECT_EQ(m->animation()->easingCurve().type(), QEasingCurve::Linear);
  struct Case {
    int ms;
    int arcs;                     // how many rings draw an arc
    std::optional<int> inner;     // the inner span
    bool glow;
    // The alpha of the ring tracks, not how many of them show.
    int tracks;
  };
  // The rows come mostly in pairs, the last millisecond before a change and the first one after
  // it. The arcs begin just past 0.10, 0.22 and 0.34 of 1300 ms, that is after 130, 286 and 442,
  // and the glow past 0.45, after 585. Exactly on such a point nothing is drawn yet. The inner arc
  // reaches its full half circle at 0.89, which is 1157 ms.
  for (const Case& c : {Case{0, 0, {}, false, 0}, Case{130, 0, {}, false, 31}, Case{131, 1, {}, false, 31},
                        Case{286, 1, {}, false, 39}, Case{287, 2, {}, false, 39}, Case{325, 2, {}, false, 40},
                        Case{442, 2, {}, false, 40}, Case{443, 3, {}, false, 40}, Case{585, 3, {}, false, 40},
                        Case{586, 3, {}, true, 40}, Case{1156, 3, -2879, true, 40}, Case{1157, 3, -2880, true, 40}}) {
    intro_at(*m, c.ms);
    const WelcomeMark::Picture pic = WelcomeMark::picture(m->progress());
    int arcs = 0;
    for (const auto& span : pic.span) arcs += span.has_value();
    EXPECT_EQ(arcs, c.arcs) << c.ms;
    EXPECT_EQ(pic.span[0].has_value(), arcs >= 1) << c.ms << ": outer first";
    if (c.inner) {
      EXPECT_EQ(pic.span[2], c.inner) << c.ms;
    }
    EXPECT_EQ(pic.glow_alpha.has_value(), c.glow) << c.ms;
    EXPECT_EQ(pic.track_alpha, c.tracks) << c.ms;
  }
  intro_at(*m, 780);
  EXPECT_EQ(WelcomeMark::picture(m->progress()).scale, 1.0) << "settled at 780 ms";
  intro_at(*m, 1299);
  // One millisecond before the end the glow must still be below its final 46, so it is the last
  // part to settle, long after the scale.
  EXPECT_LT(*WelcomeMark::picture(m->progress()).glow_alpha, 46) << "the glow rises to the end";
  m->animation()->setCurrentTime(1300);
  EXPECT_EQ(m->progress(), 1.0);
  EXPECT_FALSE(m->playing());
}

TEST_F(Mark, PlayShowsTheEndWhereNothingCanMove) {
  {
    app_testing::ScopedEnv reduce("ORVANE_REDUCE_MOTION", "true");
    auto m = shown_mark();
    // A fresh mark already stands at 1.0. Moving it away first is what lets the check below show
    // that play() itself set the end.
    m->set_progress(0.3);
    m->play();
    EXPECT_EQ(m->progress(), 1.0);
    EXPECT_TRUE(m->animation().isNull());
    EXPECT_EQ(widget_test::running_animations(*m), 0);
  }
  WelcomeMark hidden;
  hidden.set_progress(0.3);
  hidden.play();
  EXPECT_EQ(hidden.progress(), 1.0);
  EXPECT_TRUE(hidden.animation().isNull());

  // Hidden mid-run: the run goes on, play() does not stop it.
  auto m = shown_mark();
  m->play();
  intro_at(*m, 400);
  // The helper paused the run; it has to be running again for the hidden play() to have something
  // to leave alone.
  m->animation()->resume();
  m->hide();
  m->play();
  EXPECT_EQ(m->progress(), 1.0);
  EXPECT_TRUE(m->playing());
  // The surviving run still owns the progress: play() wrote 1.0 while hidden, but the next step of
  // the clock puts it back to 500 / 1300, about 0.385.
  m->animation()->setCurrentTime(500);
  EXPECT_NEAR(m->progress(), 500.0 / 1300, 1e-12);
}

TEST_F(Mark, ASecondPlayRestarts) {
  auto m = shown_mark();
  m->play();
  QPointer<QVariantAnimation> first = m->animation();
  first->setCurrentTime(600);
  m->play();
  EXPECT_EQ(m->progress(), 0.0);
  // The guard is null if the old animation is already deleted, and the new one is not, so this
  // also proves that a new run exists.
  EXPECT_NE(m->animation(), first);
  EXPECT_TRUE(first.isNull() || first->state() == QAbstractAnimation::Stopped);
  EXPECT_EQ(widget_test::running_animations(*m), 1);
  EXPECT_EQ(WelcomeMark::picture(m->progress()).scale, 0.9);
}

// The same mark is painted before and after the change, so it must follow the current theme and
// not colours kept from its construction. The last comparison needs the earlier theme to have a
// different accent.
TEST_F(Mark, ANewThemeRecolours) {
  WelcomeMark m;
  const QImage before = paint(m);
  theme::apply_theme(qApp, QStringLiteral("ember"));
  const theme::ThemeTokens& t = theme::current_tokens();
  const QImage after = paint(m);
  EXPECT_TRUE(near_color(after.pixelColor(112, 62), _color(t.accent), 1));
  EXPECT_TRUE(near_color(after.pixelColor(62, 97), _color(t.week), 1));
  EXPECT_TRUE(near_color(after.pixelColor(82, 62), _color(t.all_time), 1));
  EXPECT_NE(before.pixelColor(112, 62), after.pixelColor(112, 62));
}

TEST_F(Mark, MotionJumpedToItsEndOrCutShort) {
  // A mark that was never played serves as the reference; the jumped one has to match it pixel for
  // pixel.
  const QImage finished = paint(*std::make_unique<WelcomeMark>());
  auto m = shown_mark();
  m->play();
  m->animation()->setCurrentTime(500);
  widget_test::finish_animations(*m);
  EXPECT_EQ(m->progress(), 1.0);
  EXPECT_EQ(look_test::worst_gap(paint(*m), finished), 0);

  auto gone = shown_mark();
  gone->play();
  gone->animation()->setCurrentTime(700);
  // Deleted in the middle of its run. The clean-up that follows must find nothing that still
  // refers to the mark.
  gone.reset();
  widget_test::drop_stopped_animations();
}

TEST(PhoneIcon, FourPicturesInTwoColours) {
  const QColor off(161, 161, 170), on(74, 159, 255);
  const QIcon icon = widgets::onboarding::phone_icon(off, on);
  const QList<QSize> sizes{QSize(14, 18), QSize(28, 36)};
  EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::Off), sizes);
  EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::On), sizes);
  for (const auto& [state, ink] : {std::pair{QIcon::Off, off}, std::pair{QIcon::On, on}}) {
    for (int scale : {1, 2}) {
      SCOPED_TRACE(testing::Message() << (state == QIcon::On ? "on" : "off") << " at " << scale << "x");
      // Asked for in logical size with a pixel ratio: at 2 the pixmap holds 28 × 36 pixels but
      // still measures 14 × 18 in layout units.
      const QPixmap pixmap = icon.pixmap(QSize(14, 18), scale, QIcon::Normal, state);
      ASSERT_EQ(pixmap.size(), QSize(14 * scale, 18 * scale));
      EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(14, 18));
      const QImage img = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
      // Takes logical coordinates, so one list of points serves both scales. The scaled value is
      // cut to a whole pixel: 7.5 reads column 7 at 1x and column 15 at 2x.
      auto at = [&](double x, double y) { return img.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
      // Fully covered pixels of the body's outline, left and right, and of the speaker slot.
      for (QPointF p : {QPointF(2, 9), QPointF(11, 9), QPointF(6, 3), QPointF(7.5, 3)})
        EXPECT_TRUE(near_color(at(p.x(), p.y()), ink, 3)) << p.x() << "," << p.y();
      const QColor home = at(6.6, 14.2);
      EXPECT_GT(home.alpha(), 100);
      // The button may cover its pixel only in part, so its alpha just has to be clearly visible,
      // and the colour is compared after making it opaque.
      EXPECT_TRUE(near_color(with_alpha(home, 255), ink, 3)) << "the home button";
      // Clear inside the body and around it.
      for (QPointF p : {QPointF(5, 9), QPointF(9, 8), QPointF(0, 0), QPointF(13.5, 17.5), QPointF(7, 6)})
        EXPECT_EQ(at(p.x(), p.y()).alpha(), 0) << p.x() << "," << p.y();
    }
  }
}

}  // namespace
