// The step dots: geometry, the pill's travel driven by its animation's clock, when it jumps,
// the fade, the released clicks, and the painted dots and pill.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "look/theme.h"
#include "tests/support/app_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/onboarding/step_dots.h"

namespace {

using widgets::onboarding::StepDots;
using look_test::near_color;
using widget_test::paint;

// Checks a row of step dots by setting an animation's clock to an exact millisecond and reading
// the result, so no expectation waits for real time. A test builds a row, calls set_index or
// set_shown, takes the animation that call created, places it in time and then reads the pill's
// two ends, the opacity or painted pixels. The pill's move and the row's fade are separate
// animations that can run together. Motion needs a visible row with enough opacity and no
// reduced-motion setting; otherwise the same calls set the final values at once.
class Dots : public widget_test::MotionTest {};

// A row that is really on screen, which the motion tests need: a StepDots built directly and never
// shown takes its new index or opacity at once and has no animation to hold.
std::unique_ptr<StepDots> shown_dots() { return widget_test::shown<StepDots>(7); }

// The move under way, paused at `ms`.
void move_at(StepDots& d, int ms) { widget_test::hold(d.move_animation(), ms); }

// Centres lie 22 px apart from 14, with 14 px left after the last, so seven dots take 14 + 6 × 22
// + 14 = 160 px and a single one 28. A fractional index gives a point between two dots, which is
// how the pill is placed while it travels. A row without at least one dot is refused by an
// exception.
TEST_F(Dots, Geometry) {
  StepDots seven(7), six(6), one(1);
  EXPECT_EQ(seven.size(), QSize(160, 18));
  EXPECT_EQ(six.size(), QSize(138, 18));
  EXPECT_EQ(one.size(), QSize(28, 18));
  const double centres[] = {14, 36, 58, 80, 102, 124, 146};
  for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(StepDots::_centre(i), centres[i]) << i;
  EXPECT_DOUBLE_EQ(StepDots::_centre(0.5), 25);
  EXPECT_EQ(seven.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(seven.accessibleName(), QStringLiteral("Steps"));
  // The description stays empty until set_index is first called, although the index already reads
  // 0.
  EXPECT_TRUE(seven.accessibleDescription().isEmpty());
  EXPECT_EQ(seven.index(), 0);
  EXPECT_EQ(seven._shown(), 1.0);
  EXPECT_THROW(StepDots(0), std::invalid_argument);
  EXPECT_THROW(StepDots(-2), std::invalid_argument);
}

TEST_F(Dots, IndexClampsAndNamesTheStep) {
  StepDots d(7);
  struct Case {
    int asked, index;
    const char* description;
  };
  // The first case clamps -3 to 0, the index the row already has, and still expects the
  // description, so an unchanged index must not skip the naming.
  for (const Case& c : {Case{-3, 0, "Step 1 of 7"}, Case{2, 2, "Step 3 of 7"}, Case{99, 6, "Step 7 of 7"}}) {
    d.set_index(c.asked);
    EXPECT_EQ(d.index(), c.index) << c.asked;
    EXPECT_EQ(d.accessibleDescription(), QString::fromUtf8(c.description));
  }
}

// The animation runs linearly over 440 ms and the curves are applied to its progress afterwards.
// The front end uses the first 62 % of it and the back end the last 78 %, which is where 272.8 ms
// and 96.8 ms come from. Whole milliseconds on either side of these points pin them down.
TEST_F(Dots, TravelFromZeroToOne) {
  auto d = shown_dots();
  d->set_index(1);
  ASSERT_TRUE(d->move_animation());
  EXPECT_EQ(d->move_animation()->duration(), 440);
  EXPECT_EQ(d->move_animation()->easingCurve().type(), QEasingCurve::Linear);
  EXPECT_EQ(d->accessibleDescription(), QStringLiteral("Step 2 of 7"));
  // The back end waits 96.8 ms; the front end arrives at 272.8 ms.
  move_at(*d, 0);
  EXPECT_EQ(d->_head(), 0.0);
  EXPECT_EQ(d->_tail(), 0.0);
  move_at(*d, 96);
  EXPECT_GT(d->_head(), 0.0);
  EXPECT_EQ(d->_tail(), 0.0);
  move_at(*d, 97);
  EXPECT_GT(d->_tail(), 0.0);
  move_at(*d, 220);
  // Half way, the front end has used 0.5 / 0.62 of its share: 1 - (1 - 0.806)³ is about 0.993. The
  // back end has used (0.5 - 0.22) / 0.78, about 0.359 of its own, and 4 × 0.359³ is about 0.185.
  EXPECT_NEAR(d->_head(), 0.993, 0.0005);
  EXPECT_NEAR(d->_tail(), 0.185, 0.0005);
  move_at(*d, 272);
  EXPECT_LT(d->_head(), 1.0);
  move_at(*d, 273);
  EXPECT_EQ(d->_head(), 1.0);
  move_at(*d, 439);
  EXPECT_EQ(d->_head(), 1.0);
  EXPECT_LT(d->_tail(), 1.0);
  // Setting a Qt animation to its full duration stops it even when it is paused. The stopped move
  // must then be gone once deferred deletions have run, and move_animation() must read null
  // instead of dangling.
  d->move_animation()->setCurrentTime(440);
  EXPECT_EQ(d->_head(), 1.0);
  EXPECT_EQ(d->_tail(), 1.0);
  widget_test::drop_stopped_animations();
  EXPECT_TRUE(d->move_animation().isNull());
  // Pure, too: the same rule for any start.
  const StepDots::Ends mid = StepDots::_travel(0, 0, 1, 0.5);
  EXPECT_NEAR(mid.head, 0.99275, 1e-5);
  EXPECT_NEAR(mid.tail, 0.18504, 1e-5);
}

// A new target in mid-flight must not make the pill snap. The new move takes both ends as they
// stand, about 0.993 and 0.185, as two separate starts, so at its first millisecond nothing has
// shifted.
TEST_F(Dots, AMoveFromMidFlightStartsWhereBothEndsAre) {
  auto d = shown_dots();
  d->set_index(1);
  move_at(*d, 220);
  const double head = d->_head(), tail = d->_tail();
  QPointer<QVariantAnimation> first = d->move_animation();
  d->set_index(4);
  EXPECT_NE(d->move_animation(), first);
  // The replaced animation may be deleted at once or later, so a null guard and a stopped state
  // both count as ended.
  EXPECT_TRUE(first.isNull() || first->state() == QAbstractAnimation::Stopped) << "the first move stops";
  move_at(*d, 0);
  EXPECT_DOUBLE_EQ(d->_head(), head);
  EXPECT_DOUBLE_EQ(d->_tail(), tail);
  move_at(*d, 220);
  const StepDots::Ends want = StepDots::_travel(head, tail, 4, 0.5);
  EXPECT_DOUBLE_EQ(d->_head(), want.head);
  EXPECT_DOUBLE_EQ(d->_tail(), want.tail);
  // The helper left the move paused. It is resumed before the count, which then has to find this
  // one move and not the first one beside it.
  d->move_animation()->resume();
  EXPECT_EQ(widget_test::running_animations(*d), 1);
}

// Each case starts a move to dot 2 while the row can still animate, then takes that ability away
// and asks for dot 5. Both ends must land on 5 and the old move must stop, or its next tick would
// pull the pill back towards 2.
TEST_F(Dots, JumpsWhereItCannotBeSeen) {
  struct Case {
    const char* why;
    bool animate, reduced, hidden;
    double opacity;
  };
  for (const Case& c : {Case{"hidden", true, false, true, 1.0}, Case{"nearly faded", true, false, false, 0.049},
                        Case{"not animated", false, false, false, 1.0}, Case{"reduced motion", true, true, false, 1.0}}) {
    SCOPED_TRACE(c.why);
    auto d = shown_dots();
    d->set_index(2);
    QPointer<QVariantAnimation> under_way = d->move_animation();
    move_at(*d, 100);
    // Set after the first move has begun: with reduced motion already on, that move would jump too
    // and leave nothing under way to stop.
    app_testing::ScopedEnv reduce("ORVANE_REDUCE_MOTION", c.reduced ? std::optional<std::string>("yes") : std::nullopt);
    if (c.hidden) d->hide();
    d->_set_opacity(c.opacity);
    d->set_index(5, c.animate);
    EXPECT_EQ(d->_head(), 5.0);
    EXPECT_EQ(d->_tail(), 5.0);
    EXPECT_EQ(d->accessibleDescription(), QStringLiteral("Step 6 of 7"));
    // The held move is paused, not running, so the check is against Stopped; a paused leftover
    // would fail it as well.
    EXPECT_FALSE(under_way && under_way->state() != QAbstractAnimation::Stopped) << "the move under way stops";
  }
  // At 0.05 the row still travels.
  auto d = shown_dots();
  d->_set_opacity(0.05);
  d->set_index(3);
  EXPECT_TRUE(d->move_animation());
  EXPECT_EQ(d->_head(), 0.0);
}

TEST_F(Dots, Fade) {
  auto d = shown_dots();
  d->set_shown(true);
  EXPECT_TRUE(d->fade_animation().isNull()) << "already shown";
  d->set_shown(false);
  QPointer<QVariantAnimation> fade = d->fade_animation();
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->duration(), 240);
  EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::OutCubic);
  widget_test::hold(fade, 120);
  // The fade runs from 1 to 0 on OutCubic, which at half time has covered 1 - 0.5³ = 0.875 of the
  // way and leaves 0.125.
  EXPECT_NEAR(d->_shown(), 0.125, 1e-9);
  // shown() answers with the state asked for, not with what is still visible: it is already false
  // while the row stands at 0.125.
  EXPECT_FALSE(d->shown());
  fade->setCurrentTime(240);
  EXPECT_EQ(d->_shown(), 0.0);
  widget_test::drop_stopped_animations();
  d->set_shown(false);
  EXPECT_TRUE(d->fade_animation().isNull()) << "already hidden";
  // A fade in that has not moved yet, then hidden again: the fade stops, the row stays out.
  for (bool animate : {true, false}) {
    SCOPED_TRACE(animate);
    d->set_shown(true);
    QPointer<QVariantAnimation> in = d->fade_animation();
    ASSERT_TRUE(in);
    // The opacity is still 0 here, equal to the new target, so no fade out is needed. The fade in
    // must be stopped all the same, or it would go on to show a row that was asked to hide.
    d->set_shown(false, animate);
    EXPECT_EQ(d->_shown(), 0.0);
    EXPECT_FALSE(in && in->state() != QAbstractAnimation::Stopped);
  }
  // Without motion the row switches at once, stopping a fade under way.
  d->set_shown(true);
  QPointer<QVariantAnimation> in = d->fade_animation();
  in->setCurrentTime(60);
  d->set_shown(false, /*animate=*/false);
  EXPECT_EQ(d->_shown(), 0.0);
  EXPECT_FALSE(in && in->state() != QAbstractAnimation::Stopped);
  app_testing::ScopedEnv reduce("ORVANE_REDUCE_MOTION", "1");
  d->set_shown(true);
  EXPECT_EQ(d->_shown(), 1.0);
  StepDots hidden(7);
  hidden.set_shown(false);
  EXPECT_EQ(hidden._shown(), 0.0) << "not visible: at once";
}

