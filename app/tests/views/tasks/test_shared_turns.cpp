// The turns the task views' slices share: one chain of turns however the steps come, each turn
// after a rest in which the thread ran nothing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTest>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "views/tasks/shared_turns.h"

namespace {

// A step that spends its turn and asks for itself again runs once a turn, each turn after a rest
// in which the thread ran nothing; asked twice before it runs, it is queued once.
TEST(SharedTurns, AStepThatSpendsItsTurnRunsAgainAfterARest) {
  QObject owner;
  QElapsedTimer clock;
  clock.start();
  std::vector<std::pair<qint64, qint64>> turns;  // start and end of each run, in microseconds
  std::function<void(qint64)> step = [&](qint64 budget_ms) {
    const qint64 start = clock.nsecsElapsed() / 1000;
    while (clock.nsecsElapsed() / 1000 - start < budget_ms * 1000) {
    }
    turns.emplace_back(start, clock.nsecsElapsed() / 1000);
    if (turns.size() < 6) shared_turns::queue(&owner, step);
  };
  shared_turns::queue(&owner, step);
  shared_turns::queue(&owner, step);
  ASSERT_TRUE(QTest::qWaitFor([&] { return turns.size() >= 6; }, 10000));
  QTest::qWait(4 * shared_turns::REST_MS);
  EXPECT_EQ(turns.size(), 6u);
  for (std::size_t i = 1; i < turns.size(); ++i)
    EXPECT_GE(turns[i].first - turns[i - 1].second, (shared_turns::REST_MS - 1) * 1000) << i;
}

// A step queued behind waits for every step of the first lane, one asked again while its turn
// runs too, and then takes what turns are left.
TEST(SharedTurns, AStepQueuedBehindRunsOnceNoOtherWaits) {
  QObject first, second, late;
  std::vector<std::string> ran;
  shared_turns::queue_behind(&late, [&](qint64) { ran.push_back("late"); });
  std::function<void(qint64)> again = [&](qint64) {
    ran.push_back("first");
    if (ran.size() < 3) shared_turns::queue(&first, again);
  };
  shared_turns::queue(&first, again);
  shared_turns::queue(&second, [&](qint64) { ran.push_back("second"); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() >= 4; }, 10000));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "first", "late"}));
}

// Nothing runs for an owner that is gone.
TEST(SharedTurns, NothingRunsForAnOwnerThatIsGone) {
  bool ran = false;
  {
    QObject owner;
    shared_turns::queue(&owner, [&](qint64) { ran = true; });
  }
  QObject other;
  bool other_ran = false;
  shared_turns::queue(&other, [&](qint64) { other_ran = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return other_ran; }, 10000));
  EXPECT_FALSE(ran);
}

}  // namespace
