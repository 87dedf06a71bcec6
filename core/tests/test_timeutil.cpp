/*
 * Tests the time layer from parsing ISO text to finding offsets in the local zone. An AwareTime
 * holds an instant and an offset in seconds, and most checks write the result back with
 * timeutil_isoformat, so one string shows both parts. Two limits return throughout: offsets stay
 * under 24 hours, and functions that check the range want the local year between 1 and 9999,
 * although the parser itself accepts year 0. Tests that need a certain local zone set TZ through
 * ScopedTz, which changes the environment of the process.
 */
#include "core/rules/timeutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "test_support.h"

namespace orvane {
namespace {

using date::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Used as a default offset that differs from UTC, so a result in +02:00 shows that the default was
// really applied.
constexpr std::int32_t kPlus2 = 2 * 3600;

// For texts a test takes as given. A parse failure is recorded but does not stop the test, which
// then goes on with a default AwareTime.
AwareTime iso(std::string_view text, std::int32_t default_offset_s = 0) {
  auto r = timeutil_parse_iso(text, default_offset_s);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? *r : AwareTime{};
}

// local_days carries no zone, so the sum is a plain clock reading that still has to be placed in
// one.
WallMicros wall_of(date::year_month_day d, hours h, minutes m = minutes(0)) { return date::local_days(d) + h + m; }

// Returns void because ASSERT_FALSE needs it, and that assertion keeps error() from being read on
// a success. Failures are reported at the lines of this helper, not at the caller's.
template <class T>
void expect_range_error(const Result<T>& r) {
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, ErrorKind::Value);
  EXPECT_EQ(r.error().text, "date value out of range");
}

TEST(TimeutilParseIso, AcceptedTextsWriteBackAsExpected) {
  struct Case {
    const char* text;
    const char* written;  // parsed with default offset +02:00
  };
  // Beyond six digits a fraction is cut, not rounded: .9999999 stays .999999 and does not carry
  // into the seconds. Offset minutes are added up without a check of their own, so +05:99 is 399
  // minutes and comes back as +06:39. The separator may be T, t or one space.
  const Case cases[] = {
      {"2026-05-01", "2026-05-01T00:00:00+02:00"},
      {"2026-05-01T10", "2026-05-01T10:00:00+02:00"},
      {"2026-05-01T10:30", "2026-05-01T10:30:00+02:00"},
      {"2026-05-01 10:30", "2026-05-01T10:30:00+02:00"},
      {"2026-05-01t10:30", "2026-05-01T10:30:00+02:00"},
      {"  2026-05-01T10:30\t\n", "2026-05-01T10:30:00+02:00"},
      {"2026-05-01 ", "2026-05-01T00:00:00+02:00"},  // trimmed before the split: no empty time part
      {"\u00a0\u30002026-05-01T10:30\u2028\u0085", "2026-05-01T10:30:00+02:00"},
      {"2026-05-01T23:59:59", "2026-05-01T23:59:59+02:00"},
      {"2026-05-01T10:30:00,5", "2026-05-01T10:30:00.500000+02:00"},
      {"2026-05-01T10:30:00.1234567", "2026-05-01T10:30:00.123456+02:00"},
      {"2026-05-01T10:30:00.9999999", "2026-05-01T10:30:00.999999+02:00"},
      {"2026-05-01T10:30:00.000001", "2026-05-01T10:30:00.000001+02:00"},
      {"2026-05-01T10:30:00.000", "2026-05-01T10:30:00+02:00"},
      {"2026-05-01T10:30:00Z", "2026-05-01T10:30:00+00:00"},
      {"2026-05-01T10:30:00z", "2026-05-01T10:30:00+00:00"},
      {"2026-05-01T10:30:00+00:00", "2026-05-01T10:30:00+00:00"},
      {"2026-05-01T10:30:00-00:00", "2026-05-01T10:30:00+00:00"},
      {"2026-05-01T10:30+0530", "2026-05-01T10:30:00+05:30"},
      {"2026-05-01T10:30+05:30", "2026-05-01T10:30:00+05:30"},
      {"2026-05-01T10:30+05:30:00", "2026-05-01T10:30:00+05:30"},
      {"2026-05-01T10:30+05:30:15", "2026-05-01T10:30:00+05:30:15"},
      {"2026-05-01T10:30-05:30:15", "2026-05-01T10:30:00-05:30:15"},
      {"2026-05-01T10:30-05", "2026-05-01T10:30:00-05:00"},
      {"2026-05-01T10:30+05:", "2026-05-01T10:30:00+05:00"},
      {"2026-05-01T10:30+05:30:", "2026-05-01T10:30:00+05:30"},
      {"2026-05-01T10:30+05:3015", "2026-05-01T10:30:00+05:30:15"},
      {"2026-05-01T10:30+05:30:15.999", "2026-05-01T10:30:00+05:30:15"},  // after the seconds is unread
      {"2026-05-01T10:30+05:99", "2026-05-01T10:30:00+06:39"},            // minutes are not checked alone
      {"2026-05-01T10:30+23:59:59", "2026-05-01T10:30:00+23:59:59"},
      {"2026-05-01T10:30:00.5-03:00", "2026-05-01T10:30:00.500000-03:00"},
      {"2024-02-29", "2024-02-29T00:00:00+02:00"},
      {"2000-02-29", "2000-02-29T00:00:00+02:00"},
      {"0000-01-01", "0000-01-01T00:00:00+02:00"},
      {"0000-02-29T12:00Z", "0000-02-29T12:00:00+00:00"},
      {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00+00:00"},
      {"9999-12-31T23:59:59.999999-12:00", "9999-12-31T23:59:59.999999-12:00"},
  };
  for (const Case& c : cases) {
    auto r = timeutil_parse_iso(c.text, kPlus2);
    // Streamed operands are evaluated only when the assertion fails, so error() is not touched on
    // a success. The refusal test relies on the same for *r.
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().text;
    EXPECT_EQ(timeutil_isoformat(*r), c.written) << c.text;
  }
}

TEST(TimeutilParseIso, RefusedTextsQuoteTheTextAsGiven) {
  // Neighbours of accepted texts, each off by one detail. +23:59:59 is the largest offset, so
  // +23:59:60 fails, being a full day. 1900 is no leap year although 2000 is. A fraction needs
  // seconds before it, an offset needs a time before it, and digits of other scripts do not count
  // as digits.
  const char* cases[] = {
      "",
      "   ",
      "2026-05-01T10:30+24:00",
      "2026-05-01T10:30+23:59:60",
      "2026-05-01T10:30-24:00",
      "2026-05-01T24:00",
      "2026-05-01T10:60",
      "2026-05-01T10:30:60",
      "2026-02-30",
      "2025-02-29",
      "1900-02-29",
      "2026-13-01",
      "2026-00-10",
      "2026-05-00",
      "20260501",
      "2026-5-1",
      "26-05-01",
      "+2026-05-01",
      "2026-W18-5",
      "2026-121",
      "2026-05-01T",
      "2026-05-01+02:00",
      "2026-05-01Z",
      "2026-05-01TZ",
      "2026-05-01T+05:00",
      "2026-05-01T1030",
      "2026-05-01T1",
      "2026-05-01T10:",
      "2026-05-01T10:3",
      "2026-05-01T10:30:",
      "2026-05-01T10:30:0",
      "2026-05-01T10:30:00.",
      "2026-05-01T10:30:00,",
      "2026-05-01T10:30:00.12a",
      "2026-05-01T10.5",
      "2026-05-01T10:30.5",
      "2026-05-01T10:30+5",
      "2026-05-01T10:30+05:3",
      "2026-05-01T10:30+05x",
      "2026-05-01T10:30+05:30x",
      "2026-05-01T10:30+05:30:1",
      "2026-05-01T10:30Zfoo",
      "2026-05-01T10:30Z+",
      "2026-05-01TT10:30",
      "2026-05-01 T10:30",
      "2026-05-01T10:30\u200b",  // a zero-width space is not white space
      "\u0662\u0660\u0662\u0666-05-01",
      "2026-05-01T\u0661\u0660:30",
  };
  for (const char* text : cases) {
    auto r = timeutil_parse_iso(text, 0);
    ASSERT_FALSE(r.ok()) << text << " gave " << timeutil_isoformat(*r);
    EXPECT_EQ(r.error().kind, ErrorKind::Value) << text;
    EXPECT_EQ(r.error().text, "Invalid isoformat string: '" + std::string(text) + "'");
  }
}

// Parsing trims the text, but the message must show what the caller passed, spaces and tab
// included.
TEST(TimeutilParseIso, ErrorQuotesUntrimmedText) {
  auto r = timeutil_parse_iso("  2026-5-1\t", 0);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text, "Invalid isoformat string: '  2026-5-1\t'");
}

TEST(TimeutilParseIso, InstantAndOffsetAreKeptApart) {
  AwareTime utc = iso("2026-05-01T10:30:00Z");
  AwareTime berlin = iso("2026-05-01T12:30:00+02:00");
  // Equality looks at the instant alone: 10:30 in UTC and 12:30 in +02:00 are the same moment.
  // That is why the offset gets a check of its own, and why other tests compare written text when
  // the offset matters.
  EXPECT_EQ(utc, berlin);
  EXPECT_EQ(berlin.offset_s, kPlus2);
  EXPECT_EQ(utc.instant, date::sys_days(date::year(2026) / 5 / 1) + hours(10) + minutes(30));
  // 10:30 in +02:00 is 08:30 in UTC, two hours before utc, though both show the same clock.
  EXPECT_LT(iso("2026-05-01T10:30:00+02:00"), utc);

  EXPECT_EQ(iso("2026-05-01T10:30+05:30:15").offset_s, 5 * 3600 + 30 * 60 + 15);
  // The instant counts microseconds since 1970, so the remainder by a million is the fraction.
  // This works for later dates; an earlier one could give a negative remainder.
  EXPECT_EQ(iso("2026-05-01T10:30:00,5").instant.time_since_epoch().count() % 1000000, 500000);
  EXPECT_EQ(iso("2026-05-01T10:30:00.1234567").instant.time_since_epoch().count() % 1000000, 123456);
  // Without an offset text the default offset places the instant.
  EXPECT_EQ(iso("2026-05-01T12:30", kPlus2), utc);
}

TEST(TimeutilIsoformat, FractionAndOffsetForms) {
  SysMicros base = date::sys_days(date::year(2026) / 5 / 1) + hours(10);
  EXPECT_EQ(timeutil_isoformat({base, 0}), "2026-05-01T10:00:00+00:00");
  EXPECT_EQ(timeutil_isoformat({base + Micros(1), 0}), "2026-05-01T10:00:00.000001+00:00");
  EXPECT_EQ(timeutil_isoformat({base + Micros(999999), 0}), "2026-05-01T10:00:00.999999+00:00");
  EXPECT_EQ(timeutil_isoformat({base, -5 * 3600}), "2026-05-01T05:00:00-05:00");
  // Offsets may hold odd seconds, which are then written out. Thirty seconds west of UTC, 10:00:00
  // reads 09:59:30.
  EXPECT_EQ(timeutil_isoformat({base, -30}), "2026-05-01T09:59:30-00:00:30");
  // The largest offsets move the date: 10:00 plus 23:59:59 is 09:59:59 on the next day, and the
  // negative one lands on the day before.
  EXPECT_EQ(timeutil_isoformat({base, 86399}), "2026-05-02T09:59:59+23:59:59");
  EXPECT_EQ(timeutil_isoformat({base, -86399}), "2026-04-30T10:00:01-23:59:59");
  // Before 1970 the fraction still counts forward from the second.
  SysMicros old = date::sys_days(date::year(1969) / 12 / 31) + hours(23) + minutes(59) + seconds(59) + Micros(250000);
  EXPECT_EQ(timeutil_isoformat({old, 0}), "1969-12-31T23:59:59.250000+00:00");
}

TEST(TimeutilDateText, PadsYearToFourDigits) {
  EXPECT_EQ(timeutil_date_text(date::year(2026) / 5 / 1), "2026-05-01");
  // Stored dates compare as text, and that needs four digits even for year 1.
  EXPECT_EQ(timeutil_date_text(date::year(1) / 1 / 9), "0001-01-09");
  EXPECT_EQ(timeutil_date_text(date::year(0) / 12 / 31), "0000-12-31");
}

TEST(TimeutilToLocal, KeepsWallClockAndChangesInstant) {
  AwareTime t = iso("2026-05-01T23:30:00-05:00");
  auto r = timeutil_to_local(t, kPlus2);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(timeutil_isoformat(*r), "2026-05-01T23:30:00+02:00");
  // 23:30 in -05:00 is 04:30 UTC the next day, while 23:30 in +02:00 is 21:30 UTC, which is seven
  // hours earlier.
  EXPECT_EQ(t.instant - r->instant, hours(7));

  auto same = timeutil_to_local(t, -5 * 3600);
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(timeutil_isoformat(*same), "2026-05-01T23:30:00-05:00");
}

TEST(TimeutilToLocal, RangeAndOffsetChecks) {
  AwareTime year0 = iso("0000-06-01T12:00:00Z");
  expect_range_error(timeutil_to_local(year0, 3600));
  // The same offset hands the time back untouched, range check included.
  auto same = timeutil_to_local(year0, 0);
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(timeutil_isoformat(*same), "0000-06-01T12:00:00+00:00");
  // One day is 86400 seconds, the first value outside the allowed offsets. The message is the same
  // as for a year out of range.
  expect_range_error(timeutil_to_local(iso("2026-05-01T10:00Z"), 86400));
  expect_range_error(timeutil_to_local(iso("2026-05-01T10:00Z"), -86400));
}

// The counterpart of timeutil_to_local: here the moment stays and the clock changes. 23:30 in
// -05:00 is 04:30 UTC on the 2nd, which reads 06:30 in +02:00.
TEST(TimeutilParseIsoAt, KeepsInstantInGivenOffset) {
  auto r = timeutil_parse_iso_at("2026-05-01T23:30:00-05:00", kPlus2);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(timeutil_isoformat(*r), "2026-05-02T06:30:00+02:00");
  EXPECT_EQ(*r, iso("2026-05-01T23:30:00-05:00"));
  // A text without an offset is read in the given offset.
  auto plain = timeutil_parse_iso_at("2026-05-01T10:00", kPlus2);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(timeutil_isoformat(*plain), "2026-05-01T10:00:00+02:00");
}

TEST(TimeutilParseIsoAt, RangeEdges) {
  // Year 0 is readable text, as the parsing test shows, but this function adds the range check.
  expect_range_error(timeutil_parse_iso_at("0000-01-01", 0));
  // The year is judged after the conversion: 00:30 in +01:00 is 23:30 UTC on the last day of year
  // 0, and 23:00 in -05:00 is already year 10000 in UTC.
  expect_range_error(timeutil_parse_iso_at("0001-01-01T00:30+01:00", 0));
  expect_range_error(timeutil_parse_iso_at("9999-12-31T23:00-05:00", 0));
  auto first = timeutil_parse_iso_at("0001-01-01T00:00:00Z", 0);
  ASSERT_TRUE(first.ok());
  auto last = timeutil_parse_iso_at("9999-12-31T23:59:59.999999Z", 0);
  ASSERT_TRUE(last.ok());
  EXPECT_EQ(timeutil_isoformat(*last), "9999-12-31T23:59:59.999999+00:00");
  // A parse failure wins over the range check.
  auto bad = timeutil_parse_iso_at("0000-13-01", 0);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text, "Invalid isoformat string: '0000-13-01'");
}

