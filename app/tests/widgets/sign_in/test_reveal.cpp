// The reveal wrapper: where it keeps its child before, during and after a reveal, its size hints,
// the opacity and offset along the quintic ease, and how play, hide_now and finish_now meet a
// waiting or running reveal, a resize, and the wrapper's own end.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QTest>
#include <memory>

#include "tests/widgets/sign_in/login_parts_test_access.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/sign_in/reveal.h"

namespace {

using Access = login_parts::RevealTestAccess;
using login_parts::Reveal;
using widget_test::hold;

// A child with a size hint of its own.
class Hinted : public QWidget {
 public:
  // The hint differs from the fixed size in card(), so a test can tell which of the two the
  // wrapper used.
  explicit Hinted(QSize hint) : hint_(hint) {}
  QSize sizeHint() const override { return hint_; }

 private:
  QSize hint_;
};

// Returns a widget with no owner. Each caller passes it straight to a Reveal, and nothing here
// deletes it.
QWidget* card() {
  auto* w = new Hinted(QSize(80, 30));
  w->setFixedSize(200, 100);
  return w;
}

// Shown at its size hint.
std::unique_ptr<Reveal> shown_reveal(int delay = 0) {
  // A top-level widget does not size itself as a layout would, so it gets its hint by hand: 200 by
  // 100 + 14, the 14 being the room for the rise.
  auto r = std::make_unique<Reveal>(card(), delay);
  r->resize(r->sizeHint());
  r->show();
  return r;
}

double opacity(const Reveal& r) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(r.graphicsEffect());
  // Gives -1 when no opacity effect is set, so a removed effect is never mistaken for one at 0.
  return effect ? effect->opacity() : -1.0;
}

class RevealTest : public widget_test::MotionTest {};

// A wrapper that is never played must look finished: progress is 1 from the start and no effect is
// put on the child's painting.
TEST_F(RevealTest, NeverPlayedTheChildSitsAtTheTopWithNoEffect) {
  auto r = shown_reveal();
  EXPECT_EQ(r->size(), QSize(200, 114));
  EXPECT_EQ(r->child()->geometry(), QRect(0, 0, 200, 100));
  EXPECT_EQ(r->graphicsEffect(), nullptr);
  EXPECT_TRUE(r->child()->isVisible());
  EXPECT_FALSE(r->animation());
  EXPECT_DOUBLE_EQ(Access::progress(*r), 1.0);
}

TEST_F(RevealTest, SizeHintsAddTheRiseToAFixedChildOrTheChildsOwnHint) {
  struct Case {
    const char* name;
    QSize fixed;  // empty: not fixed
    QSize want;
  } cases[] = {{"fixed", QSize(200, 100), QSize(200, 114)},
               {"free", QSize(), QSize(80, 44)},
               {"fixed but empty", QSize(0, 100), QSize(80, 44)}};
  for (const Case& c : cases) {
    auto* child = new Hinted(QSize(80, 30));
    // QSize() is invalid and leaves the child free. QSize(0, 100) is valid, so it is applied, but
    // it is empty, and the wrapper then falls back on the child's hint: 30 + 14 = 44.
    if (c.fixed.isValid()) child->setFixedSize(c.fixed);
    Reveal r(child);
    EXPECT_EQ(r.sizeHint(), c.want) << c.name;
    EXPECT_EQ(r.minimumSizeHint(), r.sizeHint()) << c.name;
  }
  // The last argument is the rise, so the hint's height is 30 + 4 = 34 instead of 44.
  Reveal low(new Hinted(QSize(80, 30)), 0, 520, 4);
  EXPECT_EQ(low.sizeHint(), QSize(80, 34));
}

