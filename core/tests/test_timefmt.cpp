/*
 * Pins the texts shown for dues and durations, the strftime subset and the order of tasks by due.
 * Most checks call a command by name with JSON arguments through pure_ok or pure_error, which also
 * covers how missing or odd arguments are treated; a few call the C++ functions directly to reach
 * values such as INT64_MAX. The clock plays no part, because now is passed as an argument wherever
 * it matters.
 */
#include "core/rules/timefmt.h"

#include <gtest/gtest.h>

#include "pure_support.h"

namespace orvane {
namespace {

using testing::pure_error;
using testing::pure_ok;

// Both 09:00 and 00:00 stand for a due without a time, whatever the seconds say. A bare date reads
// as midnight and so falls under the same rule.
TEST(Timefmt, DateOnlyLooksAtHourAndMinuteOnly) {
  struct Case {
    const char* due;
    bool date_only;
  } cases[] = {{"2026-05-08T09:00:59", true},
               {"2026-05-08T00:00:30", true},
               {"2026-05-08T09:01:00", false},
               {"2026-05-08T12:00:00", false},
               {"2026-05-08", true}};
  for (const auto& c : cases) EXPECT_EQ(pure_ok("is_date_only", {{"due", c.due}}), c.date_only) << c.due;
}

// A date-only due runs out when its day ends, a timed one as soon as now is past it. So a 09:00
// due is still open at 23:59 that day, while a 15:00 due is late one microsecond after.
TEST(Timefmt, OverdueRules) {
  struct Case {
    const char* now;
    const char* due;
    bool completed;
    bool overdue;
  } cases[] = {
      {"2026-05-08T23:59:00+02:00", "2026-05-08T09:00:00", false, false},  // whole day lasts until midnight
      {"2026-05-09T00:00:00+02:00", "2026-05-08T09:00:00", false, true},
      {"2026-05-08T15:00:00+02:00", "2026-05-08T15:00:00", false, false},  // equal to now
      {"2026-05-08T15:00:00.000001+02:00", "2026-05-08T15:00:00", false, true},
      {"2026-05-09T10:00:00+02:00", "2026-05-08T15:00:00", true, false},  // completed never overdue
      // The due keeps its wall clock: 15:00 read in +02:00, though the instant it names is later.
      {"2026-05-08T16:00:00+02:00", "2026-05-08T15:00:00-07:00", false, true},
      {"2026-05-08T16:00:00+02:00", "", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pure_ok("is_overdue", {{"now", c.now}, {"due", c.due}, {"completed", c.completed}}), c.overdue)
        << c.now << " " << c.due;
}

// The labels follow the distance in calendar days. The 14th is six days ahead and gets a weekday;
// the 15th is seven ahead and does not. Dues two or more days back lose their time, and a
// date-only due shows none at all.
TEST(Timefmt, DueLabels) {
  const char* now = "2026-05-08T10:00:00+02:00";  // a Friday
  struct Case {
    const char* due;
    const char* label;
  } cases[] = {
      {"2026-05-08T09:00:00", "Today"},
      {"2026-05-08T09:30:00", "Today, 9:30 AM"},
      {"2026-05-08T12:05:00", "Today, 12:05 PM"},
      {"2026-05-08T00:05:00", "Today, 12:05 AM"},
      {"2026-05-08T15:05:00-07:00", "Today, 3:05 PM"},
      {"2026-05-09T00:00:00", "Tomorrow"},
      {"2026-05-09T09:30:00", "Tomorrow, 9:30 AM"},
      {"2026-05-07T14:00:00", "Yesterday"},
      {"2026-04-28T18:00:00", "10 days ago"},
      {"2026-05-06T18:00:00", "2 days ago"},
      {"2026-05-10T00:30:00", "Sun, May 10, 12:30 AM"},
      {"2026-05-14T09:00:00", "Thu, May 14"},
      {"2026-05-15T09:00:00", "May 15"},
      {"2027-01-02T14:00:00", "Jan 2, 2:00 PM"},
  };
  for (const auto& c : cases) EXPECT_EQ(pure_ok("format_due", {{"now", now}, {"due", c.due}}), c.label) << c.due;
  EXPECT_EQ(pure_ok("format_due", {{"now", now}, {"due", ""}}), "No due date");
  // A due of the wrong type counts as no due, but text that cannot be read is an error.
  EXPECT_EQ(pure_ok("format_due", {{"now", now}, {"due", 5}}), "No due date");
  EXPECT_EQ(pure_ok("format_due", {{"now", now}}), "No due date");
  auto e = pure_error("format_due", {{"now", now}, {"due", "yesterday"}});
  EXPECT_EQ(e.kind, ErrorKind::Value);
  EXPECT_EQ(e.text, "Invalid isoformat string: 'yesterday'");
  EXPECT_EQ(pure_error("format_due", {{"due", "2026-05-08"}}).text, "missing string argument 'now'");
}

// Hours are rounded to one decimal with exact halves going up: 117 minutes are 1.95 hours and give
// 2, 123 are 2.05 and give 2.1. Formatting a double would miss the latter, as the nearest double
// to 2.05 lies just below it. The chip text does not round, so 117 stays 1h 57m.
TEST(Timefmt, HoursAndMinutesTexts) {
  struct Case {
    std::int64_t minutes;
    const char* hours;
    const char* chip;
  } cases[] = {
      {0, "0 hours", "0m"},         {-5, "0 hours", "0m"},
      {45, "45 min", "45m"},        {59, "59 min", "59m"},
      {60, "1 hour", "1h"},         {61, "1 hour", "1h 1m"},
      {63, "1.1 hours", "1h 3m"},   {90, "1.5 hours", "1h 30m"},
      {116, "1.9 hours", "1h 56m"}, {117, "2 hours", "1h 57m"},
      {122, "2 hours", "2h 2m"},    {123, "2.1 hours", "2h 3m"},
      {1440, "24 hours", "24h"},    {INT64_MAX, "153722867280912930.1 hours", "153722867280912930h 7m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(timefmt_hours_text(c.minutes), c.hours) << c.minutes;
    EXPECT_EQ(timefmt_minutes_text(c.minutes), c.chip) << c.minutes;
  }
  // Negative values are treated like zero in both texts.
  EXPECT_EQ(timefmt_minutes_text(-1), "0m");
}

// Whatever cannot be read as whole minutes counts as 0 instead of failing. Text may have spaces
// around it, but "1.5" is not a whole number; the number 90.9 gives the same text as 90.
TEST(Timefmt, MinuteArgumentsAreLenient) {
  struct Case {
    Json minutes;
    const char* text;
  } cases[] = {{" 90 ", "1.5 hours"}, {"1.5", "0 hours"}, {Json::array(), "0 hours"},
               {nullptr, "0 hours"},  {true, "1 min"},    {90.9, "1.5 hours"}};
  for (const auto& c : cases) EXPECT_EQ(pure_ok("format_hours", {{"minutes", c.minutes}}), c.text) << c.minutes;
  EXPECT_EQ(pure_ok("format_hours", Json::object()), "0 hours");
  EXPECT_EQ(pure_ok("format_minutes_chip", {{"minutes", "95"}}), "1h 35m");
}

TEST(Timefmt, StrftimeDirectives) {
  // Sunday 4 January 2026, fourth day of the year.
  const char* when = "2026-01-04T15:07:09.000123+05:30";
  // This Sunday separates the week codes: %u counts it as 7 and %w as 0, and it opens Sunday week
  // 01 while Monday week is still 00. A dash after the percent sign drops the padding.
  struct Case {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"%a %A %b %h %B", "Sun Sunday Jan Jan January"},
      {"%C %d %D %e|%f %F", "20 04 01/04/26  4|000123 2026-01-04"},
      {"%H %I %j %k %l %m %M %p", "15 03 004 15  3 01 07 PM"},
      {"%R %S %T %u %U %w %W %y %Y", "15:07 09 15:07:09 7 01 0 00 26 2026"},
      {"%z %Z%n%t%%", "+0530 UTC+05:30\n\t%"},
      {"%-d %-I %-H %-M %-S %-j %-m %-U %-W %-e", "4 3 15 7 9 4 1 1 0 4"},
      {"no codes", "no codes"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pure_ok("strftime", {{"when", when}, {"pattern", c.pattern}}), c.text) << c.pattern;
  // A time without an offset is read as UTC, and midnight is 12 AM on the twelve-hour clock.
  EXPECT_EQ(pure_ok("strftime", {{"when", "2026-05-05T00:00:00"}, {"pattern", "%-d %B %Z %p %I"}}), "5 May UTC AM 12");
  EXPECT_EQ(pure_ok("strftime", {{"when", "2026-05-05T00:00:00-03:30"}, {"pattern", "%z"}}), "-0330");
  // 19815 seconds are 5 h, 30 min and 15 s. The flag chooses the form with colons, and seconds are
  // written because they are not zero.
  EXPECT_EQ(timeutil_offset_text(19815, true), "+05:30:15");
  EXPECT_EQ(timeutil_offset_text(-19815, false), "-053015");
}

// An unknown code fails the call instead of being copied through. In the first case the "%-d"
// inside "%%-d" turns into the day, 5, which leaves "%5" for the walk to refuse.
TEST(Timefmt, StrftimeRefusesUnknownCodes) {
  struct Case {
    const char* pattern;
    const char* message;
  } cases[] = {
      {"%%-d", "unsupported strftime code '%5'"},  // "%-d" is replaced before the walk
      {"%Q", "unsupported strftime code '%Q'"},   {"50%", "unsupported strftime code '%'"},
      {"%-", "unsupported strftime code '%-'"},   {"%-Q", "unsupported strftime code '%-Q'"},
      {"%é", "unsupported strftime code '%é'"},
  };
  for (const auto& c : cases) {
    auto e = pure_error("strftime", {{"when", "2026-05-05T10:00:00"}, {"pattern", c.pattern}});
    EXPECT_EQ(e.kind, ErrorKind::Value);
    EXPECT_EQ(e.text, c.message) << c.pattern;
  }
}

// The result lists positions in the input: open tasks without a due come first, then open ones by
// due, then completed ones. An entry that is not an object counts as an open task without a due.
TEST(Timefmt, SortByDue) {
  const Json tasks = Json::array({
      {{"completed", true}, {"completed_at", "2026-05-01T08:00:00"}, {"due_at", "2026-05-01T08:00:00"}},
      {{"due_at", "2026-05-08T11:00:00"}},
      {{"created_at", "2026-05-07T09:00:00"}},
      Json::object(),
      "not an object",
      {{"due_at", "2026-05-08T10:30:00"}, {"completed", 0}},
      {{"completed", 1}},
  });
  const char* now = "2026-05-08T10:00:00+02:00";
  // 2, 3 and 4 have no due and keep their input order, 5 is due at 10:30 and 1 at 11:00, and 0 and
  // 6 are completed. The number 0 in completed counts as open.
  EXPECT_EQ(pure_ok("sort_by_due", {{"now", now}, {"tasks", tasks}}), Json::array({2, 3, 4, 5, 1, 0, 6}));
  // A `dues` array stands in for the tasks' own dues; one that is not an array is ignored.
  Json dues = Json::array({nullptr, "", "2026-05-08T09:00:00", nullptr, "2026-05-08T08:00:00", nullptr, nullptr});
  // The given dues win even where they are null: task 5 loses its 10:30 and joins 1 and 3 in
  // front, followed by 4 at 08:00 and 2 at 09:00.
  EXPECT_EQ(pure_ok("sort_by_due", {{"now", now}, {"tasks", tasks}, {"dues", dues}}),
            Json::array({1, 3, 5, 4, 2, 0, 6}));
  EXPECT_EQ(pure_ok("sort_by_due", {{"now", now}, {"tasks", tasks}, {"dues", "x"}}),
            Json::array({2, 3, 4, 5, 1, 0, 6}));
  // Six dues for seven tasks cannot be matched by position, so the call is refused.
  dues.erase(dues.size() - 1);
  EXPECT_EQ(pure_error("sort_by_due", {{"now", now}, {"tasks", tasks}, {"dues", dues}}).text,
            "'dues' must be as long as 'tasks'");
  EXPECT_EQ(pure_error("sort_by_due", {{"now", now}, {"tasks", "x"}}).text, "missing array argument 'tasks'");
  // One unreadable due fails the whole sort; the task is not merely moved to the end.
  EXPECT_EQ(pure_error("sort_by_due", {{"now", now}, {"tasks", {{{"due_at", "soon"}}}}}).text,
            "Invalid isoformat string: 'soon'");
}

}  // namespace
}  // namespace orvane