// The day is taken from the local clock. 00:30 in +05:00 is still 30 April in UTC, yet the result
// is the start of 1 May.
TEST(TimeutilStartOfDay, MidnightOfLocalDateInSameOffset) {
  EXPECT_EQ(timeutil_isoformat(timeutil_start_of_day(iso("2026-05-01T23:30:00.5-05:00"))), "2026-05-01T00:00:00-05:00");
  EXPECT_EQ(timeutil_isoformat(timeutil_start_of_day(iso("2026-05-01T00:30:00+05:00"))), "2026-05-01T00:00:00+05:00");
  // Instants before 1970 are negative, so the day has to be found by rounding down; rounding
  // toward zero would give the following midnight.
  EXPECT_EQ(timeutil_isoformat(timeutil_start_of_day(iso("1969-12-31T18:00:00Z"))), "1969-12-31T00:00:00+00:00");
  // No range check here: a time in year 0 goes through.
  EXPECT_EQ(timeutil_isoformat(timeutil_start_of_day(iso("0000-03-01T12:00Z"))), "0000-03-01T00:00:00+00:00");
}

TEST(TimeutilAddDays, ShiftsWholeDaysInSameOffset) {
  AwareTime t = iso("2026-02-27T15:45:00.25+05:30");
  struct Case {
    std::int64_t days;
    const char* written;
  };
  // 2026 is no leap year, so two days after 27 February is 1 March. 27 February is day 58 of its
  // year, so going 58 days back reaches 31 December.
  const Case cases[] = {
      {0, "2026-02-27T15:45:00.250000+05:30"},
      {2, "2026-03-01T15:45:00.250000+05:30"},
      {-58, "2025-12-31T15:45:00.250000+05:30"},
      {366, "2027-02-28T15:45:00.250000+05:30"},
  };
  for (const Case& c : cases) {
    auto r = timeutil_add_days(t, c.days);
    ASSERT_TRUE(r.ok()) << c.days;
    EXPECT_EQ(timeutil_isoformat(*r), c.written) << c.days;
  }
}

