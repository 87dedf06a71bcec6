// What the tests of the imports controller's downloads share: a small calendar, the controller
// with its bookkeeping in sight, and a download function with canned answers and a latch.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/binding/library_core.hpp"
#include "imports/imports_controller.h"

namespace imports_testing {

using feed_fetch::FetchResult;
using imports::FetchFn;

inline std::string calendar(const std::string& summary, const std::string& start = "20300310T170000Z") {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Course\r\nBEGIN:VEVENT\r\nUID:essay@course\r\nSUMMARY:" +
         summary + "\r\nDTSTART:" + start + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The controller with its bookkeeping in sight.
struct Probe : imports::ImportsController {
  using imports::ImportsController::ImportsController;
  bool idle() const { return _busy.empty() && !applying && _finishing == 0; }
};

inline std::string refusal_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const orvane_core::ValueError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no ValueError raised";
  return "";
}

// A download function that answers what the test set, optionally only once let go.
struct FakeNet {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> urls;
  std::vector<std::optional<std::string>> etags;
  std::function<FetchResult()> answer = [] { return FetchResult{calendar("Essay draft"), "\"v1\"", std::nullopt}; };
  bool held = false;

  FetchFn fn() {
    return [this](const std::string& url, const std::optional<std::string>& etag, const std::optional<std::string>&) {
      std::unique_lock lock(mutex);
      urls.push_back(url);
      etags.push_back(etag);
      changed.notify_all();
      changed.wait(lock, [this] { return !held; });
      return answer();
    };
  }
  void let_go() {
    std::lock_guard lock(mutex);
    held = false;
    changed.notify_all();
  }
  bool wait_asked(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return urls.size() >= count; });
  }
};

}  // namespace imports_testing