TEST_F(RevealTest, HideNowTwiceReusesOneEffect) {
  auto r = shown_reveal();
  r->hide_now();
  QGraphicsEffect* effect = r->graphicsEffect();
  ASSERT_NE(effect, nullptr);
  EXPECT_DOUBLE_EQ(opacity(*r), 0.0);
  EXPECT_EQ(r->child()->geometry(), QRect(0, 14, 200, 100));
  r->hide_now();
  // QWidget deletes the old effect when another is set. The same pointer shows that the second
  // call kept the first effect.
  EXPECT_EQ(r->graphicsEffect(), effect);
  EXPECT_FALSE(r->animation());
}

TEST_F(RevealTest, OpacityAndOffsetAlongTheQuinticEase) {
  auto r = shown_reveal();
  r->play();
  const QPointer<QPropertyAnimation> reveal = r->animation();
  ASSERT_TRUE(reveal);
  EXPECT_EQ(reveal->state(), QAbstractAnimation::Running);
  EXPECT_EQ(reveal->duration(), 520);
  EXPECT_EQ(reveal->propertyName(), QByteArray("progress"));
  // 52 of 520 ms is a tenth of the way: 1 - 0.9^5 = 0.40951. The offset is what remains of the 14
  // px: 14 × 0.59049 = 8.27, rounded to 8.
  hold(reveal, 52);
  EXPECT_NEAR(opacity(*r), 0.40951, 1e-5);
  EXPECT_EQ(r->child()->y(), 8);
  hold(reveal, 260);
  // Halfway, 14 × 0.5^5 = 0.44 rounds to 0. The child already stands in its place while the effect
  // is still needed for the last of the fade.
  EXPECT_EQ(r->child()->y(), 0);
  EXPECT_NE(r->graphicsEffect(), nullptr);
  // Ties round to the even number: 14 × 0.25 = 3.5 gives 4, but 14 × 0.75 = 10.5 gives 10.
  // Progress 1.0 set this way keeps the effect, since the opacity still reads 1 and not -1; it is
  // the end of the animation that removes it.
  for (const auto& [progress, offset] : {std::pair{0.75, 4}, {0.25, 10}, {0.0, 14}, {1.0, 0}}) {
    Access::set_progress(*r, progress);
    EXPECT_EQ(r->child()->y(), offset) << progress;
    EXPECT_DOUBLE_EQ(opacity(*r), progress);
  }
  hold(reveal, 520);
  EXPECT_EQ(r->graphicsEffect(), nullptr);
  EXPECT_EQ(r->child()->geometry(), QRect(0, 0, 200, 100));
  // The wrapper forgets the animation as soon as it ends, though the object itself is freed a
  // little later.
  EXPECT_FALSE(r->animation());
  widget_test::drop_stopped_animations();
  EXPECT_TRUE(reveal.isNull());
}

// The start is fired by hand instead of waiting out the 200 ms. Each start names the animation it
// was made for, so one left over from the first play must not start the second.
TEST_F(RevealTest, PlayWhileWaitingLeavesTheFirstStartNothingToDo) {
  auto r = shown_reveal(200);
  r->play();
  const QPointer<QPropertyAnimation> first = r->animation();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->state(), QAbstractAnimation::Stopped);
  EXPECT_DOUBLE_EQ(opacity(*r), 0.0);
  EXPECT_EQ(r->child()->y(), 14);
  r->play();
  const QPointer<QPropertyAnimation> second = r->animation();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  Access::fire_start(*r, first);
  EXPECT_EQ(second->state(), QAbstractAnimation::Stopped);
  widget_test::drop_stopped_animations();
  EXPECT_TRUE(first.isNull());
  // The first animation is gone by now, so this start carries a null pointer and has to be
  // harmless as well.
  Access::fire_start(*r, first);
  Access::fire_start(*r, second);
  EXPECT_EQ(second->state(), QAbstractAnimation::Running);
}

