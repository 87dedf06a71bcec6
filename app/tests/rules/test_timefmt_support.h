// Helpers of the time-rule tests: the local zone, the clock, a record of the database-free
// commands sent to the core (answered by the core, or with a chosen answer), and running one check
// on the core path and on the in-process path.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/timefmt.h"
#include "seam/corebridge.h"
#include "system/prefs.h"
#include "tests/support/app_test_support.h"

namespace timefmt_testing {

using app_testing::ScopedTz;

// The clock stands still at `iso` (an instant with offset) while this lives.
class ScopedClock {
 public:
  explicit ScopedClock(const std::string& iso) {
    const timefmt::SysMicros at = timefmt::parse_iso(std::string_view(iso))->instant();
    previous_ = timefmt::set_clock([at] { return at; });
  }
  ~ScopedClock() { timefmt::set_clock(std::move(previous_)); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  timefmt::ClockFn previous_;
};

// Stored preferences for the readers while this lives.
class ScopedPrefs {
 public:
  explicit ScopedPrefs(std::initializer_list<std::pair<const std::string, std::string>> values) : values_(values) {
    previous_ = prefs::set_reader([this](const std::string& key) -> std::optional<std::string> {
      auto it = values_.find(key);
      return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
  }
  ~ScopedPrefs() { prefs::set_reader(std::move(previous_)); }
  ScopedPrefs(const ScopedPrefs&) = delete;
  ScopedPrefs& operator=(const ScopedPrefs&) = delete;

 private:
  std::map<std::string, std::string> values_;
  prefs::Reader previous_;
};

// Puts a function table in front of the real core that records every database-free command
// (method and argument text) and can make chosen commands fail with a chosen error kind.
class PureRecorder {
 public:
  PureRecorder() {
    state().real = &corebridge::module();
    state().calls.clear();
    state().fail.clear();
    state().canned.clear();
    table_ = *state().real;
    table_.call_pure = &PureRecorder::call_pure;
    corebridge::_use_module_for_tests(&table_);
  }
  ~PureRecorder() { corebridge::_use_module_for_tests(nullptr); }
  PureRecorder(const PureRecorder&) = delete;
  PureRecorder& operator=(const PureRecorder&) = delete;

  void fail(const std::string& method, int kind, const std::string& message) { state().fail[method] = {kind, message}; }
  // `method` answers `json` (its text) from now on, in place of the core.
  void answer(const std::string& method, const std::string& json) { state().canned[method] = json; }
  std::vector<std::string> methods() const {
    std::vector<std::string> out;
    for (const auto& c : state().calls) out.push_back(c.first);
    return out;
  }
  corebridge::Json last_args() const {
    return state().calls.empty() ? corebridge::Json() : corebridge::json_loads(state().calls.back().second);
  }
  void clear() { state().calls.clear(); }

 private:
  struct State {
    const orvane_core_api* real = nullptr;
    std::vector<std::pair<std::string, std::string>> calls;
    std::map<std::string, std::pair<int, std::string>> fail;
    std::map<std::string, std::string> canned;
  };
  static State& state() {
    static State s;
    return s;
  }
  static int call_pure(const char* method, std::size_t method_len, const char* args, std::size_t args_len,
                       char** result, orvane_error* err) {
    std::string name(method, method_len);
    state().calls.emplace_back(name, std::string(args, args_len));
    if (auto it = state().fail.find(name); it != state().fail.end()) {
      err->kind = it->second.first;
      err->message = strdup(it->second.second.c_str());  // released by the core's free
      return it->second.first;
    }
    if (auto it = state().canned.find(name); it != state().canned.end()) {
      *result = strdup(it->second.c_str());  // released by the core's free
      return ORVANE_OK;
    }
    return state().real->call_pure(method, method_len, args, args_len, result, err);
  }

  orvane_core_api table_{};
};

// Runs `check` once with the core answering and once computing in process; `path` names which.
inline void on_both_paths(const std::function<void(const char* path)>& check) {
  for (std::string_view mode : {corebridge::kCoreMode, corebridge::kTwinMode}) {
    auto forced = corebridge::force(std::string(mode));
    SCOPED_TRACE(std::string(mode));
    check(mode.data());
  }
}

inline timefmt::AwareDateTime at(const std::string& iso) { return *timefmt::parse_iso(std::string_view(iso)); }

// The ISO text and the abbreviation, which == alone does not compare.
inline std::string shown(const timefmt::AwareDateTime& t) {
  return timefmt::to_iso(t) + (t.abbrev ? " " + *t.abbrev : std::string());
}

}  // namespace timefmt_testing
