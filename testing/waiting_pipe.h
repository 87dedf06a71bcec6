// A named pipe with no writer, for the tests of readers that must not wait on one. Should a
// reader wait all the same, a writer comes every five seconds and ends the wait, and `rescued()`
// says so: the test fails rather than hangs.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace tests_support {

class WaitingPipe {
 public:
  explicit WaitingPipe(std::filesystem::path path) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    rescuer_ = std::thread([this] {
      for (int tick = 1; !done_; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (tick % 50 != 0 || done_) continue;
        // Opens only while a reader waits; closing it at once gives that reader its end.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          rescued_ = true;
          ::close(fd);
        }
      }
    });
  }
  ~WaitingPipe() {
    done_ = true;
    rescuer_.join();
  }
  WaitingPipe(const WaitingPipe&) = delete;
  WaitingPipe& operator=(const WaitingPipe&) = delete;

  bool made() const { return made_; }
  bool rescued() const { return rescued_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool made_ = false;
  std::atomic<bool> done_{false}, rescued_{false};
  std::thread rescuer_;
};

}  // namespace tests_support