TEST(TimeutilAddDays, RangeFailures) {
  // The check covers the result even when nothing is added, so a time in year 0 fails with a shift
  // of 0.
  expect_range_error(timeutil_add_days(iso("0000-01-01"), 0));
  expect_range_error(timeutil_add_days(iso("9999-12-31T12:00Z"), 1));
  expect_range_error(timeutil_add_days(iso("0001-01-01T12:00Z"), -1));
  // The local year decides, not the UTC one.
  expect_range_error(timeutil_add_days(iso("9999-12-31T00:30+01:00"), 1));
  // The other side of the same rule: the result is 01:00 on 1 January 10000 in UTC, but its local
  // date is still in 9999, so it is accepted.
  auto utc_10000 = timeutil_add_days(iso("9999-12-30T20:00-05:00"), 1);
  ASSERT_TRUE(utc_10000.ok());
  EXPECT_EQ(timeutil_isoformat(*utc_10000), "9999-12-31T20:00:00-05:00");
  ASSERT_TRUE(timeutil_add_days(iso("9999-12-31T12:00Z"), -1).ok());
  // The largest day counts cannot be expressed in microseconds at all. The 100,000,000 days tried
  // last can: they make 8.64e18, just under the int64 limit of about 9.22e18, so there the range
  // check has to catch them.
  expect_range_error(timeutil_add_days(iso("2026-05-01"), std::numeric_limits<std::int64_t>::max()));
  expect_range_error(timeutil_add_days(iso("2026-05-01"), std::numeric_limits<std::int64_t>::min()));
  // Far enough to leave the calendar, not far enough to overflow: must not wrap back into range.
  expect_range_error(timeutil_add_days(iso("2026-05-01"), 100'000'000));
}

