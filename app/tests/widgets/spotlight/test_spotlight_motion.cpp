/*
 * Exercises the helpers that start, shape and stop the spotlight's animations. Each animation
 * belongs to a local QObject and comes back as a handle that turns null once the animation is
 * deleted, so the tests pump the event loop until then and read the null as proof that it ended.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <algorithm>
#include <vector>

#include "look/anim.h"
#include "tests/support/app_test_support.h"
#include "widgets/spotlight/spotlight_motion.h"

namespace {

void wait_for(const QPointer<QVariantAnimation>& a, int limit_ms = 2000) {
  QElapsedTimer t;
  t.start();
  while (a && t.elapsed() < limit_ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // processEvents leaves DeferredDelete events alone when no event loop is running, so they are
    // sent by hand; without this the handle would stay set until the limit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST(SpotlightMotion, ReducedMotionCutsLengthsToNinetyMilliseconds) {
  struct Case {
    std::optional<std::string> env;
    int normal, want;
  };
  // Reduced motion is a cap, not a scale: 300 and 170 both come down to 90, while 60 is already
  // shorter and stays.
  const Case cases[] = {{std::nullopt, 300, 300}, {"1", 300, 90}, {"on", 170, 90}, {"1", 60, 60}, {"no", 300, 300}};
  for (const Case& c : cases) {
    app_testing::ScopedEnv env(anim::REDUCE_MOTION_ENV, c.env);
    EXPECT_EQ(spotlight::_ms(c.normal), c.want) << c.env.value_or("unset") << " " << c.normal;
  }
}

TEST(SpotlightMotion, AZeroOrNegativeLengthRunsOneMillisecondThenEndsOnTheEndValueAndCallsDone) {
  for (const int length : {0, -40}) {
    SCOPED_TRACE(length);
    QObject owner;
    std::vector<std::string> calls;
    const auto handle =
        spotlight::_anim(&owner, length, [&](double v) { calls.push_back("value " + std::to_string(v)); },
                         {.start = 2.0, .end = 5.0, .done = [&] { calls.push_back("done"); }});
    // Nothing ends inside the call: the caller holds a running animation.
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->state(), QAbstractAnimation::Running);
    EXPECT_EQ(handle->duration(), 1);
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "done") == calls.end());
    wait_for(handle);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back(), "done");
    // The end value must land before done is called, so a done callback can rely on the final
    // state.
    EXPECT_EQ(calls[calls.size() - 2], "value " + std::to_string(5.0));
    EXPECT_FALSE(handle);
  }
}

TEST(SpotlightMotion, ATunedCurveAndItsBareTypeAnimateAlike) {
  QObject owner;
  QEasingCurve tuned(QEasingCurve::OutBack);
  tuned.setOvershoot(2.5);
  const auto bare = spotlight::_anim(&owner, 400, [](double) {}, {.curve = QEasingCurve::OutBack});
  const auto shaped = spotlight::_anim(&owner, 400, [](double) {}, {.curve = tuned});
  ASSERT_TRUE(bare && shaped);
  EXPECT_EQ(bare->easingCurve().type(), QEasingCurve::OutBack);
  EXPECT_DOUBLE_EQ(shaped->easingCurve().overshoot(), 2.5);
  // Setting the time by hand compares both curves at the same instant. Halfway, OutBack gives 1 +
  // 0.125 × (s − 1): about 1.19 for an overshoot of 2.5 against 1.09 for Qt's default of 1.70158.
  bare->setCurrentTime(200);
  shaped->setCurrentTime(200);
  EXPECT_GT(shaped->currentValue().toDouble(), bare->currentValue().toDouble());  // more overshoot
}

TEST(SpotlightMotion, StopTakesAnyHandleAndNeverCallsDone) {
  QObject owner;
  spotlight::_stop({});
  bool done = false;
  const auto running = spotlight::_anim(&owner, 5000, [](double) {}, {.done = [&] { done = true; }});
  ASSERT_TRUE(running);
  spotlight::_stop(running);
  wait_for(running);
  EXPECT_FALSE(running);
  EXPECT_FALSE(done);
  spotlight::_stop(running);  // long gone
  // This one runs out by itself, unlike the one stopped above.
  const auto finished = spotlight::_anim(&owner, 1, [](double) {});
  wait_for(finished);
  spotlight::_stop(finished);
}

}  // namespace
