// Duration texts, strftime and due labels, on the core path and in process alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library_core.hpp"
#include "rules/timefmt.h"
#include "rules/timefmt_order.h"
#include "tests/rules/test_timefmt_support.h"

namespace {

using namespace timefmt_testing;

// Hours round to one decimal with halves going up, and a whole result loses its decimal: 62
// minutes is 1.03 and reads "1 hour", 63 is 1.05 and reads "1.1 hours", 117 is 1.95 and reads "2
// hours". The chip rounds nothing, so 117 stays "1h 57m", and it drops a zero minute part.
// Negative input reads as zero in both.
TEST(TimefmtTexts, HoursAndChips) {
  struct Case {
    std::int64_t minutes;
    const char* hours;
    const char* chip;
  } cases[] = {
      {-5, "0 hours", "0m"},        {0, "0 hours", "0m"},        {1, "1 min", "1m"},
      {59, "59 min", "59m"},        {60, "1 hour", "1h"},        {62, "1 hour", "1h 2m"},
      {63, "1.1 hours", "1h 3m"},   {89, "1.5 hours", "1h 29m"}, {90, "1.5 hours", "1h 30m"},
      {116, "1.9 hours", "1h 56m"}, {117, "2 hours", "1h 57m"},  {150, "2.5 hours", "2h 30m"},
      {1440, "24 hours", "24h"},    {1500, "25 hours", "25h"},
  };
  on_both_paths([&](const char*) {
    for (const auto& c : cases) {
      EXPECT_EQ(timefmt::format_hours(c.minutes), c.hours) << c.minutes;
      EXPECT_EQ(timefmt::format_minutes_chip(c.minutes), c.chip) << c.minutes;
    }
  });
}

// Each code takes the time as written, never the time in UTC or the local zone: 23:30 at -08:00 is
// already 6 March in UTC, yet the text says "Thu 5". Hour 0 and hour 12 both print as 12 under
// "%-I", so only "%p" tells them apart. Text outside the codes, such as the "·", passes through
// unchanged.
TEST(TimefmtTexts, StrftimeFillsTheCallersCodesInEnglishFromTheOwnWallClock) {
  struct Case {
    const char* when;
    const char* pattern;
    const char* text;
  } cases[] = {
      {"2026-03-05T09:05:00+01:00", "%A %a %B %b %Y %M %p", "Thursday Thu March Mar 2026 05 AM"},
      {"2026-03-05T09:05:00+01:00", "%a · %-d. %B", "Thu · 5. March"},
      {"2026-03-05T00:40:00+01:00", "%-I:%M %p", "12:40 AM"},
      {"2026-03-05T13:15:00+01:00", "%-I:%M %p", "1:15 PM"},
      {"2026-03-05T12:00:00+01:00", "%-I %p", "12 PM"},
      // Not converted: the wall clock of its own offset.
      {"2026-03-05T23:30:00-08:00", "%a %-d %H:%M", "Thu 5 23:30"},
      {"2026-12-31T07:00:00+00:00", "%d/%m/%y %j %%", "31/12/26 365 %"},
  };
  on_both_paths([&](const char*) {
    for (const auto& c : cases) EXPECT_EQ(timefmt::strftime(at(c.when), c.pattern), c.text) << c.pattern;
  });
}

TEST(TimefmtTexts, StrftimeKeepsDatesAndZoneNamesOnThisSide) {
  // The recorder has to exist before the first call, because the check for an empty list further
  // down covers all five strftime calls between them.
  PureRecorder pure;
  const auto day = date::year(2026) / 3 / 5;
  // A plain date has no time of day and is formatted as midnight, hence 12 for "%-I" and 00:00 for
  // "%H:%M".
  EXPECT_EQ(timefmt::strftime(day, "%a, %b %-d at %-I %H:%M"), "Thu, Mar 5 at 12 00:00");
  // A date has no zone either, so both zone codes vanish and leave only the brackets.
  EXPECT_EQ(timefmt::strftime(day, "[%Z%z]"), "[]");
  auto cet = at("2026-03-05T09:05:00+01:00");
  // A set abbreviation is what "%Z" prints. Without one the name is built from the offset,
  // "UTC+01:00", and a zero offset gives plain "UTC".
  cet.abbrev = "CET";
  EXPECT_EQ(timefmt::strftime(cet, "%-I:%M %Z"), "9:05 CET");
  EXPECT_EQ(timefmt::strftime(at("2026-03-05T09:05:00+01:00"), "%Z"), "UTC+01:00");
  EXPECT_EQ(timefmt::strftime(at("2026-03-05T09:05:00Z"), "%Z"), "UTC");
  EXPECT_TRUE(pure.methods().empty());
  // The in-process formatter fills the codes the C library lacks from the value itself.
  auto forced = corebridge::force("twin");
  // "%f" is padded to six digits, so 42 microseconds read 000042. The "%%" must be consumed as a
  // pair: replacing "%f" wherever it occurs would also hit the tail of "%%f".
  EXPECT_EQ(timefmt::strftime(at("2026-03-05T09:05:00.000042+05:30"), "%f %z %%f"), "000042 +0530 %f");
}

TEST(TimefmtTexts, StrftimeFallsBackOnARefusedPatternButNotOnOtherFailures) {
  PureRecorder pure;
  const auto when = at("2026-03-05T09:05:00+01:00");
  // The core refuses "%c"; the C library formats it, with "%-d" already filled in.
  EXPECT_EQ(timefmt::strftime(when, "%c / %-d"), "Thu Mar  5 09:05:00 2026 / 5");
  // Exactly one request: the core was asked first, and the fallback answered without asking again.
  EXPECT_EQ(pure.methods(), std::vector<std::string>{"strftime"});

  // The injected failure hits a pattern that is otherwise fine, which shows that the error code
  // decides on the fallback, not the pattern. A type error, injected next, reaches the caller as
  // an exception.
  pure.fail("strftime", ORVANE_ERR_BAD_ARGUMENTS, "bad arguments: no");
  EXPECT_EQ(timefmt::strftime(when, "%b %-d"), "Mar 5");
  pure.fail("strftime", ORVANE_ERR_TYPE, "not a text");
  EXPECT_THROW(timefmt::strftime(when, "%b %-d"), orvane_core::TypeError);
}

// The distance is counted in calendar days, so 9:30 is still "Today" at 15:00. A due at 09:00 or
// at midnight shows no time, and seconds do not change that. Past days drop the time too. The
// weekday appears up to six days ahead: 8 March is "Sun, Mar 8", while 9 March, seven days ahead,
// is just "Mar 9". The year is never shown, as the 2027 case proves.
TEST(TimefmtTexts, DueLabelsRelativeToNow) {
  const auto now = at("2026-03-02T15:00:00+01:00");  // a Monday
  struct Case {
    const char* due;
    const char* text;
  } cases[] = {
      {"2026-03-02T09:00:00+01:00", "Today"},
      {"2026-03-02T09:00:59+01:00", "Today"},
      {"2026-03-02T09:30:00+01:00", "Today, 9:30 AM"},
      {"2026-03-02T12:05:00+01:00", "Today, 12:05 PM"},
      {"2026-03-03T14:00:00+01:00", "Tomorrow, 2:00 PM"},
      {"2026-03-01T18:00:00+01:00", "Yesterday"},
      {"2026-02-27T10:15:00+01:00", "3 days ago"},
      {"2026-03-05T09:30:00+01:00", "Thu, Mar 5, 9:30 AM"},
      {"2026-03-08T00:00:00+01:00", "Sun, Mar 8"},
      {"2026-03-09T00:00:00+01:00", "Mar 9"},
      {"2026-03-12T17:00:00+01:00", "Mar 12, 5:00 PM"},
      {"2025-01-26T17:00:00+01:00", "400 days ago"},
      {"2027-04-06T17:00:00+01:00", "Apr 6, 5:00 PM"},
      // Relabelled into now's offset, not converted: still 00:30 on 2 March.
      {"2026-03-02T00:30:00+02:00", "Today, 12:30 AM"},
  };
  on_both_paths([&](const char*) {
    for (const auto& c : cases) EXPECT_EQ(timefmt::format_due(at(c.due), now), c.text) << c.due;
  });
}

TEST(TimefmtTexts, DueLabelWithoutDueSendsNothingAndNowDefaultsToTheClock) {
  // Berlin is at +01:00 in early March, so the clock's 14:00Z becomes the 15:00 that is sent as
  // "now".
  ScopedTz tz("Europe/Berlin");
  ScopedClock clock("2026-03-02T14:00:00Z");
  PureRecorder pure;
  EXPECT_EQ(timefmt::format_due(std::nullopt), "No due date");
  EXPECT_TRUE(pure.methods().empty());
  EXPECT_EQ(timefmt::format_due(at("2026-03-03T14:00:00+02:00")), "Tomorrow, 2:00 PM");
  // The due leaves with now's offset but its own digits: 14:00+02:00 is sent as 14:00+01:00, not
  // as 13:00.
  EXPECT_EQ(pure.last_args(),
            corebridge::Json::parse(R"({"due": "2026-03-03T14:00:00+01:00", "now": "2026-03-02T15:00:00+01:00"})"));
}

// A due text depends on the due and on today: the same question on the same day reaches the
// core once; another day or offset asks again.
TEST(TimefmtTexts, TheSameDueTextIsAskedOnceADay) {
  PureRecorder pure;
  auto forced = corebridge::force("core");
  const auto due = at("2031-07-04T10:15:00+02:00");
  // Counts just the "format_due" requests, so other recorded commands cannot disturb the numbers.
  const auto asked = [&pure] {
    const std::vector<std::string> m = pure.methods();
    return std::count(m.begin(), m.end(), "format_due");
  };
  EXPECT_EQ(timefmt::format_due(due, at("2031-07-01T08:00:00+02:00")), "Fri, Jul 4, 10:15 AM");
  // Almost sixteen hours later but still 1 July: the label depends on the day alone, so the first
  // answer serves again.
  EXPECT_EQ(timefmt::format_due(due, at("2031-07-01T23:59:00+02:00")), "Fri, Jul 4, 10:15 AM");
  EXPECT_EQ(asked(), 1);
  EXPECT_EQ(timefmt::format_due(due, at("2031-07-04T08:00:00+02:00")), "Today, 10:15 AM");
  EXPECT_EQ(asked(), 2);
  // At another offset it is another question (the wall clock is relabelled, as always).
  EXPECT_EQ(timefmt::format_due(due, at("2031-07-04T08:00:00-04:00")), "Today, 10:15 AM");
  EXPECT_EQ(asked(), 3);
  // In process the rule answers without the core, whatever the core was asked.
  auto twin = corebridge::force("twin");
  EXPECT_EQ(timefmt::format_due(due, at("2031-07-04T09:00:00+02:00")), "Today, 10:15 AM");
  EXPECT_EQ(asked(), 3);
}

// The zone is read again as soon as TZ changes, however soon after the last reading.
TEST(TimefmtTexts, AChangedZoneCountsAtOnce) {
  // In July both zones are on summer time, Berlin at +2 hours (7200 s) and New York at -4 hours
  // (-14400 s). An offset remembered from Berlin would therefore show up at once in the New York
  // checks.
  const auto summer = at("2031-07-04T10:15:00+00:00").instant();
  {
    ScopedTz berlin("Europe/Berlin");
    EXPECT_EQ(timefmt::local_offset_at(summer), 7200);
  }
  ScopedTz new_york("America/New_York");
  EXPECT_EQ(timefmt::local_offset_at(summer), -4 * 3600);
  EXPECT_EQ(timefmt::at_local_offset(summer).offset_s, -4 * 3600);
}

}  // namespace

