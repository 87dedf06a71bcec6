// Helpers of the application's tests: temporary folders, a library file of its own per test,
// and a look at the files this process holds open.
#pragma once

#include <filesystem>
#include <string>

namespace app_testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// How many of this process's open file descriptors point at the file.
int open_descriptors(const std::filesystem::path& file);

}  // namespace app_testing
