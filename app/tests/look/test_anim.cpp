// The motion primitives: the reduced-motion switch, replacing and zero-length number
// animations, fades, the maximum height and the cross-fade. Animations are moved by hand
// (setCurrentTime), never by waiting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QStackedWidget>
#include <string>
#include <vector>

#include "look/anim.h"
#include "tests/support/app_test_support.h"

namespace {

// Objects marked with deleteLater go when the event loop gets to them, and no loop runs in these
// tests. Sending the DeferredDelete events by hand deletes them at a known point, so a test can
// look both before and after.
void drain_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(ReduceMotion, ReadsTheVariableAtEveryCall) {
  struct Case {
    std::optional<std::string> value;
    bool on;
  };
  // Spaces around the word and its case are ignored, as " Yes " and "TRUE" show. "2" is off, so
  // being set to something is not enough, and an empty value counts the same as an unset one.
  const std::vector<Case> cases = {{" Yes ", true}, {"1", true},    {"TRUE", true}, {"on", true},
                                   {"2", false},    {"off", false}, {"", false},    {std::nullopt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("<unset>"));
    app_testing::ScopedEnv env(anim::REDUCE_MOTION_ENV, c.value);
    EXPECT_EQ(anim::reduce_motion(), c.on);
  }
  app_testing::ScopedEnv env(anim::REDUCE_MOTION_ENV, std::string("yes"));
  ASSERT_TRUE(anim::reduce_motion());
  // The variable changes between two calls in one process: a value remembered from the first call
  // would still read true here.
  qputenv(anim::REDUCE_MOTION_ENV, "no");
  EXPECT_FALSE(anim::reduce_motion());
}

TEST(AnimateVariant, ReplacingStopsThePreviousWithoutItsFinish) {
  QObject owner;
  std::vector<std::string> events;
  anim::VariantOptions first;
  first.parent = &owner;
  first.on_finished = [&] { events.push_back("first finished"); };
  // QPointer empties itself when the animation is deleted, so the check after the drain can ask
  // whether it is gone without touching freed memory.
  QPointer<QVariantAnimation> a = anim::animate_variant(
      0.0, 1.0, 1000, [&](double) { events.push_back("first tick"); }, first);
  ASSERT_TRUE(a);
  a->setCurrentTime(500);
  // Drops what the first animation reported while it was still in charge. Anything in the list at
  // the end came after it was replaced.
  events.clear();

  anim::VariantOptions second;
  second.parent = &owner;
  second.previous = a.data();
  // Linear easing makes the expected value plain arithmetic: 0.25 + 0.75 x 0.5 = 0.625 at 500 of
  // 1000 ms.
  second.easing = QEasingCurve::Linear;
  std::vector<double> values;
  QPointer<QVariantAnimation> b = anim::animate_variant(
      0.25, 1.0, 1000, [&](double v) { values.push_back(v); }, second);
  ASSERT_TRUE(b);
  EXPECT_EQ(a->state(), QAbstractAnimation::Stopped);
  drain_deletions();
  EXPECT_FALSE(a);  // it deleted itself: the handle reads empty
  b->setCurrentTime(500);
  b->setCurrentTime(1000);
  EXPECT_EQ(events, std::vector<std::string>{});
  // Exactly two reports, one for each jump: the starting value 0.25 is not reported by itself.
  ASSERT_EQ(values.size(), 2u);
  EXPECT_DOUBLE_EQ(values.front(), 0.625);  // half-way from its own start
  EXPECT_DOUBLE_EQ(values.back(), 1.0);

  // A previous that is already gone is accepted and ignored.
  anim::VariantOptions stale;
  // Taken before the drain, while the finished animation only waits for its deletion. The drain
  // then deletes it, so the call below is handed options whose previous has died in between.
  stale.previous = b.data();
  drain_deletions();
  ASSERT_FALSE(b);
  auto c = anim::animate_variant(
      0.0, 1.0, 100, [](double) {}, stale);
  EXPECT_TRUE(c);
  // No parent was set in these options, so no owner ends this animation with the test.
  if (c) c->stop();
}

TEST(AnimateVariant, ZeroDurationEndsBeforeReturning) {
  struct Case {
    double start, end;
    std::vector<std::string> events;
  };
  // From 0 to 1 there is one tick, at the end value, and then the finish. With equal ends there is
  // no tick at all, but the finish still comes.
  const std::vector<Case> cases = {{0.0, 1.0, {"tick 1.00", "finished"}}, {0.4, 0.4, {"finished"}}};
  for (const auto& c : cases) {
    std::vector<std::string> events;
    // Declared after the list, so it is destroyed before it: a callback run while the owner goes
    // down would still find the list it writes to.
    QObject owner;
    anim::VariantOptions o;
    o.parent = &owner;
    o.on_finished = [&] { events.push_back("finished"); };
    auto handle = anim::animate_variant(
        c.start, c.end, 0, [&](double v) { events.push_back("tick " + QString::number(v, 'f', 2).toStdString()); }, o);
    EXPECT_EQ(events, c.events);
    drain_deletions();
    EXPECT_FALSE(handle);
    EXPECT_EQ(events, c.events);  // nothing more from the event loop
  }
}

TEST(FadeIn, ReplacesAnEffectAndLeavesNone) {
  QWidget w;
  QPointer<QGraphicsEffect> blur = new QGraphicsBlurEffect(&w);
  w.setGraphicsEffect(blur);
  QPointer<QPropertyAnimation> fade = anim::fade_in(&w, 200);
  ASSERT_TRUE(fade);
  EXPECT_FALSE(blur);  // Qt deleted the replaced effect
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w.graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(fade->startValue().toDouble(), 0.0);
  EXPECT_EQ(fade->endValue().toDouble(), 1.0);
  // Reaching the full 200 ms ends the fade. The effect must be off the widget at once, with no
  // drain in between; only the animation object itself waits for the event loop.
  fade->setCurrentTime(200);
  EXPECT_EQ(w.graphicsEffect(), nullptr);
  drain_deletions();
  EXPECT_FALSE(fade);
}

TEST(FadeIn, AnEarlierFadeLeavesTheLaterEffect) {
  QWidget w;
  QPointer<QPropertyAnimation> first = anim::fade_in(&w, 200);
  // Setting the second effect deletes the first one, while the first animation may live on and
  // still reach its finish.
  QPointer<QPropertyAnimation> second = anim::fade_in(&w, 200);
  QGraphicsEffect* later = w.graphicsEffect();
  // The first animation may already have gone with its effect. If it has not, its finish must
  // leave the effect that the second fade now uses.
  if (first) first->setCurrentTime(200);
  EXPECT_EQ(w.graphicsEffect(), later);
  second->setCurrentTime(200);
  EXPECT_EQ(w.graphicsEffect(), nullptr);
}

TEST(AnimateMaxHeight, TruncatesAndRaisesToZero) {
  QWidget w;
  auto a = anim::animate_max_height(&w, -20, 0);
  EXPECT_EQ(a->startValue().toInt(), 0);
  EXPECT_EQ(a->endValue().toInt(), 0);
  // 100.9 is cut to 100, where rounding would give 101, and -20 is raised to 0 since a widget's
  // height cannot be negative. Passing the first animation as the previous one stops it.
  auto b = anim::animate_max_height(&w, -20, 100.9, anim::QUICK, a.data());
  // Read before any drain, while the stopped animation still exists.
  EXPECT_EQ(a->state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(b->startValue().toInt(), 0);
  EXPECT_EQ(b->endValue().toInt(), 100);
  EXPECT_EQ(b->parent(), &w);
  b->setCurrentTime(anim::QUICK);
  EXPECT_EQ(w.maximumHeight(), 100);
}

// A stack of two pages that starts hidden, with `one` current because the first page added becomes
// current. Each test decides whether to show the stack, since a hidden one takes another path.
class Crossfade : public ::testing::Test {
 protected:
  void SetUp() override {
    stack.resize(200, 120);
    stack.addWidget(one);
    stack.addWidget(two);
  }
  // The pages are plain widgets, so a label directly under the stack can only be a cover laid by
  // the cross-fade.
  QList<QLabel*> covers() { return stack.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly); }
  QStackedWidget stack;
  // Created without a parent; addWidget hands both pages to the stack, which deletes them.
  QWidget* one = new QWidget;
  QWidget* two = new QWidget;
};

TEST_F(Crossfade, ToTheCurrentPageDoesNothing) {
  // Shown first, so that the missing cover comes from asking for the current page and not from the
  // stack being hidden.
  stack.show();
  anim::crossfade_to(&stack, one);
  EXPECT_EQ(stack.currentWidget(), one);
  EXPECT_TRUE(covers().isEmpty());
}

TEST_F(Crossfade, OnAHiddenStackSwitchesAtOnce) {
  anim::crossfade_to(&stack, two);
  EXPECT_EQ(stack.currentWidget(), two);
  EXPECT_TRUE(covers().isEmpty());
}

TEST_F(Crossfade, TwiceLaysTwoCoversEachEndingWithItsFade) {
  stack.show();
  anim::crossfade_to(&stack, two, 400);
  // Starts while the first cover is still fading. The page switches at once, and the earlier cover
  // is neither reused nor removed.
  anim::crossfade_to(&stack, one, 400);
  EXPECT_EQ(stack.currentWidget(), one);
  const auto both = covers();
  ASSERT_EQ(both.size(), 2);
  for (QLabel* cover : both) {
    EXPECT_TRUE(cover->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(cover->geometry(), stack.rect());
  }
  // End the first cover's fade only.
  QPointer<QLabel> first = both[0], second = both[1];
  // The fade is found under its own cover, so moving this one leaves the other cover's animation
  // where it was.
  first->findChild<QPropertyAnimation*>()->setCurrentTime(400);
  drain_deletions();
  EXPECT_FALSE(first);
  ASSERT_TRUE(second);
  second->findChild<QPropertyAnimation*>()->setCurrentTime(400);
  drain_deletions();
  EXPECT_FALSE(second);
}

}  // namespace
