// When the overdue timer wakes: the soonest open, timed, future due plus a second, within
// 1 s .. 3 h.
#include <gtest/gtest.h>

#include "tests/rules/test_timefmt_support.h"
#include "views/tasks/task_list_overdue.h"

namespace {

timefmt::AwareDateTime at(const std::string& iso) { return *timefmt::parse_iso(std::string_view(iso)); }

models::Task due(const std::optional<std::string>& iso, bool completed = false) {
  models::Task t;
  t.id = iso.value_or("undated");
  if (iso) t.due_at = at(*iso);
  t.completed = completed;
  return t;
}

TEST(NextOverdue, AnswersTheSoonestTimedDueWithinItsBounds) {
  const auto now = at("2025-03-04T15:00:00.000000+01:00");
  struct Case {
    const char* name;
    std::vector<models::Task> tasks;
    std::optional<std::int64_t> ms;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, std::nullopt},
      {"in 10 s", {due("2025-03-04T15:00:10+01:00")}, 11000},
      {"in 0.2 s", {due("2025-03-04T15:00:00.200000+01:00")}, 1200},
      {"in 0.4 s", {due("2025-03-04T15:00:00.400000+01:00")}, 1400},
      {"in 1 ms", {due("2025-03-04T15:00:00.001000+01:00")}, 1001},
      {"in 2.5 s", {due("2025-03-04T15:00:02.500000+01:00")}, 3500},
      {"in 3 h", {due("2025-03-04T18:00:00+01:00")}, task_list::OVERDUE_CHECK_CAP_MS},
      {"in a week", {due("2025-03-11T15:00:00+01:00")}, task_list::OVERDUE_CHECK_CAP_MS},
      {"past and now", {due("2025-03-04T14:00:00+01:00"), due("2025-03-04T15:00:00+01:00")}, std::nullopt},
      {"whole days", {due("2025-03-04T09:00:30+01:00"), due("2025-03-05T00:00:00+01:00")}, std::nullopt},
      {"completed and undated", {due("2025-03-04T15:05:00+01:00", true), due(std::nullopt)}, std::nullopt},
      {"completed sooner", {due("2025-03-04T15:05:00+01:00", true), due("2025-03-04T15:10:00+01:00")}, 601000},
      {"the sooner of two", {due("2025-03-04T16:00:00+01:00"), due("2025-03-04T15:30:00+01:00")}, 1801000},
      // Written in summer time, read in winter time: 16:30 stays 16:30 on the wall.
      {"wall clock kept", {due("2025-03-04T16:30:00+02:00")}, 5401000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(task_list::next_overdue_ms(c.tasks, now), c.ms);
  }
}

// The system zone changes offset: a due written in summer keeps its wall clock in winter.
TEST(NextOverdue, ReadsTheClockAndKeepsTheWallClockAcrossAChange) {
  app_testing::ScopedTz tz{"Europe/Berlin"};
  timefmt_testing::ScopedClock clock{"2025-11-04T13:00:00+01:00"};
  EXPECT_EQ(task_list::next_overdue_ms({due("2025-11-04T14:30:00+02:00")}), 5401000);
}

}  // namespace
