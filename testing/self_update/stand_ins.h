// Test tooling: the ditto and codesign stand-ins (bin/) first on PATH for the life of the
// object, recording every call's words in a log of their own.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <test_locations.h>

#ifndef ORVANE_SELF_UPDATE_STAND_INS
#error "the build names the stand-ins' folder"
#endif

namespace self_update_testing {

class StandIns {
 public:
  // The log lives in `folder`, which the caller keeps.
  explicit StandIns(const std::filesystem::path& folder) : log_(folder / "stand-ins.log") {
    const char* path = ::getenv("PATH");
    saved_path_ = path ? path : "";
    ::setenv("PATH", (std::string(ORVANE_SELF_UPDATE_STAND_INS) + ":" + saved_path_).c_str(), 1);
    ::setenv("ORVANE_STANDIN_LOG", log_.c_str(), 1);
    std::ofstream(log_, std::ios::trunc);
  }
  ~StandIns() {
    ::setenv("PATH", saved_path_.c_str(), 1);
    ::unsetenv("ORVANE_STANDIN_LOG");
  }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

  // Each call's program name and words, in order.
  std::vector<std::vector<std::string>> calls() const {
    std::vector<std::vector<std::string>> all;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> words;
      std::size_t start = 0;
      for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        words.push_back(line.substr(start, tab - start));
      words.push_back(line.substr(start));
      all.push_back(std::move(words));
    }
    return all;
  }

 private:
  std::filesystem::path log_;
  std::string saved_path_;
};

}  // namespace self_update_testing