namespace {

TEST(TimefmtPaths, EachRuleSendsItsOwnCommandOnTheCorePathAndNoneInProcess) {
  using namespace timefmt_testing;
  PureRecorder pure;
  const auto t = at("2026-03-02T09:30:00+01:00");
  // The results are dropped, since only the commands count. The recorded names are compared in
  // order, so a call added or moved here needs the same change in the expected list.
  auto run_all = [&] {
    timefmt::start_of_day(t);
    timefmt::end_of_day(t);
    timefmt::start_of_week(t, 0);
    timefmt::is_date_only(t);
    timefmt::is_overdue(t, t);
    timefmt::format_hours(90);
    timefmt::format_minutes_chip(90);
    timefmt::strftime(t, "%b %-d");
    timefmt::format_due(t, t);
    timefmt::sort_by_due(std::vector<models::Task>(2));
  };
  {
    auto forced = corebridge::force("core");
    run_all();
  }
  EXPECT_EQ(pure.methods(),
            (std::vector<std::string>{"start_of_day", "end_of_day", "start_of_week", "is_date_only", "is_overdue",
                                      "format_hours", "format_minutes_chip", "strftime", "format_due", "sort_by_due"}));
  // Without this the ten names from the core run would still be there, and the final check for an
  // empty list would fail.
  pure.clear();
  auto forced = corebridge::force("twin");
  run_all();
  EXPECT_TRUE(pure.methods().empty());
}

}  // namespace
