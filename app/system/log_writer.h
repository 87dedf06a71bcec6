// The log file writer: appends whole records to one file and rolls it over by size, keeping
// two older files. POSIX calls only, so nothing in here can raise a Qt message of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace log_writer {

class RotatingFile {
 public:
  // Opens (creating, mode 0600) the file for appending, without blocking and only as a regular
  // file; none when it cannot be opened, with the reason in `why` when given.
  static std::unique_ptr<RotatingFile> open(const std::filesystem::path& file, std::uint64_t limit = 512000,
                                            int backups = 2, std::string* why = nullptr);
  ~RotatingFile();
  RotatingFile(const RotatingFile&) = delete;
  RotatingFile& operator=(const RotatingFile&) = delete;

  // Writes the record and a line end in one piece, holding the file's lock (flock) from the
  // size check on. When the file is not empty and its size with the record would reach the
  // limit, the file first rolls over (".1" newer, ".2" older); before rolling over is allowed,
  // the record waits in memory instead, as does every record after it. Never throws; a failed
  // write is lost.
  void write(std::string_view record) noexcept;
  // Off at first: a copy that has not taken the single-instance lock may be appending to the
  // log of the copy that runs, and must not rename it away under it. Allowing it writes the
  // records that waited; a copy that never allows it drops them when it ends.
  void allow_rollover(bool allowed) noexcept;
  const std::filesystem::path& path() const { return path_; }

 private:
  RotatingFile(std::filesystem::path file, int fd, std::uint64_t limit, int backups)
      : path_(std::move(file)), fd_(fd), limit_(limit), backups_(backups) {}
  void roll_over() noexcept;
  void append(const std::string& lines) noexcept;
  void write_whole(std::string_view bytes) noexcept;

  std::filesystem::path path_;
  std::mutex mutex_;
  int fd_;
  std::uint64_t limit_;
  int backups_;
  bool rollover_allowed_ = false;
  std::string held_;  // whole lines, always shorter than the limit
};

}  // namespace log_writer
