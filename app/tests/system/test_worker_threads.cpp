// An owner's worker threads: told to stop, waited for within the bound, gone before the owner.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "system/worker_threads.h"

namespace {

using namespace std::chrono_literals;

// Spins until its group says stop; counts the threads that saw it.
void until_stopped(std::atomic<int>& stopped) {
  while (!workers::stop_requested()) std::this_thread::sleep_for(1ms);
  ++stopped;
}

TEST(WorkerThreads, StopReachesEveryThreadAndTheJoinWaitsForAll) {
  std::atomic<int> stopped{0};
  workers::ThreadGroup group;
  for (int i = 0; i < 3; ++i) group.start("orvane-test", [&] { until_stopped(stopped); });
  EXPECT_FALSE(workers::stop_requested()) << "only the group's own threads are told";
  EXPECT_EQ(group.running(), 3u);
  EXPECT_FALSE(group.wait(20ms)) << "waiting alone tells nobody to stop";
  EXPECT_TRUE(group.stop_and_join());
  EXPECT_EQ(stopped.load(), 3) << "every body ran to its end before the join returned";
  EXPECT_EQ(group.running(), 0u);
}

TEST(WorkerThreads, AGroupThatWasToldToStopStartsNoMore) {
  workers::ThreadGroup group;
  EXPECT_TRUE(group.stop_and_join());
  bool ran = false;
  EXPECT_THROW(group.start("orvane-test", [&] { ran = true; }), std::system_error);
  EXPECT_FALSE(ran);
}

TEST(WorkerThreads, AnOwnerThatGoesTakesItsThreadsWithIt) {
  std::atomic<int> stopped{0};
  std::atomic<bool> held_ended{false};
  {
    workers::ThreadGroup group;
    group.start("orvane-test", [&] {
      until_stopped(stopped);
      held_ended = true;
    });
  }
  EXPECT_TRUE(held_ended.load());
}

TEST(WorkerThreads, EndedThreadsAreJoinedAsNewOnesStartAndFailuresAreKeptInside) {
  workers::ThreadGroup group;
  group.start("orvane-test", [] { throw std::runtime_error("a worker broke"); });
  ASSERT_TRUE(group.wait(10s));
  EXPECT_EQ(group.running(), 0u);
  std::atomic<bool> second{false};
  group.start("orvane-test", [&] { second = true; });
  ASSERT_TRUE(group.wait(10s));
  EXPECT_TRUE(second.load());
}

TEST(WorkerThreads, ABodyThatIgnoresTheStopIsLetGoAfterTheBound) {
  // The last resort for work that can't be cut short: the owner doesn't hang past its bound.
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  {
    workers::ThreadGroup group;
    group.start("orvane-test", [release, ended] {
      while (!release->load()) std::this_thread::sleep_for(1ms);
      *ended = true;
    });
    EXPECT_FALSE(group.stop_and_join(30ms));
    EXPECT_EQ(group.running(), 0u) << "nothing is left for the group to wait for";
  }
  *release = true;
  // The thread that was let go still ends: nothing of it may outlive the test program.
  for (int i = 0; i < 10000 && !ended->load(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(ended->load());
}

}  // namespace