TEST(TimeutilInRange, LocalYearDecides) {
  EXPECT_TRUE(timeutil_in_range(iso("0001-01-01T00:00:00Z")));
  EXPECT_TRUE(timeutil_in_range(iso("9999-12-31T23:59:59.999999Z")));
  EXPECT_FALSE(timeutil_in_range(iso("0000-12-31T23:59:59.999999Z")));
  AwareTime utc_first = iso("0001-01-01T00:30:00Z");
  // The pair is built directly from an instant and another offset. One hour west of UTC, 00:30 on
  // the first day of year 1 is 23:30 in year 0.
  EXPECT_FALSE(timeutil_in_range({utc_first.instant, -3600}));
  AwareTime utc_last = iso("9999-12-31T23:30:00Z");
  // One hour east, the last evening of 9999 has already become 1 January 10000.
  EXPECT_FALSE(timeutil_in_range({utc_last.instant, 3600}));
}

TEST(TimeutilFromUnixOffset, OffsetAndYearChecks) {
  SysMicros instant = iso("2026-05-01T10:00:00Z").instant;
  // 86399 seconds, one short of a day, is the furthest offset allowed on either side.
  auto r = timeutil_from_unix_offset(instant, -86399);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(timeutil_isoformat(*r), "2026-04-30T10:00:01-23:59:59");
  expect_range_error(timeutil_from_unix_offset(instant, 86400));
  expect_range_error(timeutil_from_unix_offset(instant, -86400));
  expect_range_error(timeutil_from_unix_offset(iso("0000-12-31T23:00Z").instant, 0));
  // The UTC year is 0, but one hour east it is midnight on 1 January of year 1, and the local year
  // counts.
  ASSERT_TRUE(timeutil_from_unix_offset(iso("0000-12-31T23:00Z").instant, 3600).ok());
}

