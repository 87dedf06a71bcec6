// This process's resident memory, as the kernel counts it.
#pragma once

#include <fstream>
#include <string>

namespace resident_memory {

// In KiB; 0 where /proc says nothing.
inline long rss_kib() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

}  // namespace resident_memory
