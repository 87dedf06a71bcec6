// The kill shim's report (core/tests/kill_point_shim.c): how many file-changing calls of each
// kind a run made, to choose the points a test kills at.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace tests_support {

// "kind count" lines: rename, link, unlink, write, fsync, ftruncate.
inline std::map<std::string, int> read_kill_counts(const std::filesystem::path& report) {
  std::map<std::string, int> counts;
  std::ifstream in(report);
  std::string kind;
  int n = 0;
  while (in >> kind >> n) counts[kind] = n;
  return counts;
}

}  // namespace tests_support
