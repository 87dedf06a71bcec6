// A small file system of the test's own (tmpfs), to fill to the last byte or to make read-only.
// Mounting needs the right to mount; where it is missing the test skips with that reason,
// which is no package's to bring.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace tests_support {

class ScratchDisk {
 public:
  explicit ScratchDisk(const std::filesystem::path& at, const char* size = "size=4m") : at_(at) {
    std::filesystem::create_directories(at_);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, size) == 0;
    if (!mounted_) why_ = std::string("mounting a tmpfs is not permitted here: ") + std::strerror(errno);
  }
  ~ScratchDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  ScratchDisk(const ScratchDisk&) = delete;
  ScratchDisk& operator=(const ScratchDisk&) = delete;

  bool mounted() const { return mounted_; }
  // Why it is not mounted, for the skip message.
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return at_; }
  // Writes a filler file until the disk takes no more byte.
  void fill() const {
    std::ofstream out(at_ / "filler", std::ios::binary | std::ios::app);
    const std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
    out.close();
    std::ofstream bytes(at_ / "filler", std::ios::binary | std::ios::app);
    while (bytes.put('x') && bytes.flush()) {
    }
  }
  // Frees the filler again.
  void drain() const {
    std::error_code ec;
    std::filesystem::remove(at_ / "filler", ec);
  }
  // Read-only from now on, for everybody (root included).
  bool make_read_only() const {
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace tests_support