TEST(TimeutilParseDate, LocalDateOfText) {
  struct Case {
    const char* text;
    date::year_month_day date;
  };
  // The date is the one written in the text. 23:30 in -05:00 falls on 2 May in UTC and 00:30 in
  // +05:00 on 30 April, yet both give 1 May. Year 0 is accepted here.
  const Case cases[] = {
      {"2026-05-01", date::year(2026) / 5 / 1},
      {"2026-05-01T23:30:00-05:00", date::year(2026) / 5 / 1},
      {"2026-05-01T00:30:00+05:00", date::year(2026) / 5 / 1},
      {" 0000-02-29 ", date::year(0) / 2 / 29},
  };
  for (const Case& c : cases) {
    auto r = timeutil_parse_date(c.text);
    ASSERT_TRUE(r.ok()) << c.text;
    EXPECT_EQ(*r, c.date) << c.text;
  }
  auto bad = timeutil_parse_date("2026-05");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text, "Invalid isoformat string: '2026-05'");
}

TEST(TimeutilParseDateList, ReadsStringsAndRefusesOthers) {
  auto r = timeutil_parse_date_list(Json::array({"2026-05-01", "2026-05-03T23:00-05:00"}), "days");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (std::vector<date::year_month_day>{date::year(2026) / 5 / 1, date::year(2026) / 5 / 3}));

  // An empty list is a valid answer and not an error.
  auto empty = timeutil_parse_date_list(Json::array(), "days");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());

  // A value that is no list and a list holding something other than text get the same message,
  // which quotes the argument name that was passed in.
  const Json not_lists[] = {Json::array({"2026-05-01", 3}), Json::array({nullptr}), Json("2026-05-01"),
                            Json::object({{"a", "2026-05-01"}}), Json(nullptr)};
  for (const Json& value : not_lists) {
    auto bad = timeutil_parse_date_list(value, "days");
    ASSERT_FALSE(bad.ok()) << value.dump();
    EXPECT_EQ(bad.error().kind, ErrorKind::BadArguments);
    EXPECT_EQ(bad.error().text, "'days' must be a list of YYYY-MM-DD strings");
  }

  // Entries are handled in order, so the unreadable "soon" is reported and the number after it is
  // not reached.
  auto unparsable = timeutil_parse_date_list(Json::array({"2026-05-01", "soon", 3}), "days");
  ASSERT_FALSE(unparsable.ok());
  EXPECT_EQ(unparsable.error().kind, ErrorKind::Value);
  EXPECT_EQ(unparsable.error().text, "Invalid isoformat string: 'soon'");
}