// The row's parent: counts the releases that reach it.
class Parent : public QWidget {
 public:
  int releases = 0;

 protected:
  // Accepting ends the event here. A release gets this far when the row ignores it, because Qt
  // then offers mouse events to the parent widget.
  void mouseReleaseEvent(QMouseEvent* event) override {
    ++releases;
    event->accept();
  }
};

// A release picks the nearest dot by x alone, up to 13 px from its centre, and a tie goes to the
// lower dot. Outside that reach the event passes on to the parent. At an opacity of 0.5 or less
// the row takes the event without picking, so a click on a fading row does not fall through to
// what lies behind.
TEST_F(Dots, Releases) {
  struct Case {
    double x, y;
    Qt::MouseButton button;
    double opacity;
    int picked;          // -1: no pick
    bool reaches_parent;
  };
  const Case cases[] = {
      {25.0, 9, Qt::LeftButton, 1.0, 0, false},     // halfway between 0 and 1: the lower
      {47.0, 9, Qt::LeftButton, 1.0, 1, false},     // halfway between 1 and 2
      {1.0, 9, Qt::LeftButton, 1.0, 0, false},      // 13 px left of dot 0
      {0.5, 9, Qt::LeftButton, 1.0, -1, true},      // 13.5 px: goes on to the parent
      {159.0, 9, Qt::LeftButton, 1.0, 6, false},    // 13 px right of dot 6
      {159.5, 9, Qt::LeftButton, 1.0, -1, true},
      {80.0, -40, Qt::RightButton, 1.0, 3, false},  // any y, any button
      {102.0, 300, Qt::MiddleButton, 1.0, 4, false},
      {80.0, 9, Qt::LeftButton, 0.5, -1, false},    // faded: swallowed
      {80.0, 9, Qt::LeftButton, 0.51, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " at " << c.opacity);
    Parent parent;
    auto* d = new StepDots(7, &parent);
    d->_set_opacity(c.opacity);
    QSignalSpy picked(d, &StepDots::picked);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c.x, c.y), d->mapToGlobal(QPointF(c.x, c.y)), c.button,
                        Qt::NoButton, Qt::NoModifier);
    // Sent straight to the row, without Qt looking for the widget under the pointer, so positions
    // far outside its 18 px height can be tried.
    QApplication::sendEvent(d, &release);
    // Must hold before the signal's argument is read, since at(0) on an empty spy is out of range.
    ASSERT_EQ(picked.count(), c.picked < 0 ? 0 : 1);
    if (c.picked >= 0) {
      EXPECT_EQ(picked.at(0).at(0).toInt(), c.picked);
    }
    EXPECT_EQ(parent.releases, c.reaches_parent ? 1 : 0);
  }
  StepDots d(7);
  d.set_index(3);
  QSignalSpy picked(&d, &StepDots::picked);
  QMouseEvent on_current(QEvent::MouseButtonRelease, QPointF(80, 9), d.mapToGlobal(QPointF(80, 9)), Qt::LeftButton,
                         Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&d, &on_current);
  ASSERT_EQ(picked.count(), 1) << "the current dot picks too";
  EXPECT_EQ(picked.at(0).at(0).toInt(), 3);
}

