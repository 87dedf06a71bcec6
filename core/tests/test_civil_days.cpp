// The one civil-date conversion, through the time rules' and the calendar reader's doors.
#include "core/rules/civil_days.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "core/ical/ical_time.h"
#include "core/rules/timeutil.h"

namespace orvane {
namespace {

TEST(CivilDays, EdgeDaysHaveTheirDayNumbersThroughEveryDoor) {
  struct Case {
    int year;
    unsigned month, day;
    std::int64_t days;  // since 1970-01-01
    unsigned month_days;
  };
  const Case cases[] = {
      {1, 1, 1, -719162, 31},   {1, 12, 31, -718798, 31},  {1600, 2, 29, -135081, 29},  {1700, 2, 28, -98557, 28},
      {1700, 3, 1, -98556, 31}, {1900, 2, 28, -25509, 28}, {1900, 3, 1, -25508, 31},    {1969, 12, 31, -1, 31},
      {1970, 1, 1, 0, 31},      {1970, 3, 1, 59, 31},      {2000, 2, 29, 11016, 29},    {2000, 3, 1, 11017, 31},
      {2024, 2, 29, 19782, 29}, {2100, 2, 28, 47540, 28},  {9999, 12, 30, 2932895, 31}, {9999, 12, 31, 2932896, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(civil_to_days(c.year, c.month, c.day), c.days);
    EXPECT_EQ(ical_days_from_civil(c.year, c.month, c.day), c.days);
    EXPECT_EQ(civil_days_in_month(c.year, c.month), c.month_days);
    EXPECT_EQ(ical_days_in_month(c.year, c.month), c.month_days);
    EXPECT_TRUE(ical_valid_date(c.year, c.month, c.day));
    for (const CivilDate& back : {civil_from_days(c.days), ical_civil_from_days(c.days)}) {
      EXPECT_EQ(back.year, c.year);
      EXPECT_EQ(back.month, c.month);
      EXPECT_EQ(back.day, c.day);
    }
    // The time rules' reading of the common form, and the reader's of a calendar date.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT00:00:00+00:00", c.year, c.month, c.day);
    auto t = timeutil_parse_iso(text, 0);
    ASSERT_TRUE(t.ok()) << text;
    EXPECT_EQ(date::floor<date::days>(t->instant).time_since_epoch().count(), c.days);
    EXPECT_EQ(timeutil_isoformat(*t), text);
    std::snprintf(text, sizeof text, "%04d%02u%02u", c.year, c.month, c.day);
    EXPECT_EQ(ical_parse_date(text), c.days);
    EXPECT_EQ(ical_format_date(c.days), text);
  }
  // The reader's limits are the first and the last second of years 1..9999.
  EXPECT_EQ(ical_min_seconds(), -719162 * kDaySeconds);
  EXPECT_EQ(ical_max_seconds(), 2932897 * kDaySeconds - 1);
  // Days that do not exist are refused by both readers.
  for (const char* bad : {"1900-02-29T00:00:00+00:00", "1700-02-29T00:00:00+00:00", "2023-02-29T00:00:00+00:00"})
    EXPECT_FALSE(timeutil_parse_iso(bad, 0).ok()) << bad;
  for (const char* bad : {"19000229", "17000229", "00001231", "20240431"}) EXPECT_FALSE(ical_parse_date(bad)) << bad;
}

}  // namespace
}  // namespace orvane