TEST(TimeutilWeekStart, ParsesOrFallsBack) {
  struct Case {
    std::optional<std::string> text;
    WeekStart expected;
  };
  // Sunday at 9, with weekdays counted from Monday as 0. It is returned as a whole, so a good day
  // next to a bad hour is dropped too.
  const WeekStart fallback{6, 9};
  // Hours from 6 to 12 are accepted: 5 and 13 fall back. A plus sign and any number of leading
  // zeros are fine, as are capitals and white space around the text, but not inside it. Long digit
  // strings must be refused by value and not by what is left after an overflow.
  const Case cases[] = {
      {"Mon@07", {0, 7}},
      {"sun@12", {6, 12}},
      {"mon@06", {0, 6}},
      {"SUN@9", {6, 9}},
      {"sun@0009", {6, 9}},
      {"mon@+10", {0, 10}},
      {"mon@00000000000000000000011", {0, 11}},
      {" \u3000mon@08\t", {0, 8}},
      {std::nullopt, fallback},
      {"", fallback},
      {"mon@5", fallback},
      {"mon@13", fallback},  // the day falls back too
      {"monday@09", fallback},
      {"mon 09", fallback},
      {"mon@ 9", fallback},
      {"mon@9 x", fallback},
      {"mon@", fallback},
      {"mon@+", fallback},
      {"mon@-7", fallback},
      {"mon@++7", fallback},
      {"mon@4294967305", fallback},  // 2^32 + 9 must not wrap to 9
      {"mon@99999999999999999999999", fallback},
      {"tue@09", fallback},
      {"mo@09", fallback},
      {"@09", fallback},
      {"mon@@09", fallback},
      {"m\u00d6n@09", fallback},
  };
  for (const Case& c : cases) {
    WeekStart got = timeutil_parse_week_start(c.text);
    EXPECT_EQ(got, c.expected) << c.text.value_or("<none>") << " gave " << got.first_weekday << "@" << got.hour;
  }
}

TEST(TimeutilWeekday, MondayIsZero) {
  EXPECT_EQ(timeutil_weekday(date::year(2026) / 4 / 27), 0);
  EXPECT_EQ(timeutil_weekday(date::year(2026) / 5 / 1), 4);
  EXPECT_EQ(timeutil_weekday(date::year(2026) / 5 / 3), 6);
  // Dates before 1970 have negative day counts, so a plain remainder could go below 0. The first
  // day of year 1 is a Monday and must give 0.
  EXPECT_EQ(timeutil_weekday(date::year(1) / 1 / 1), 0);
  EXPECT_EQ(timeutil_weekday(date::year(1970) / 1 / 1), 3);
}

TEST(TimeutilStartOfWeek, GoesBackToFirstDay) {
  struct Case {
    const char* text;
    int first;
    const char* written;
  };
  // The first argument is the weekday on which weeks begin. Sunday 3 May opens its own week when
  // that is 6, but with 0 it is the last day of the week that began on 27 April. A day that is
  // itself the first stays where it is.
  const Case cases[] = {
      {"2026-05-03T15:00:00+02:00", 6, "2026-05-03T00:00:00+02:00"},
      {"2026-05-09T23:59:59.9+02:00", 6, "2026-05-03T00:00:00+02:00"},
      {"2026-05-03T15:00:00+02:00", 0, "2026-04-27T00:00:00+02:00"},
      {"2026-05-04T08:00:00+02:00", 0, "2026-05-04T00:00:00+02:00"},
      {"2026-05-09T08:00:00+02:00", 0, "2026-05-04T00:00:00+02:00"},
      // The local date decides, not the UTC date (Sunday 00:30 here is Saturday in UTC).
      {"2026-05-03T00:30:00+05:00", 6, "2026-05-03T00:00:00+05:00"},
  };
  for (const Case& c : cases) {
    auto r = timeutil_start_of_week(iso(c.text), c.first);
    ASSERT_TRUE(r.ok()) << c.text;
    EXPECT_EQ(timeutil_isoformat(*r), c.written) << c.text << " first " << c.first;
  }
  // 0001-01-01 is a Monday: a Sunday week would start in year 0.
  expect_range_error(timeutil_start_of_week(iso("0001-01-01T12:00Z"), 6));
  ASSERT_TRUE(timeutil_start_of_week(iso("0001-01-01T12:00Z"), 0).ok());
}