TEST_F(RevealTest, ARealDelayStartsTheRevealAfterIt) {
  auto r = shown_reveal(20);
  QElapsedTimer clock;
  clock.start();
  r->play();
  const QPointer<QPropertyAnimation> reveal = r->animation();
  ASSERT_TRUE(reveal);
  EXPECT_EQ(reveal->state(), QAbstractAnimation::Stopped);
  // The pointer is tested on each pass because the wait runs the event loop, in which the
  // animation could be freed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return reveal && reveal->state() == QAbstractAnimation::Running; }, 5000));
  // 5 % of 20 ms is 1 ms, so the timer may fire at 19; one more is left for the clock's whole
  // milliseconds.
  EXPECT_GE(clock.elapsed(), 18);  // a coarse timer may fire up to 5 % early
  reveal->pause();
  EXPECT_EQ(r->animation(), reveal);
}

TEST_F(RevealTest, PlayWhileRunningStartsAgainFromZero) {
  auto r = shown_reveal();
  r->play();
  const QPointer<QPropertyAnimation> first = r->animation();
  hold(first, 260);
  EXPECT_EQ(r->child()->y(), 0);
  r->play();
  const QPointer<QPropertyAnimation> second = r->animation();
  EXPECT_NE(second, first);
  // The old animation is stopped at once but still exists until the next line that frees stopped
  // ones. Neither its stop nor its end may clear the effect that the new one uses.
  EXPECT_EQ(first->state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(r->child()->y(), 14);
  EXPECT_DOUBLE_EQ(opacity(*r), 0.0);
  widget_test::drop_stopped_animations();
  // The stopped reveal ended nothing: the new one runs under its effect.
  EXPECT_TRUE(first.isNull());
  EXPECT_NE(r->graphicsEffect(), nullptr);
  EXPECT_EQ(r->animation(), second);
  EXPECT_EQ(second->state(), QAbstractAnimation::Running);
}

TEST_F(RevealTest, FinishNowDisarmsAWaitingStartAndBeforeAnyPlayOnlyPlaces) {
  auto r = shown_reveal(200);
  r->play();
  const QPointer<QPropertyAnimation> pending = r->animation();
  r->finish_now();
  EXPECT_EQ(r->graphicsEffect(), nullptr);
  EXPECT_EQ(r->child()->geometry(), QRect(0, 0, 200, 100));
  EXPECT_FALSE(r->animation());
  Access::fire_start(*r, pending);
  // Either outcome is right: the pending animation may be freed already, or still exist without
  // ever having run.
  EXPECT_TRUE(!pending || pending->state() == QAbstractAnimation::Stopped);
  EXPECT_FALSE(r->animation());

  Reveal fresh(card());
  fresh.resize(200, 114);
  // Moves the child out of place first, so that finish_now() has something to put right without
  // any play before it.
  fresh.child()->move(5, 9);
  fresh.finish_now();
  EXPECT_EQ(fresh.child()->geometry(), QRect(0, 0, 200, 100));
  EXPECT_EQ(fresh.graphicsEffect(), nullptr);
  EXPECT_FALSE(fresh.animation());
}

TEST_F(RevealTest, AResizeReplacesTheChildAndAShortWrapperGivesItNoHeight) {
  auto r = std::make_unique<Reveal>(new Hinted(QSize(80, 30)));
  r->resize(r->sizeHint());
  r->show();
  r->play();
  hold(r->animation(), 52);
  r->resize(260, 150);
  // The child here is not fixed, so it takes the whole width and the height less the rise: 150 -
  // 14 = 136. Its offset stays at the 8 px of the current progress.
  EXPECT_EQ(r->child()->geometry(), QRect(0, 8, 260, 136));
  r->resize(260, 10);
  // 10 - 14 would be negative, so the height stops at 0.
  EXPECT_EQ(r->child()->height(), 0);
  EXPECT_EQ(r->child()->y(), 8);
}

TEST_F(RevealTest, AWrapperDeletedWithAStartPendingLeavesNothingToRun) {
  auto r = shown_reveal(20);
  r->play();
  r.reset();
  // Waits well past the 20 ms delay, so a start that outlived its wrapper would run here, on freed
  // memory. Getting through is the whole test.
  QTest::qWait(60);
  SUCCEED();
}

}  // namespace