TEST_F(Dots, PaintedDotsAndPill) {
  theme::apply_theme(qApp, QStringLiteral("forest"));
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor accent = controls::_color(t.accent), ahead = controls::_color(t.line_strong);
  for (double opacity : {1.0, 0.6}) {
    SCOPED_TRACE(opacity);
    StepDots d(7);
    d.set_index(3, false);
    d._set_opacity(opacity);
    const QImage img = paint(d);
    // The alpha expected once the whole row is faded: at 0.6 a passed dot's 150 becomes 90 and the
    // pill's 255 becomes 153.
    auto at_opacity = [opacity](QColor c, int alpha) {
      c.setAlpha(static_cast<int>(alpha * opacity));
      return c;
    };
    for (int i : {0, 1, 2}) {
      const int x = static_cast<int>(StepDots::_centre(i));
      EXPECT_TRUE(near_color(img.pixelColor(x, 9), at_opacity(accent, 150), 3)) << "behind " << i;
    }
    for (int i : {4, 5, 6}) {
      const int x = static_cast<int>(StepDots::_centre(i));
      EXPECT_TRUE(near_color(img.pixelColor(x, 9), at_opacity(ahead, 255), 3)) << "ahead " << i;
    }
    // The pill: 24 × 8 about dot 3's centre (68 .. 92, 5 .. 13), then clear up to the next dots.
    // The row fades as one layer: the dot under the pill never shows through it.
    for (QPoint in : {QPoint(70, 9), QPoint(80, 5), QPoint(80, 9), QPoint(80, 12), QPoint(89, 9)})
      EXPECT_TRUE(near_color(img.pixelColor(in), at_opacity(accent, 255), 3)) << in.x() << "," << in.y();
    for (QPoint out : {QPoint(66, 9), QPoint(93, 9), QPoint(80, 3), QPoint(80, 14)})
      EXPECT_EQ(img.pixelColor(out).alpha(), 0) << out.x() << "," << out.y();
  }
  StepDots faded(7);
  // Even the opaque pill would come to 255 × 0.001 = 0.255 here, below one step of alpha, so
  // nothing may be left along the line through the dots' centres.
  faded._set_opacity(0.001);
  const QImage none = paint(faded);
  for (int x = 0; x < none.width(); ++x) ASSERT_EQ(none.pixelColor(x, 9).alpha(), 0) << x;
}