// A due without an offset borrows that of now, or UTC when there is no usable now. This is how
// stored local times get their zone.
TEST(TimeutilArgs, IsoTakesOffsetOfNow) {
  Json with_now = {{"now", "2026-05-01T08:00:00+02:00"}, {"due", "2026-05-03T09:00:00"}};
  auto r = args_iso(with_now, "due");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(timeutil_isoformat(*r), "2026-05-03T09:00:00+02:00");

  Json without_now = {{"due", "2026-05-03T09:00:00"}};
  auto plain = args_iso(without_now, "due");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(timeutil_isoformat(*plain), "2026-05-03T09:00:00+00:00");

  // A text with its own offset keeps it; a now that is not a string is ignored.
  Json own = {{"now", "2026-05-01T08:00:00+02:00"}, {"due", "2026-05-03T09:00:00-04:00"}};
  EXPECT_EQ(timeutil_isoformat(*args_iso(own, "due")), "2026-05-03T09:00:00-04:00");
  Json number_now = {{"now", 5}, {"due", "2026-05-03T09:00"}};
  EXPECT_EQ(timeutil_isoformat(*args_iso(number_now, "due")), "2026-05-03T09:00:00+00:00");

  // When now itself is asked for, it keeps its own offset.
  auto self = args_iso(with_now, "now");
  ASSERT_TRUE(self.ok());
  EXPECT_EQ(timeutil_isoformat(*self), "2026-05-01T08:00:00+02:00");
}

TEST(TimeutilArgs, IsoErrors) {
  // A now that is text has to be readable, even though only its offset is needed. A now of another
  // type is ignored instead, as the test above shows.
  Json bad_now = {{"now", "yesterday"}, {"due", "2026-05-03T09:00:00"}};
  auto r = args_iso(bad_now, "due");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, ErrorKind::Value);
  EXPECT_EQ(r.error().text, "Invalid isoformat string: 'yesterday'");

  // The missing argument is reported before a broken now.
  Json missing = {{"now", "yesterday"}, {"due", 7}};
  auto m = args_iso(missing, "due");
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error().kind, ErrorKind::BadArguments);
  EXPECT_EQ(m.error().text, "missing string argument 'due'");

  Json bad_due = {{"now", "2026-05-01T08:00:00+02:00"}, {"due", "2026-05-03X"}};
  auto d = args_iso(bad_due, "due");
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().text, "Invalid isoformat string: '2026-05-03X'");
}

TEST(TimeutilArgs, DateAndWeekStart) {
  // The date is read from the text as written, so the late evening in -05:00 stays on 1 May.
  auto d = args_date(Json{{"day", "2026-05-01T23:30:00-05:00"}}, "day");
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(*d, date::year(2026) / 5 / 1);
  auto missing = args_date(Json::object(), "day");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::BadArguments);
  EXPECT_EQ(missing.error().text, "missing string argument 'day'");

  EXPECT_EQ(args_week_start(Json{{"week_start", "mon@07"}}), (WeekStart{0, 7}));
  // A week start that cannot be used gives Sunday at 9 and no error, whether the hour, the type or
  // the whole argument value is wrong.
  EXPECT_EQ(args_week_start(Json{{"week_start", "mon@13"}}), (WeekStart{6, 9}));
  EXPECT_EQ(args_week_start(Json{{"week_start", 7}}), (WeekStart{6, 9}));
  EXPECT_EQ(args_week_start(Json::object()), (WeekStart{6, 9}));
  EXPECT_EQ(args_week_start(Json::array({"mon@07"})), (WeekStart{6, 9}));
}

TEST(TimeutilLocalZone, OffsetFollowsTz) {
  // Midnight UTC on 1 July, in seconds. Berlin and New York are on summer time then, at +2 and -4
  // hours; Kolkata has none and stays at 5 h 30 min, or 19800 seconds.
  std::int64_t summer = date::sys_seconds(date::sys_days(date::year(2026) / 7 / 1)).time_since_epoch().count();
  {
    testing::ScopedTz tz("Europe/Berlin");
    EXPECT_EQ(timeutil_local_offset_at(summer), 7200);
  }
  {
    testing::ScopedTz tz("America/New_York");
    EXPECT_EQ(timeutil_local_offset_at(summer), -4 * 3600);
  }
  {
    testing::ScopedTz tz("Asia/Kolkata");
    EXPECT_EQ(timeutil_local_offset_at(summer), 19800);
    AwareTime now = timeutil_local_now();
    EXPECT_EQ(now.offset_s, 19800);
    // The two clock readings are taken one after the other, so a few seconds of difference are
    // allowed.
    EXPECT_LT(std::chrono::abs(timeutil_clock_now() - now.instant), seconds(5));
  }
}

TEST(TimeutilLocalZone, SeesTzChangedWithoutTzset) {
  std::int64_t summer = date::sys_seconds(date::sys_days(date::year(2026) / 7 / 1)).time_since_epoch().count();
  testing::ScopedTz restore("UTC");
  EXPECT_EQ(timeutil_local_offset_at(summer), 0);
  // TZ is changed behind the library's back and tzset is not called, so the next check passes only
  // if the lookup notices the new value itself.
  setenv("TZ", "Asia/Kolkata", 1);
  EXPECT_EQ(timeutil_local_offset_at(summer), 19800);
}

