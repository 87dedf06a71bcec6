// The local clock, wall-clock dues on a given day across clock changes, and relabelling.
#include <gtest/gtest.h>

#include "library_core.hpp"
#include "rules/timefmt.h"
#include "tests/rules/test_timefmt_support.h"

namespace {

using namespace timefmt_testing;
using date::day;
using date::month;
using date::year;

// Checks how wall-clock times get their offset. now_local uses the offset in force at the clock's
// instant, local_at the one that holds on the requested day, and local_due and naive values the
// one in force now. The tests fix the zone with ScopedTz and, where the current moment matters,
// the clock with ScopedClock, so the results do not depend on when or where they run.
constexpr const char* kBerlin = "Europe/Berlin";
constexpr const char* kNewYork = "America/New_York";
constexpr const char* kLordHowe = "Australia/Lord_Howe";  // clocks move by half an hour

// The repeated hour is told apart by the instant alone: 00:30 UTC and 01:30 UTC both read 02:30 in
// Berlin, first as CEST and then as CET.
TEST(TimefmtLocal, NowCarriesTheOffsetAndAbbreviationInForceAtTheClocksInstant) {
  struct Case {
    const char* zone;
    const char* clock;
    const char* shown;
  } cases[] = {
      {kBerlin, "2026-12-19T12:04:26.123456Z", "2026-12-19T13:04:26.123456+01:00 CET"},
      {kBerlin, "2026-07-01T10:00:00Z", "2026-07-01T12:00:00+02:00 CEST"},
      // The hour that repeats when the clocks go back: the occurrence that is current.
      {kBerlin, "2026-10-25T00:30:00Z", "2026-10-25T02:30:00+02:00 CEST"},
      {kBerlin, "2026-10-25T01:30:00Z", "2026-10-25T02:30:00+01:00 CET"},
      {kNewYork, "2026-11-01T05:30:00Z", "2026-11-01T01:30:00-04:00 EDT"},
      {kNewYork, "2026-11-01T06:30:00Z", "2026-11-01T01:30:00-05:00 EST"},
  };
  for (const auto& c : cases) {
    ScopedTz tz(c.zone);
    ScopedClock clock(c.clock);
    EXPECT_EQ(shown(timefmt::now_local()), c.shown) << c.zone << " " << c.clock;
  }
}

// A time inside the gap is read at the offset before the change and shown at the one after. On
// Lord Howe 02:15 at +10:30 is 15:45 UTC the day before, which shows as 02:45 at +11:00. A time
// that occurs twice takes the earlier offset.
TEST(TimefmtLocal, LocalAtUsesTheOffsetOfItsOwnDayAndTheGapAndFoldRule) {
  struct Case {
    const char* zone;
    date::year_month_day day;
    int hour, minute;
    const char* shown;
  } cases[] = {
      // Today is winter; a summer day keeps its own offset.
      {kBerlin, year(2026) / 7 / 1, 12, 0, "2026-07-01T12:00:00+02:00 CEST"},
      {kBerlin, year(2026) / 12 / 1, 12, 0, "2026-12-01T12:00:00+01:00 CET"},
      // 02:00 jumps to 03:00: 02:30 is read at +01:00 and shown at +02:00.
      {kBerlin, year(2026) / 3 / 29, 2, 30, "2026-03-29T03:30:00+02:00 CEST"},
      {kBerlin, year(2026) / 3 / 29, 1, 59, "2026-03-29T01:59:00+01:00 CET"},
      {kBerlin, year(2026) / 3 / 29, 3, 0, "2026-03-29T03:00:00+02:00 CEST"},
      // 03:00 goes back to 02:00: 02:30 happens twice and the first one is taken.
      {kBerlin, year(2026) / 10 / 25, 2, 30, "2026-10-25T02:30:00+02:00 CEST"},
      {kBerlin, year(2026) / 10 / 25, 3, 0, "2026-10-25T03:00:00+01:00 CET"},
      {kNewYork, year(2026) / 3 / 8, 2, 30, "2026-03-08T03:30:00-04:00 EDT"},
      {kNewYork, year(2026) / 11 / 1, 1, 30, "2026-11-01T01:30:00-04:00 EDT"},
      {kLordHowe, year(2026) / 10 / 4, 2, 15, "2026-10-04T02:45:00+11:00"},
      {kLordHowe, year(2026) / 4 / 5, 1, 45, "2026-04-05T01:45:00+11:00"},
  };
  for (const auto& c : cases) {
    ScopedTz tz(c.zone);
    // A January clock makes the summer rows fail if the current offset is used in place of the
    // day's own.
    ScopedClock clock("2026-01-15T12:00:00Z");
    auto got = timefmt::local_at(c.day, c.hour, c.minute);
    // Lord Howe's abbreviations are numeric; compare the text only.
    std::string text = std::string(c.zone) == kLordHowe ? timefmt::to_iso(got) : shown(got);
    EXPECT_EQ(text, c.shown) << c.zone;
  }
}

TEST(TimefmtLocal, LocalAtRefusesOutOfRangeFields) {
  ScopedTz tz(kBerlin);
  // Each row has one field just outside its range; a second of 60 is refused too, so leap seconds
  // cannot be written.
  for (auto [h, m, s] : {std::tuple{24, 0, 0}, {-1, 0, 0}, {9, 60, 0}, {9, -1, 0}, {9, 0, 60}})
    EXPECT_THROW(timefmt::local_at(year(2026) / 5 / 1, h, m, s), orvane_core::ValueError) << h << ":" << m << ":" << s;
  // The highest allowed fields pass, with the offset of that day in May.
  EXPECT_EQ(timefmt::to_iso(timefmt::local_at(year(2026) / 5 / 1, 23, 59, 59)), "2026-05-01T23:59:59+02:00");
}

TEST(TimefmtLocal, LocalDueRelabelsWithoutConverting) {
  ScopedTz tz(kBerlin);
  // Berlin is at +01:00 at this moment, although the due below was written at +02:00.
  ScopedClock winter("2026-11-20T12:00:00Z");
  auto due = at("2026-10-20T09:00:00+02:00");
  // The clock reading stays 09:00 and only the offset changes, so the result is an instant one
  // hour later than the due.
  EXPECT_EQ(shown(timefmt::local_due(due)), "2026-10-20T09:00:00+01:00 CET");
  // The due's own zone changes nothing, and it has no abbreviation because ISO text carries none.
  EXPECT_EQ(shown(timefmt::local_due(due, due.zone())), "2026-10-20T09:00:00+02:00");
  EXPECT_EQ(shown(timefmt::local_due(due, timefmt::FixedZone{-5 * 3600, "EST"})), "2026-10-20T09:00:00-05:00 EST");
}

TEST(TimefmtLocal, WallGivesTheCallersZoneIncludingItsAbbreviation) {
  timefmt::FixedZone cest{7200, "CEST"};
  auto got = timefmt::_wall("2026-06-01T00:00:00+02:00", cest);
  EXPECT_EQ(shown(got), "2026-06-01T00:00:00+02:00 CEST");
  // Equality goes by the instant: midnight at +02:00 is 22:00 UTC on the day before.
  EXPECT_EQ(got, at("2026-05-31T22:00:00Z"));
  try {
    timefmt::_wall("2026-06-01 at noon", cest);
    ADD_FAILURE();
  } catch (const orvane_core::ValueError& e) {
    EXPECT_STREQ(e.what(), "Invalid isoformat string: '2026-06-01 at noon'");
  }
}

// This differs from local_at: under a January clock 09:00 on 1 July gets +01:00 here, while
// local_at would give it +02:00.
TEST(TimefmtLocal, NaiveTextAndNaiveValuesTakeTheOffsetOfTheMomentNotOfTheirDate) {
  ScopedTz tz(kBerlin);
  ScopedClock winter("2026-01-15T12:00:00Z");
  EXPECT_EQ(timefmt::to_iso(*timefmt::parse_iso(std::string_view("2026-07-01T09:00:00"))), "2026-07-01T09:00:00+01:00");
  EXPECT_EQ(timefmt::to_iso(*timefmt::parse_iso(std::string_view("2026-05-01"))), "2026-05-01T00:00:00+01:00");
  // Built from local days, so the value holds a wall-clock reading with no zone attached.
  timefmt::NaiveDateTime nine{date::local_days(year(2026) / 7 / 1) + std::chrono::hours(9)};
  EXPECT_EQ(timefmt::to_iso(nine), "2026-07-01T09:00:00+01:00");
}

}  // namespace
