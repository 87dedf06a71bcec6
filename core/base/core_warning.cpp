/*
 * Sends warnings to a replaceable process-wide sink, or to standard error when none is set;
 * repeated keys can be silenced.
 */
#include "core/base/core_warning.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace orvane {

namespace {

std::atomic<WarningSink>& sink() {
  static std::atomic<WarningSink> s{nullptr};
  return s;
}

}  // namespace

void core_set_warning_sink(WarningSink s) { sink().store(s); }

void core_warn(const std::string& message) {
  if (WarningSink s = sink().load()) s(message);
  else std::fprintf(stderr, "orvane_core warning: %s\n", message.c_str());
}

void core_warn_once(const std::string& key, const std::string& message) {
  static std::mutex mu;
  static auto* seen = new std::unordered_set<std::string>();  // never destroyed: warnings may come during exit
  {
    // The lock covers only the set and is released before the sink runs, so a sink may itself call
    // core_warn_once without deadlock.
    std::lock_guard<std::mutex> lock(mu);
    if (!seen->insert(key).second) return;
  }
  core_warn(message);
}

}  // namespace orvane
