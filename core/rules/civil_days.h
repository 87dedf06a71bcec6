// Proleptic Gregorian dates as days since 1970-01-01, and back: the one conversion the time
// rules and the calendar reader share. Inline, for the reader's recurrence expansion calls it
// per candidate day. Years -32767..32767, the date library's range.
#pragma once

#include <date/date.h>

#include <cstdint>

namespace orvane {

struct CivilDate {
  int year = 1970;
  unsigned month = 1;
  unsigned day = 1;
};

// Of a month 1..12 and a day 1..31.
inline std::int64_t civil_to_days(int y, unsigned m, unsigned d) {
  return date::sys_days(date::year(y) / date::month(m) / date::day(d)).time_since_epoch().count();
}

inline CivilDate civil_from_days(std::int64_t days) {
  const date::year_month_day ymd{date::sys_days(date::days(static_cast<date::days::rep>(days)))};
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())};
}

// Month 1..12.
inline unsigned civil_days_in_month(int y, unsigned m) {
  return static_cast<unsigned>((date::year(y) / date::month(m) / date::last).day());
}

}  // namespace orvane