TEST(TimeutilLocalDatetime, ZonesWithDaylightSaving) {
  struct Case {
    const char* zone;
    date::year_month_day day;
    hours hour;
    minutes minute;
    const char* written;
  };
  using date::year;
  // Includes the clock readings that a change of offset makes double or missing. On 25 October
  // 02:30 comes twice in Berlin and the first, still in summer time, is taken. New York skips
  // 02:00 to 03:00 on 8 March, so 02:00, the first missing minute, becomes 03:00. The year 9999
  // case shows that zone rules are still applied at the end of the range.
  const Case cases[] = {
      {"Europe/Berlin", year(2026) / 1 / 15, hours(12), minutes(0), "2026-01-15T12:00:00+01:00"},
      {"Europe/Berlin", year(2026) / 7 / 1, hours(12), minutes(0), "2026-07-01T12:00:00+02:00"},
      // Clocks go back 03:00 -> 02:00: the earlier 02:30 wins.
      {"Europe/Berlin", year(2026) / 10 / 25, hours(2), minutes(30), "2026-10-25T02:30:00+02:00"},
      {"Europe/Berlin", year(2026) / 10 / 25, hours(3), minutes(0), "2026-10-25T03:00:00+01:00"},
      // Clocks go forward 02:00 -> 03:00: 02:30 does not exist and moves on by the gap.
      {"Europe/Berlin", year(2026) / 3 / 29, hours(2), minutes(30), "2026-03-29T03:30:00+02:00"},
      {"Europe/Berlin", year(2026) / 3 / 29, hours(1), minutes(59), "2026-03-29T01:59:00+01:00"},
      {"Europe/Berlin", year(2026) / 3 / 29, hours(3), minutes(0), "2026-03-29T03:00:00+02:00"},
      {"America/New_York", year(2026) / 1 / 15, hours(12), minutes(0), "2026-01-15T12:00:00-05:00"},
      {"America/New_York", year(2026) / 7 / 1, hours(23), minutes(30), "2026-07-01T23:30:00-04:00"},
      {"America/New_York", year(2026) / 11 / 1, hours(1), minutes(30), "2026-11-01T01:30:00-04:00"},
      {"America/New_York", year(2026) / 3 / 8, hours(2), minutes(30), "2026-03-08T03:30:00-04:00"},
      {"America/New_York", year(2026) / 3 / 8, hours(2), minutes(0), "2026-03-08T03:00:00-04:00"},
      {"America/New_York", year(9999) / 12 / 31, hours(23), minutes(59), "9999-12-31T23:59:00-05:00"},
      {"UTC", year(2026) / 3 / 29, hours(2), minutes(30), "2026-03-29T02:30:00+00:00"},
  };
  // The hint only seeds the search; any offset a caller would pass gives the same answer.
  const std::int32_t hints[] = {0, 3600, 7200, -4 * 3600, -5 * 3600, 14 * 3600, -12 * 3600};
  for (const Case& c : cases) {
    // The zone is set once per case and stays in force for all the hints tried below.
    testing::ScopedTz tz(c.zone);
    for (std::int32_t hint : hints) {
      auto r = timeutil_local_datetime(wall_of(c.day, c.hour, c.minute), hint);
      ASSERT_TRUE(r.ok()) << c.zone << " " << c.written << " hint " << hint;
      EXPECT_EQ(timeutil_isoformat(*r), c.written) << c.zone << " hint " << hint;
    }
  }
}

TEST(TimeutilLocalDatetime, KeepsMicrosecondsAndChecksRange) {
  testing::ScopedTz tz("Europe/Berlin");
  // Zone offsets are looked up in whole seconds, so the 42 microseconds must be carried through
  // separately.
  auto r = timeutil_local_datetime(wall_of(date::year(2026) / 5 / 1, hours(10)) + Micros(42), 0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(timeutil_isoformat(*r), "2026-05-01T10:00:00.000042+02:00");

  expect_range_error(timeutil_local_datetime(wall_of(date::year(0) / 6 / 1, hours(12)), 0));
  expect_range_error(timeutil_local_datetime(wall_of(date::year(10000) / 1 / 1, hours(0)), 0));
  // The hint does not change a valid answer, but it still has to be a possible offset: a full day
  // is refused.
  expect_range_error(timeutil_local_datetime(wall_of(date::year(2026) / 5 / 1, hours(10)), 86400));
  // At the ends of int64 applying an offset would overflow, so these readings must be turned down
  // before any such sum is made.
  expect_range_error(timeutil_local_datetime(WallMicros(Micros(std::numeric_limits<std::int64_t>::max())), 0));
  expect_range_error(timeutil_local_datetime(WallMicros(Micros(std::numeric_limits<std::int64_t>::min())), 0));
}

}  // namespace
}  // namespace orvane
