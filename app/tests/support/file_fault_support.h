// Files that fail the way a person's disk fails: a small tmpfs volume of the test's own, filled
// to a chosen number of free bytes, and a named pipe whose reader is rescued should it wait.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace file_faults {

// A tmpfs of `bytes` mounted on a folder of the test's own, unmounted when it goes. Mounting needs
// root (or CAP_SYS_ADMIN); without it `why_not()` says why, for the test to skip with.
class SmallVolume {
 public:
  SmallVolume(std::filesystem::path folder, std::size_t bytes) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) mounted_ = true;
    else why_not_ = "no tmpfs could be mounted on " + folder_.string() + " (" + std::strerror(errno) + ")";
  }
  ~SmallVolume() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallVolume(const SmallVolume&) = delete;
  SmallVolume& operator=(const SmallVolume&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  const std::filesystem::path& folder() const { return folder_; }

  // Fills the volume with a file of its own until exactly `pages` pages stay free.
  void leave_free(std::size_t pages) {
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<std::filesystem::path> spares;
    for (std::size_t i = 0; i < pages; ++i) {
      spares.push_back(folder_ / (".spare" + std::to_string(i)));
      write_some(spares.back(), static_cast<std::size_t>(page));
    }
    write_some(folder_ / ".filler", SIZE_MAX);
    for (const auto& spare : spares) std::filesystem::remove(spare);
  }

 private:
  static void write_some(const std::filesystem::path& path, std::size_t most) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string chunk(4096, 'f');
    std::size_t done = 0;
    while (done < most) {
      const ssize_t n = ::write(fd, chunk.data(), std::min(chunk.size(), most - done));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }

  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string why_not_;
};

// A named pipe with no writer. Should a reader wait on it, a writer comes every five seconds and
// ends the wait, and `rescued()` says so: the test fails rather than hangs.
class WaitingPipe {
 public:
  explicit WaitingPipe(std::filesystem::path path) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    rescuer_ = std::thread([this] {
      for (int tick = 1; !done_; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (tick % 50 != 0 || done_) continue;
        // Opens only when a reader waits; closing it at once gives that reader its end.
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

// The copies a save left in `folder`, by the name the saves give them.
inline std::vector<std::string> left_copies(const std::filesystem::path& folder, std::string_view mark) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(mark) != std::string::npos) out.push_back(name);
  }
  return out;
}

}  // namespace file_faults
