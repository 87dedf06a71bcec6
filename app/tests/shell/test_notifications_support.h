// Pieces of the reminder tests: tasks held in memory, a notifier that notes when each notice
// came, and a driver that runs the passes of a stretch of time on a clock of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/notifications.h"

namespace notifications_testing {

using timefmt::AwareDateTime;

inline AwareDateTime at(const std::string& iso) { return *timefmt::parse_iso(std::string_view(iso)); }

// Tasks in memory, in insertion order; one chosen task can be made to fail once.
class MemoryStore : public notifications::ReminderStore {
 public:
  std::optional<std::string> get_meta(const std::string& key) override {
    const auto it = meta.find(key);
    return it == meta.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::vector<models::Task> tasks() override { return items; }
  void mark_notified(const std::string& task_id, const std::string& bucket) override {
    if (task_id == fail_on) {
      fail_on.clear();
      throw std::runtime_error("disk I/O error");
    }
    models::Task& t = task(task_id);
    if (bucket == "notified_1d") t.notified_1d = true;
    else if (bucket == "notified_6h") t.notified_6h = true;
    else if (bucket == "notified_1h") t.notified_1h = true;
    else if (bucket == "notified_due_day") t.notified_due_day = true;
    else throw std::invalid_argument("bad bucket " + bucket);
  }

  models::Task& add(const std::string& id, const std::string& created, const std::optional<std::string>& due) {
    models::Task t;
    t.id = id;
    t.title = "Task " + id;
    t.created_at = at(created);
    if (due) t.due_at = at(*due);
    items.push_back(t);
    return items.back();
  }
  models::Task& task(const std::string& id) {
    for (auto& t : items)
      if (t.id == id) return t;
    throw std::out_of_range("no task " + id);
  }
  // The four flags as "1d 6h 1h day" with "-" for each one not set.
  std::string flags(const std::string& id) {
    const models::Task& t = task(id);
    return std::string(t.notified_1d ? "1d" : "-") + " " + (t.notified_6h ? "6h" : "-") + " " +
           (t.notified_1h ? "1h" : "-") + " " + (t.notified_due_day ? "day" : "-");
  }

  std::map<std::string, std::string> meta{{"desktop_notifications", "1"}};
  std::vector<models::Task> items;
  std::string fail_on;
};

// One notice as seen: the clock's ISO text at the pass, the title and the subtitle.
struct Seen {
  std::string when, title, subtitle;
  bool operator==(const Seen&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.when << ", " << s.title << ", " << s.subtitle << "}";
}

class ClockedNotifier : public platform::Notifier {
 public:
  ClockedNotifier(const AwareDateTime& clock, std::vector<Seen>& seen, bool available)
      : clock_(clock), seen_(seen), available_(available) {}
  bool notify(const platform::Notice& n) override {
    seen_.push_back({timefmt::to_iso(clock_), n.title.toStdString(), n.subtitle.toStdString()});
    return available_;
  }

 private:
  const AwareDateTime& clock_;
  std::vector<Seen>& seen_;
  bool available_;
};

class ReminderFixture : public ::testing::Test {
 protected:
  // Builds the service on the memory store with the test's clock starting at `start`.
  void start(const std::string& start_iso, bool notices_shown = true) {
    now = at(start_iso);
    service = std::make_unique<notifications::NotificationService>(
        store, std::make_unique<ClockedNotifier>(now, seen, notices_shown), [this] { return now; });
  }
  // Runs a pass every `step_s` seconds from the current clock up to and including `until`.
  void run_until(const std::string& until, int step_s = 20) {
    const AwareDateTime end = at(until);
    while (now <= end) {
      service->poll();
      now.wall += std::chrono::seconds(step_s);
    }
  }
  void jump_to(const std::string& iso) { now = at(iso); }

  MemoryStore store;
  AwareDateTime now;
  std::vector<Seen> seen;
  std::unique_ptr<notifications::NotificationService> service;
};

}  // namespace notifications_testing
