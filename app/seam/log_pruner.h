// The change log's backlog (what a sync's merge, an import or a restore logged past what a
// command prunes) taken on a thread and a core object of its own, a few batches a call, so that
// no commit on the window's thread carries it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace log_pruner {

class LogPruner {
 public:
  explicit LogPruner(std::filesystem::path library);
  // Stops after the call under way and waits for it.
  ~LogPruner();
  LogPruner(const LogPruner&) = delete;
  LogPruner& operator=(const LogPruner&) = delete;

  // Prunes until what every reader has read is within a batch; asked while it runs, it goes
  // once more round when it is done, so a backlog logged meanwhile goes too.
  void start();
  // Ends the work under way (before the file is let go); a later start begins again.
  void stop();
  // Tests: waits until no work is under way.
  void wait_idle();

 private:
  void run();

  const std::filesystem::path library_;
  std::mutex mu_;
  std::condition_variable idle_cv_;
  std::thread thread_;
  bool running_ = false;  // under mu_
  bool again_ = false;    // under mu_
  std::atomic<bool> stop_{false};
};

}  // namespace log_pruner
