// Day and week bounds, date-only and overdue, on the core path and in process alike.
#include <gtest/gtest.h>

#include "library_core.hpp"
#include "rules/timefmt.h"
#include "system/prefs.h"
#include "tests/rules/test_timefmt_support.h"

namespace {

using namespace timefmt_testing;

// Checks the day and week bounds, the date-only test and the overdue rule. Most tests are tables
// of ISO texts run through on_both_paths, so the core and the in-process code must agree row by
// row. The exceptions are the end of the last day, where the two paths throw different types, and
// the check of what is_overdue sends to the core. Tests that look at the commands put a
// PureRecorder in front of the core first.
TEST(TimefmtBounds, DayBoundsKeepTheOffsetAndTheCallersAbbreviation) {
  struct Case {
    const char* dt;
    const char* start;
    const char* end;
  } cases[] = {
      {"2026-12-16T23:59:59.999999+01:00", "2026-12-16T00:00:00+01:00", "2026-12-17T00:00:00+01:00"},
      {"2026-12-16T00:00:00+01:00", "2026-12-16T00:00:00+01:00", "2026-12-17T00:00:00+01:00"},
      // The clocks go forward that night; the offset is fixed, so the end is local 01:00.
      {"2026-03-29T01:00:00+01:00", "2026-03-29T00:00:00+01:00", "2026-03-30T00:00:00+01:00"},
      {"2026-05-01T23:30:00-09:30", "2026-05-01T00:00:00-09:30", "2026-05-02T00:00:00-09:30"},
      {"2026-12-31T12:00:00+00:00", "2026-12-31T00:00:00+00:00", "2027-01-01T00:00:00+00:00"},
  };
  on_both_paths([&](const char*) {
    for (const auto& c : cases) {
      auto dt = at(c.dt);
      // ABC belongs to no zone here, so it can appear in the result only if it was carried over
      // from the argument.
      dt.abbrev = "ABC";
      EXPECT_EQ(shown(timefmt::start_of_day(dt)), std::string(c.start) + " ABC") << c.dt;
      EXPECT_EQ(shown(timefmt::end_of_day(dt)), std::string(c.end) + " ABC") << c.dt;
    }
  });
}

// The end of a day is the next midnight, which for this date would fall in year 10000. The message
// is the same on both paths but the type is not, so each path has its own catch.
TEST(TimefmtBounds, EndOfTheLastDayIsOutOfRangeAValueErrorFromTheCoreAnOverflowInProcess) {
  auto last = at("9999-12-31T10:00:00+00:00");
  {
    // The inner block ends this forcing before the other mode is forced below.
    auto forced = corebridge::force("core");
    try {
      timefmt::end_of_day(last);
      ADD_FAILURE();
    } catch (const orvane_core::ValueError& e) {
      EXPECT_STREQ(e.what(), "date value out of range");
    }
  }
  auto forced = corebridge::force("twin");
  try {
    timefmt::end_of_day(last);
    ADD_FAILURE();
  } catch (const orvane_core::OverflowError& e) {
    EXPECT_STREQ(e.what(), "date value out of range");
  }
}

// Weekdays count from 0 for Monday to 6 for Sunday. Wednesday the 16th goes back three days to the
// 13th for 6 and two days to the 14th for 0. A day that is itself the first weekday gives its own
// midnight.
TEST(TimefmtBounds, WeekStartsOnTheGivenWeekday) {
  struct Case {
    const char* dt;
    int first;
    const char* start;
  } cases[] = {
      {"2026-12-16T15:00:00+01:00", 6, "2026-12-13T00:00:00+01:00"},  // Wednesday
      {"2026-12-16T15:00:00+01:00", 0, "2026-12-14T00:00:00+01:00"},
      {"2026-12-13T00:00:00+01:00", 6, "2026-12-13T00:00:00+01:00"},  // Sunday
      {"2026-12-13T23:59:00+01:00", 0, "2026-12-07T00:00:00+01:00"},
      {"2026-12-14T08:00:00+01:00", 0, "2026-12-14T00:00:00+01:00"},  // Monday
      {"2027-01-02T08:00:00-05:00", 0, "2026-12-28T00:00:00-05:00"},  // across the year
  };
  on_both_paths([&](const char*) {
    for (const auto& c : cases) EXPECT_EQ(timefmt::to_iso(timefmt::start_of_week(at(c.dt), c.first)), c.start) << c.dt;
  });
}

// With no weekday argument the start comes from the stored preference. " MON@7 " is accepted
// despite its spaces and capitals, while a missing reader, an hour of 99 or a reader that throws
// all fall back to Sunday.
TEST(TimefmtBounds, WeekWithoutFirstWeekdayFollowsTheLibrarysPreference) {
  PureRecorder pure;
  const auto wednesday = at("2026-12-16T15:00:00+01:00");
  struct Case {
    std::function<std::optional<std::string>(const std::string&)> reader;
    const char* start;
    const char* sent;
  } cases[] = {
      {nullptr, "2026-12-13T00:00:00+01:00", "sun@09"},
      {[](const std::string&) { return std::optional<std::string>(" MON@7 "); }, "2026-12-14T00:00:00+01:00", "mon@09"},
      {[](const std::string&) { return std::optional<std::string>("mon@99"); }, "2026-12-13T00:00:00+01:00", "sun@09"},
      {[](const std::string&) -> std::optional<std::string> { throw std::runtime_error("no library"); },
       "2026-12-13T00:00:00+01:00", "sun@09"},
  };
  for (const auto& c : cases) {
    auto previous = prefs::set_reader(c.reader);
    on_both_paths([&](const char*) { EXPECT_EQ(timefmt::to_iso(timefmt::start_of_week(wednesday)), c.start); });
    // Put back before the ASSERT below, which leaves the test at once on failure and would
    // otherwise keep this case's reader installed.
    prefs::set_reader(previous);
    // The core is told the weekday only, always at hour 09.
    ASSERT_FALSE(pure.methods().empty());
    EXPECT_EQ(pure.last_args()["week_start"], c.sent);
    // Emptied so that the next case has to send a command of its own to pass.
    pure.clear();
  }
}

// Hour and minute decide and seconds are ignored: 09:00:45.5 is date-only, 09:01:00 and 08:59:59
// are not.
TEST(TimefmtBounds, DateOnlyIsMidnightOrNineAtTheDuesOwnOffset) {
  struct Case {
    const char* due;
    bool date_only;
  } cases[] = {
      {"2026-03-02T00:00:00+01:00", true},  {"2026-03-02T09:00:00+01:00", true},  {"2026-03-02T09:00:45.5+01:00", true},
      {"2026-03-02T09:00:00+02:00", true},  {"2026-03-02T09:01:00+01:00", false}, {"2026-03-02T12:00:00+01:00", false},
      {"2026-03-02T21:00:00+01:00", false}, {"2026-03-02T23:59:00+01:00", false}, {"2026-03-02T08:59:59+01:00", false},
      {"2026-03-02T00:01:00-05:00", false},
  };
  ScopedTz tz("America/New_York");  // the current offset plays no part
  on_both_paths([&](const char*) {
    for (const auto& c : cases) EXPECT_EQ(timefmt::is_date_only(at(c.due)), c.date_only) << c.due;
  });
}

// A timed due is overdue only once now is past it, so equal times are not overdue. The due's wall
// clock is kept and read at now's offset: 09:30+02:00 against 09:00+01:00 is already past as an
// instant, yet counts as 09:30 against 09:00 and is not overdue. A date-only due turns overdue at
// the following midnight.
TEST(TimefmtBounds, OverdueTable) {
  struct Case {
    std::optional<const char*> due;
    const char* now;
    bool completed;
    bool overdue;
  } cases[] = {
      {"2000-01-01T12:00:00+01:00", "2026-03-02T15:00:00+01:00", true, false},
      {std::nullopt, "2026-03-02T15:00:00+01:00", false, false},
      {"2026-03-02T15:00:00+01:00", "2026-03-02T15:00:00+01:00", false, false},
      {"2026-03-02T14:59:59.999999+01:00", "2026-03-02T15:00:00+01:00", false, true},
      // A date-only due lasts its whole day, at now's offset.
      {"2026-03-02T09:00:00+01:00", "2026-03-02T23:59:59.999999+01:00", false, false},
      {"2026-03-02T09:00:00+01:00", "2026-03-03T00:00:00+01:00", false, true},
      {"2026-03-02T00:00:00+01:00", "2026-03-02T20:00:00+01:00", false, false},
      // Written at +02:00 before the clocks went back, judged as 09:00 at +01:00.
      {"2026-10-20T09:30:00+02:00", "2026-10-20T09:00:00+01:00", false, false},
      {"2026-10-20T09:30:00+02:00", "2026-10-20T09:30:00.000001+01:00", false, true},
      {"2026-10-20T10:00:00+02:00", "2026-10-20T09:30:00+01:00", false, false},
      // A whole-day due written at +02:00 still lasts its whole day at +01:00.
      {"2026-10-20T09:00:00+02:00", "2026-10-20T08:30:00+01:00", false, false},
      {"2026-10-20T09:00:00+02:00", "2026-10-21T00:00:00+01:00", false, true},
  };
  on_both_paths([&](const char*) {
    for (const auto& c : cases) {
      std::optional<timefmt::AwareDateTime> due;
      // A missing due stays an empty optional, which is_overdue must answer with false.
      if (c.due) due = at(*c.due);
      EXPECT_EQ(timefmt::is_overdue(due, at(c.now), c.completed), c.overdue) << c.due.value_or("none") << " " << c.now;
    }
  });
}

TEST(TimefmtBounds, OverdueAsksTheCoreOnlyForOpenDatedTasksAndDefaultsNowToTheClock) {
  ScopedTz tz("Europe/Berlin");
  // 08:00 UTC is 09:00 in Berlin in March before the change to summer time, which is the now
  // expected in the command below.
  ScopedClock clock("2026-03-03T08:00:00Z");
  PureRecorder pure;
  auto due = at("2026-03-02T09:00:00+01:00");
  EXPECT_FALSE(timefmt::is_overdue(due, std::nullopt, true));
  EXPECT_FALSE(timefmt::is_overdue(std::nullopt));
  // Both calls above were settled without a command: one task is completed, the other has no due.
  EXPECT_TRUE(pure.methods().empty());
  // The due is date-only and its day ended at midnight, nine hours before the clock's time.
  EXPECT_TRUE(timefmt::is_overdue(due));
  ASSERT_EQ(pure.methods(), std::vector<std::string>{"is_overdue"});
  EXPECT_EQ(pure.last_args(),
            corebridge::Json::parse(R"({"due": "2026-03-02T09:00:00+01:00", "now": "2026-03-03T09:00:00+01:00"})"));
}

}  // namespace
