/*
 * Polls the stored tasks on a timer and shows desktop notices as deadlines come near: one on the
 * due day from 11:00, others within a day, six hours and one hour of the deadline. A pass reads
 * the clock and the tasks once, picks the bucket each open task is in, and notifies only if the
 * moment that bucket opened lies after both the task's creation and the last poll. Flags written
 * back through the ReminderStore keep a notice from repeating. The store may be owned or borrowed,
 * and last_poll_ carries the time mark from one pass to the next.
 */
#include "shell/notifications.h"

#include <QDebug>
#include <QString>

#include <exception>
#include <unordered_set>

#include "rules/projects.h"
#include "seam/store_core.h"
#include "system/prefs.h"

namespace notifications {

namespace {

// Longest lead first: deciding one bucket decides every longer one.
constexpr std::array<std::string_view, 3> kCascadeOrder = {"notified_1d", "notified_6h", "notified_1h"};

// A name that is neither of the first two reads as the one-day flag.
bool flag_set(const models::Task& task, std::string_view flag) {
  if (flag == "notified_1h") return task.notified_1h;
  if (flag == "notified_6h") return task.notified_6h;
  return task.notified_1d;
}

// Shifts the wall reading alone, so start of day plus 11 hours reads 11:00 even on a day when the
// clocks change.
timefmt::AwareDateTime plus(timefmt::AwareDateTime t, timefmt::Micros d) {
  t.wall += d;
  return t;
}

}  // namespace

std::optional<std::string> StoreReminders::get_meta(const std::string& key) { return store_.get_meta(key); }
std::vector<models::Task> StoreReminders::tasks() { return store_.tasks(); }
void StoreReminders::mark_notified(const std::string& task_id, const std::string& bucket) {
  store_.mark_notified(task_id, bucket);
}

// Tested shortest first with inclusive limits: 5 hours left gives the 6-hour bucket, exactly 1
// hour the 1-hour one, and over 24 hours no flag. Zero or less would also land in the 1-hour
// bucket, so _pass drops passed deadlines first.
Bucket _bucket(timefmt::Micros remaining) {
  if (remaining <= std::chrono::hours(1)) return {"notified_1h", "Due in 1 hour"};
  if (remaining <= std::chrono::hours(6)) return {"notified_6h", "Due in 6 hours"};
  if (remaining <= std::chrono::hours(24)) return {"notified_1d", "Due in 1 day"};
  return {std::nullopt, ""};
}

std::chrono::hours _lead(std::string_view bucket) {
  for (const auto& [flag, lead] : LEADS)
    if (flag == bucket) return lead;
  return std::chrono::hours(0);
}

// For "notified_6h" this gives "notified_1d" and "notified_6h". A name not in the order gives all
// three.
std::vector<std::string_view> _cascade(std::string_view bucket) {
  std::vector<std::string_view> out;
  for (const auto flag : kCascadeOrder) {
    out.push_back(flag);
    if (flag == bucket) break;
  }
  return out;
}

std::string _shown_title(const models::Task& task, const std::unordered_map<std::string, const models::Task*>& by_id) {
  // Only the project of a work session is looked up; notices are rare, so one copy is cheap.
  projects::TasksById parent;
  if (task.is_work_session())
    if (const auto it = by_id.find(*task.parent_id); it != by_id.end()) parent.emplace(it->first, *it->second);
  return projects::shown_title(task, &parent);
}

NotificationService::NotificationService(store_core::Store& store, std::unique_ptr<platform::Notifier> notifier,
                                         Clock clock, QObject* parent)
    : NotificationService(std::make_unique<StoreReminders>(store), std::move(notifier), std::move(clock), parent) {}

// The store is only borrowed here and must outlive the service.
NotificationService::NotificationService(ReminderStore& store, std::unique_ptr<platform::Notifier> notifier,
                                         Clock clock, QObject* parent)
    : NotificationService(nullptr, &store, std::move(notifier), std::move(clock), parent) {}

NotificationService::NotificationService(std::unique_ptr<ReminderStore> store,
                                         std::unique_ptr<platform::Notifier> notifier, Clock clock, QObject* parent)
    : NotificationService(std::move(store), nullptr, std::move(notifier), std::move(clock), parent) {}

// One of `owned` and `store` must be set. store_ may refer into owned_store_, so owned_store_ has
// to be initialised first.
NotificationService::NotificationService(std::unique_ptr<ReminderStore> owned, ReminderStore* store,
                                         std::unique_ptr<platform::Notifier> notifier, Clock clock, QObject* parent)
    : QObject(parent),
      owned_store_(std::move(owned)),
      store_(store ? *store : *owned_store_),
      notifier_(notifier ? std::move(notifier) : platform::make_desktop_notifier(this)),
      clock_(clock ? std::move(clock) : Clock([] { return timefmt::now_local(); })),
      timer_(this) {
  connect(&timer_, &QTimer::timeout, this, &NotificationService::poll);
  timer_.setInterval(POLL_INTERVAL_MS);
  timer_.start();
  // Bound to the service: it does not fire once the service is gone.
  QTimer::singleShot(FIRST_POLL_DELAY_MS, this, &NotificationService::poll);
}

NotificationService::~NotificationService() = default;

void NotificationService::poll() {
  try {
    _pass();
  } catch (const std::exception& e) {
    qWarning().noquote() << "uncaught exception:" << e.what();
  } catch (...) {
    qWarning().noquote() << "uncaught exception";
  }
}

void NotificationService::_pass() {
  // Leaves last_poll_ alone, so a moment that passes during a pause can still be announced
  // afterwards.
  if (paused) return;
  if (!prefs::desktop_notifications(store_.get_meta(std::string(prefs::DESKTOP_NOTIFICATIONS_KEY)))) {
    // Moves the mark while notices are off, so switching them on does not announce moments already
    // gone by.
    last_poll_ = clock_();
    return;
  }
  const timefmt::AwareDateTime now = clock_();
  const std::optional<timefmt::AwareDateTime> previous = last_poll_;
  const timefmt::AwareDateTime today = timefmt::start_of_day(now);
  const timefmt::AwareDateTime due_day_moment = plus(today, std::chrono::hours(11));
  const bool due_day_open = now.wall - date::floor<date::days>(now.wall) >= std::chrono::hours(11);

  const std::vector<models::Task> tasks = store_.tasks();
  std::unordered_set<std::string> projects;
  // Points into `tasks`, which must stay unchanged for the rest of the pass.
  std::unordered_map<std::string, const models::Task*> by_id;
  by_id.reserve(tasks.size());
  for (const auto& task : tasks) {
    if (task.is_work_session()) projects.insert(*task.parent_id);
    by_id.emplace(task.id, &task);
  }

  for (const auto& task : tasks) {
    // A task with work sessions gets no notices itself; its sessions do.
    if (task.completed || !task.due_at || projects.contains(task.id)) continue;
    const timefmt::AwareDateTime due = timefmt::local_due(*task.due_at, now.zone());
    // Outside a day either side of now a due can be neither today nor within a bucket (its
    // day starts at most, and its deadline lies at most, a day from it): skip it without
    // asking the time rules.
    if (due.instant() <= now.instant() - std::chrono::hours(24) ||
        due.instant() > now.instant() + std::chrono::hours(24))
      continue;
    // A task created at 14:00 and due at 16:00 starts in the 6-hour bucket, which opened at 10:00:
    // it is marked silently. The 1-hour moment, 15:00, is later than `since` and is announced.
    const timefmt::AwareDateTime since = previous ? std::max(task.created_at, *previous) : task.created_at;
    const std::string prefix = task.is_work_session() ? std::string(SESSION_PREFIX) : std::string();

    if (due_day_open && !task.notified_due_day && timefmt::start_of_day(due) == today) {
      if (due_day_moment > since) _notify(_shown_title(task, by_id), prefix + std::string(DUE_TODAY));
      // Marked even when nothing was shown, and only after the notice, so one that throws is tried
      // again.
      store_.mark_notified(task.id, "notified_due_day");
    }

    // A due with no time of day runs until its day ends.
    const timefmt::AwareDateTime end = timefmt::is_date_only(due) ? timefmt::end_of_day(due) : due;
    const auto remaining = end.instant() - now.instant();
    if (remaining <= timefmt::Micros(0)) continue;
    const Bucket bucket = _bucket(remaining);
    if (!bucket.flag || flag_set(task, *bucket.flag)) continue;
    if (plus(end, -_lead(*bucket.flag)) > since) _notify(_shown_title(task, by_id), prefix + std::string(bucket.label));
    _mark_cascade(task.id, *bucket.flag);
  }
  // Only a pass that went through every task moves the mark, so that a failed pass leaves its
  // moments to the next one rather than dropping them.
  last_poll_ = now;
}

void NotificationService::_mark_cascade(const std::string& task_id, std::string_view bucket) {
  for (const auto flag : _cascade(bucket)) store_.mark_notified(task_id, std::string(flag));
}

void NotificationService::_notify(const std::string& task_title, const std::string& subtitle) {
  notifier_->notify({QString::fromStdString(task_title), QString::fromStdString(subtitle)});
}

}  // namespace notifications
