// Desktop reminders: every 20 s one pass over all tasks decides which reminder moments (a day,
// six hours and an hour before the deadline, and 11:00 of the due day) have passed since the
// previous pass, shows a notice for each that is new, and records the decision on the task.
#pragma once

#include <QObject>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/notifier.h"
#include "rules/timefmt.h"
#include "seam/models.h"

namespace store_core {
class Store;
}

namespace notifications {

// What a pass needs of the library; the application's Store behind it (StoreReminders).
class ReminderStore {
 public:
  virtual ~ReminderStore() = default;
  virtual std::optional<std::string> get_meta(const std::string& key) = 0;
  // Every live task, completed ones included, in the store's order.
  virtual std::vector<models::Task> tasks() = 0;
  // Sets one reminder flag; fires no signal.
  virtual void mark_notified(const std::string& task_id, const std::string& bucket) = 0;
};

class StoreReminders : public ReminderStore {
 public:
  explicit StoreReminders(store_core::Store& store) : store_(store) {}
  std::optional<std::string> get_meta(const std::string& key) override;
  std::vector<models::Task> tasks() override;
  void mark_notified(const std::string& task_id, const std::string& bucket) override;

 private:
  store_core::Store& store_;
};

// How long before the deadline each bucket's moment lies, shortest lead first.
inline constexpr std::array<std::pair<std::string_view, std::chrono::hours>, 3> LEADS = {{
    {"notified_1h", std::chrono::hours(1)},
    {"notified_6h", std::chrono::hours(6)},
    {"notified_1d", std::chrono::hours(24)},
}};
inline constexpr std::string_view SESSION_PREFIX = "Project work \u00b7 ";
inline constexpr std::string_view DUE_TODAY = "Due today";
inline constexpr int POLL_INTERVAL_MS = 20000;
inline constexpr int FIRST_POLL_DELAY_MS = 1500;

struct Bucket {
  std::optional<std::string_view> flag;  // nothing past 24 hours
  std::string_view label;
};
// The bucket of a positive time left; every bound inclusive.
Bucket _bucket(timefmt::Micros remaining);
// The bucket's lead ("notified_1h" ... "notified_1d").
std::chrono::hours _lead(std::string_view bucket);
// The flags that deciding `bucket` sets, in order: it and every bucket with a longer lead.
std::vector<std::string_view> _cascade(std::string_view bucket);
// The title a notice shows: a work session shows its project's current title.
std::string _shown_title(const models::Task& task, const std::unordered_map<std::string, const models::Task*>& by_id);

class NotificationService : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<timefmt::AwareDateTime()>;

  // The application's form: its Store, this system's notifier (unless one is given), the
  // local clock (unless one is given).
  explicit NotificationService(store_core::Store& store, std::unique_ptr<platform::Notifier> notifier = nullptr,
                               Clock clock = {}, QObject* parent = nullptr);
  // Any source of tasks, notifier and clock (nullptr: this system's notifier; no clock:
  // timefmt::now_local). The service keeps `store` by reference.
  NotificationService(ReminderStore& store, std::unique_ptr<platform::Notifier> notifier, Clock clock = {},
                      QObject* parent = nullptr);
  // The same, owning the source.
  NotificationService(std::unique_ptr<ReminderStore> store, std::unique_ptr<platform::Notifier> notifier,
                      Clock clock = {}, QObject* parent = nullptr);
  ~NotificationService() override;

  // While true a pass does nothing; moments that pass meanwhile are made up afterwards.
  bool paused = false;

  // One pass. A failure is logged and ends the pass; the moments since the last pass that
  // completed are decided by the next one.
  void poll();
  // The same pass, letting a failure through.
  void _pass();

  void _mark_cascade(const std::string& task_id, std::string_view bucket);
  void _notify(const std::string& task_title, const std::string& subtitle);

  // The time of the latest pass that was not paused and completed (or found reminders off).
  const std::optional<timefmt::AwareDateTime>& last_poll() const { return last_poll_; }
  const QTimer& timer() const { return timer_; }

 private:
  NotificationService(std::unique_ptr<ReminderStore> owned, ReminderStore* store,
                      std::unique_ptr<platform::Notifier> notifier, Clock clock, QObject* parent);

  std::unique_ptr<ReminderStore> owned_store_;
  ReminderStore& store_;
  std::unique_ptr<platform::Notifier> notifier_;
  Clock clock_;
  QTimer timer_;
  std::optional<timefmt::AwareDateTime> last_poll_;
};

}  // namespace notifications
