// The reminder service on the application's own Store: flags land in the library without a
// signal, and a moved due date has its reminders decided afresh.
#include <gtest/gtest.h>

#include "shell/notifications.h"
#include "tests/support/test_store_support.h"

namespace {

using store_testing::SignalLog;
using timefmt::AwareDateTime;

class ReminderOnStore : public store_testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    now = *timefmt::parse_iso(std::string_view("2026-03-11T10:00:00+01:00"));
    previous_clock = timefmt::set_clock([this] { return now.instant(); });
  }
  void TearDown() override {
    timefmt::set_clock(previous_clock);
    StoreFixture::TearDown();
  }
  AwareDateTime plus(std::chrono::minutes m) const {
    AwareDateTime t = timefmt::now_local();
    t.wall += m;
    return t;
  }
  // "Due today" is decided on the local calendar: the zone of the fixed instant's offset.
  app_testing::ScopedTz tz{"Europe/Berlin"};
  AwareDateTime now;
  timefmt::ClockFn previous_clock;
};

TEST_F(ReminderOnStore, FlagsPersistSilentlyAndAMovedDueIsDecidedAfresh) {
  store::Store s;
  const auto task = s.add_task(
      {.genre_id = s.genres()[0].id, .title = "Pay <rent> & \"fees\"", .due_at = plus(std::chrono::minutes(30))});
  s.set_meta("desktop_notifications", "1");
  auto notifier = std::make_unique<platform::RecordingNotifier>(false);
  auto* seen = notifier.get();
  notifications::NotificationService service(s, std::move(notifier));

  SignalLog log(s);
  now.wall += std::chrono::seconds(20);
  service.poll();
  // Created half an hour ahead: every bucket decided, nothing shown.
  EXPECT_TRUE(seen->notices.empty());
  auto stored = *s.task(task.id);
  EXPECT_TRUE(stored.notified_1d && stored.notified_6h && stored.notified_1h);
  EXPECT_TRUE(log.take().empty());

  s.update_task(task.id, {.due_at = store::DueEdit::set(plus(std::chrono::minutes(5 * 60)))});
  stored = *s.task(task.id);
  EXPECT_FALSE(stored.notified_1d || stored.notified_6h || stored.notified_1h || stored.notified_due_day);

  now.wall += std::chrono::seconds(20);
  service.poll();
  EXPECT_TRUE(seen->notices.empty());  // its six-hour moment already lay behind
  now.wall += std::chrono::hours(4);
  service.poll();
  ASSERT_EQ(seen->notices.size(), 2u);
  EXPECT_EQ(seen->notices[0], (platform::Notice{"Pay <rent> & \"fees\"", "Due today"}));
  EXPECT_EQ(seen->notices[1], (platform::Notice{"Pay <rent> & \"fees\"", "Due in 1 hour"}));
}

}  // namespace
