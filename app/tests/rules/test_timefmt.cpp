// ISO text of aware times as the seam carries them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>

#include "library_core.hpp"
#include "rules/timefmt.h"
#include "tests/support/app_test_support.h"

namespace {

using app_testing::ScopedTz;

// Checks the reading and writing of ISO times: what parse_iso accepts, what it refuses and which
// offset it gives to text without one. Text in the written form must survive a round trip through
// parse_iso and to_iso, including microseconds, the first and last years and an offset with
// seconds. Text without an offset depends on the process's zone, so those tests set TZ first.
TEST(Timefmt, WrittenFormsReadBackUnchanged) {
  for (const char* t : {"2026-03-29T09:00:00+02:00", "2026-12-19T13:04:26.123456+01:00", "0001-01-01T00:00:00+00:00",
                        "9999-12-31T23:59:59.000001-11:30", "2026-05-01T00:00:00+05:30:15"}) {
    auto v = timefmt::parse_iso(std::string_view(t));
    ASSERT_TRUE(v) << t;
    EXPECT_EQ(timefmt::to_iso(*v), t);
  }
}

TEST(Timefmt, ReadsTheOtherFormsAndKeepsNamedOffsets) {
  // POSIX writes the sign the other way round: CET-1 is one hour ahead of UTC.
  ScopedTz tz("CET-1CEST,M3.5.0,M10.5.0/3");
  // The date and time take 19 characters, so the rest is the offset, +01:00 or +02:00 depending on
  // the day of the run.
  const std::string local = timefmt::to_iso(timefmt::NaiveDateTime{}).substr(19);  // today's offset
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"2026-05-01", "2026-05-01T00:00:00" + local},
      {"2026-05-01T09:00:00Z", "2026-05-01T09:00:00+00:00"},
      {"2026-05-01 09:30", "2026-05-01T09:30:00" + local},
      {"2026-05-01T09", "2026-05-01T09:00:00" + local},
      {"2026-05-01T09:00:00.5+0130", "2026-05-01T09:00:00.500000+01:30"},
      {"2026-05-01T09:00:00,1234567-03", "2026-05-01T09:00:00.123456-03:00"},
      {"2026-05-01T09:00:00.123", "2026-05-01T09:00:00.123000" + local},
  };
  // Fractions are padded or cut to six digits, not rounded: .5 becomes .500000 and ,1234567
  // becomes .123456.
  for (const auto& c : cases) EXPECT_EQ(timefmt::to_iso(*timefmt::parse_iso(std::string_view(c.in))), c.out) << c.in;
  // Empty or absent input gives no value, while malformed text throws.
  EXPECT_FALSE(timefmt::parse_iso(std::string_view("")));
  EXPECT_FALSE(timefmt::parse_iso(std::optional<std::string>()));
  EXPECT_FALSE(timefmt::to_iso(std::optional<timefmt::AwareDateTime>()));
}

TEST(Timefmt, RefusesBadTextWithTheQuotedText) {
  for (const char* bad : {"tomorrow", "2026-13-01", "2026-02-30", "2026-05-01T24:00", "2026-05-01X09:00",
                          "2026-05-01T09:00:00+25:00", "2026-05-01T09:00:00.", "2026-05-01T09:00 ", "26-05-01"}) {
    try {
      timefmt::parse_iso(std::string_view(bad));
      // Reached only when the parse returns, so a text that is wrongly accepted fails here.
      ADD_FAILURE() << bad;
    } catch (const orvane_core::ValueError& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid isoformat string: '" + std::string(bad) + "'");
    }
  }
}

TEST(Timefmt, NowAndNaiveValuesCarryTheCurrentLocalOffset) {
  ScopedTz tz("America/New_York");
  auto now = timefmt::now_local();
  // The real clock is used here, so either season's offset has to pass.
  EXPECT_TRUE(now.offset_s == -5 * 3600 || now.offset_s == -4 * 3600);
  EXPECT_TRUE(now.abbrev == "EST" || now.abbrev == "EDT");
  EXPECT_TRUE(
      std::regex_match(timefmt::to_iso(now), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?-0[45]:00)")));
  // A summer wall time read in any season takes the offset in force now, wall clock kept.
  auto summer = timefmt::parse_iso(std::string_view("2026-07-01T09:00:00"));
  EXPECT_EQ(summer->offset_s, now.offset_s);
}

}  // namespace