TEST_F(Dots, AMoveBackClearsTheDotsAtOnce) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor pill = controls::_color(t.accent), plain = controls::_color(t.line_strong);
  auto d = shown_dots();
  d->set_index(4, false);
  d->set_index(1);
  move_at(*d, 50);
  // 50 of 440 ms is 0.114 of the move and 0.183 of the front end's share: 1 - (1 - 0.183)³ is
  // about 0.455 of the three dots to cover, so the front end stands near 4 - 1.37 = 2.63.
  EXPECT_NEAR(d->_head(), 2.64, 0.01);
  EXPECT_EQ(d->_tail(), 4.0) << "the back end waits";
  // The pill stretches left over dot 3 (60 .. 114 px); dots 1 and 2, no longer behind, are
  // plain from the first frame, and dot 0 stays filled.
  const QImage img = paint(*d);
  EXPECT_TRUE(near_color(img.pixelColor(14, 9), widget_test::with_alpha(pill, 150), 2));
  EXPECT_TRUE(near_color(img.pixelColor(36, 9), plain, 2));
  EXPECT_TRUE(near_color(img.pixelColor(58, 9), plain, 2));
  EXPECT_TRUE(near_color(img.pixelColor(80, 9), pill, 2));
  EXPECT_TRUE(near_color(img.pixelColor(110, 9), pill, 2));
  EXPECT_EQ(img.pixelColor(117, 9).alpha(), 0);
}

// As the sheet does on hide, and a row deleted mid-motion.
TEST_F(Dots, MotionJumpedToItsEndOrCutShort) {
  auto d = shown_dots();
  d->set_index(5);
  d->set_shown(false);
  // Only the clocks are set, without pausing, so both animations are still running when they are
  // jumped to their ends.
  d->move_animation()->setCurrentTime(100);
  d->fade_animation()->setCurrentTime(60);
  widget_test::finish_animations(*d);
  EXPECT_EQ(d->_head(), 5.0);
  EXPECT_EQ(d->_tail(), 5.0);
  EXPECT_EQ(d->_shown(), 0.0);

  auto gone = shown_dots();
  gone->set_index(6);
  gone->set_shown(false);
  gone->move_animation()->setCurrentTime(200);
  // Deletes the row with both animations in progress. Nothing is expected afterwards except that
  // neither this nor the clean-up below reaches into the deleted row.
  gone.reset();
  widget_test::drop_stopped_animations();
}

}  // namespace
