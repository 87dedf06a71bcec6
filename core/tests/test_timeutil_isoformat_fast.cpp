// The buffer formatter of ISO times against a plain snprintf oracle, and at the calendar's ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/rules/timeutil.h"

namespace orvane {
namespace {

using std::chrono::hours;

// The straightforward form: date, clock, microseconds when not zero, offset with seconds when any.
std::string oracle(const AwareTime& t) {
  const WallMicros wall = t.wall();
  const auto day = date::floor<date::days>(wall);
  const date::year_month_day ymd(day);
  const date::hh_mm_ss<Micros> clock(wall - day);
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                        static_cast<int>(clock.seconds().count()));
  if (auto us = clock.subseconds().count()) n += std::snprintf(buf + n, sizeof buf - n, ".%06d", static_cast<int>(us));
  const int a = t.offset_s < 0 ? -t.offset_s : t.offset_s;
  const char sign = t.offset_s < 0 ? '-' : '+';
  if (a % 60 == 0) std::snprintf(buf + n, sizeof buf - n, "%c%02d:%02d", sign, a / 3600, a / 60 % 60);
  else std::snprintf(buf + n, sizeof buf - n, "%c%02d:%02d:%02d", sign, a / 3600, a / 60 % 60, a % 60);
  return buf;
}

AwareTime at_wall(date::year_month_day d, Micros clock, std::int32_t offset_s) {
  return AwareTime::from_wall(date::local_days(d) + clock, offset_s);
}

TEST(TimeutilIsoformatFast, CalendarEndsAndOffsetForms) {
  struct Case {
    AwareTime t;
    const char* text;
  } cases[] = {
      {at_wall(date::year(1) / 1 / 1, Micros(0), 0), "0001-01-01T00:00:00+00:00"},
      {at_wall(date::year(1) / 1 / 1, Micros(1), -86399), "0001-01-01T00:00:00.000001-23:59:59"},
      {at_wall(date::year(9999) / 12 / 31, hours(24) - Micros(1), 86399), "9999-12-31T23:59:59.999999+23:59:59"},
      {at_wall(date::year(2026) / 3 / 10, hours(9), 3600), "2026-03-10T09:00:00+01:00"},
      {at_wall(date::year(2026) / 3 / 10, hours(9) + Micros(120), -(5 * 3600 + 30 * 60)),
       "2026-03-10T09:00:00.000120-05:30"},
      {at_wall(date::year(2024) / 2 / 29, hours(23), 45), "2024-02-29T23:00:00+00:00:45"},
      {at_wall(date::year(1969) / 12 / 31, hours(23) + Micros(999999), -1), "1969-12-31T23:00:00.999999-00:00:01"},
      // Outside the fixed-width calendar the general form still writes them.
      {at_wall(date::year(10000) / 1 / 1, Micros(0), 0), "10000-01-01T00:00:00+00:00"},
      {at_wall(date::year(1) / 1 / 1, -Micros(1), 0), "0000-12-31T23:59:59.999999+00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(timeutil_isoformat(c.t), c.text);
    EXPECT_EQ(oracle(c.t), c.text);
  }
}

TEST(TimeutilIsoformatFast, AgreesWithOracleAcrossTheCalendar) {
  std::mt19937_64 gen(20260321);
  const std::int64_t first = (date::sys_days(date::year(1) / 1 / 2)).time_since_epoch().count() * 86400000000LL;
  const std::int64_t last = (date::sys_days(date::year(9999) / 12 / 30)).time_since_epoch().count() * 86400000000LL;
  std::uniform_int_distribution<std::int64_t> instant(first, last);
  std::uniform_int_distribution<std::int32_t> offset(-86399, 86399);
  for (int i = 0; i < 20000; ++i) {
    std::int64_t us = instant(gen);
    if (i % 3 == 0) us -= us % 1000000;  // second precision, no fraction written
    std::int32_t off = offset(gen);
    if (i % 2 == 0) off -= off % 60;  // whole minutes, no offset seconds written
    const AwareTime t{SysMicros(Micros(us)), off};
    ASSERT_EQ(timeutil_isoformat(t), oracle(t)) << us << " " << off;
  }
}

TEST(TimeutilIsoformatFast, AppendKeepsWhatIsThere) {
  std::string out = "\"due\":\"";
  timeutil_isoformat_append(out, at_wall(date::year(2026) / 3 / 10, hours(9), 3600));
  EXPECT_EQ(out, "\"due\":\"2026-03-10T09:00:00+01:00");
}

// A stored time copied instead of written again must be the very text the formatter writes.
TEST(TimeutilIsoformatFast, StoredTextAlreadyInWrittenForm) {
  struct Case {
    const char* text;
    bool same;
  } cases[] = {
      {"2026-03-10T09:00:00+01:00", true},   {"2026-03-10T09:00:00-05:30", true},
      {"2026-03-10T09:00:00+00:00", true},   {"9999-12-31T23:59:59+23:59", true},
      {"2026-03-10T09:00:00-00:00", false},  {"2026-03-10T09:00:00+00:60", false},
      {"0000-01-01T00:00:00+00:00", false},  {"2026-03-10T09:00:00.5+01:00", false},
      {" 2026-03-10T09:00:00+01:00", false}, {"2026-03-10 09:00:00+01:00", false},
      {"2026-03-10t09:00:00+01:00", false},  {"2026-03-10T09:00:00+01:00:30", false},
      {"2024-02-29T09:00:00+01:00", true},   {"2026-02-29T09:00:00+01:00", false},
      {"2026-13-01T09:00:00+01:00", false},  {"2026-04-31T09:00:00+01:00", false},
      {"2026-03-10T24:00:00+01:00", false},  {"2026-03-10T09:60:00+01:00", false},
      {"2026-03-10T09:00:60+01:00", false},  {"2026-03-10T09:00:00+24:00", false},
      {"2026-03-10T09:00:00-23:59", true},   {"0001-01-01T00:00:00-00:01", true},
  };
  for (const auto& c : cases) {
    auto t = timeutil_parse_iso(c.text, 3600);
    // Judged from the text alone: only a text that reads and writes back as itself passes (a
    // rarer one may be written again instead).
    EXPECT_EQ(timeutil_is_isoformat_text(c.text), c.same) << c.text;
    if (c.same) {
      EXPECT_TRUE(t.ok() && timeutil_isoformat(*t) == c.text) << c.text;
    }
    if (!t.ok()) {
      EXPECT_FALSE(c.same) << c.text;
      continue;
    }
    EXPECT_EQ(timeutil_isoformat_is(c.text, *t), c.same) << c.text;
    if (c.same) {
      EXPECT_EQ(timeutil_isoformat(*t), c.text);
    }
  }
}

// The common form's shape is compared many bytes at once: a wrong byte at any place must
// still be seen, and only a sign may take the other sign's place.
TEST(TimeutilIsoformatFast, CommonFormShapeIsCheckedAtEveryPlace) {
  const std::string text = "2026-03-10T09:00:00+01:00";
  ASSERT_TRUE(timeutil_is_isoformat_text(text));
  for (std::size_t at = 0; at < text.size(); ++at)
    for (char wrong : {'/', ':', '-', '+', 'T', 't', ' ', 'a', '\0', '\x80', '\xb0', '\xff'}) {
      if (wrong == text[at]) continue;
      std::string changed = text;
      changed[at] = wrong;
      EXPECT_EQ(timeutil_is_isoformat_text(changed), at == 19 && wrong == '-')
          << "byte " << static_cast<int>(static_cast<unsigned char>(wrong)) << " at " << at;
    }
}

}  // namespace
}  // namespace orvane
