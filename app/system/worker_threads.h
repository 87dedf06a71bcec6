// The worker threads of one owner (a controller, a listener): started named, told to stop when
// the owner goes, and waited for before it is gone, so no thread outlives what started it and
// its per-thread library state (the TLS library's error queue) is released on its own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace workers {

// How long an owner waits for its threads once it has told them to stop: the network calls
// among them notice within a fraction of a second, so this only covers work that can't be cut.
inline constexpr std::chrono::milliseconds STOP_BOUND{3000};

// True on a thread of a group that was told to stop; false on any other thread. Long calls
// (a download's progress callback, a wait for a browser) ask it and give up.
bool stop_requested() noexcept;

// Opened once, by any thread; a worker waits on it for what another thread finishes, bounded.
class Gate {
 public:
  void open();
  // True once it is open; false when `bound` passed first.
  bool wait(std::chrono::milliseconds bound);

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

class ThreadGroup {
 public:
  ThreadGroup();
  // Stops and waits for every thread, at most STOP_BOUND.
  ~ThreadGroup();
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  // Runs `body` on a new thread named `name` (at most 15 bytes; empty keeps the inherited
  // name); a failure that escapes it is logged. Throws std::system_error when no thread starts,
  // and refuses (the same error) once the group was told to stop.
  void start(const std::string& name, std::function<void()> body);
  // Tells every thread to stop and waits until all have ended, at most `bound` in all; true
  // when none is left. One still running then is logged and let go: the owner must not hang.
  bool stop_and_join(std::chrono::milliseconds bound = STOP_BOUND);
  // Waits, without telling anyone to stop, until every thread has ended or `bound` passed.
  bool wait(std::chrono::milliseconds bound);
  std::size_t running() const;

 private:
  struct Shared {
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    std::condition_variable ended;
  };
  struct Entry {
    std::thread thread;
    std::string name;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void join_ended();

  std::shared_ptr<Shared> shared_;
  std::vector<Entry> entries_;  // touched by the owner's thread only
};

}  // namespace workers
