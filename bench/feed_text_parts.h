// The pieces the calendar benchmarks build their generated feeds from: date-time stamps, folded
// content lines, and the head of a calendar with a zone it defines itself.
#pragma once

#include <cstdint>
#include <string>

#include "core/ical/ical_time.h"

inline std::string bench_two_digits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A floating date-time stamp (YYYYMMDDTHHMM00) of a day counted from 1970-01-01.
inline std::string bench_stamp(std::int64_t days, int hour, int minute) {
  orvane::IcalDate d = orvane::ical_civil_from_days(days);
  return std::to_string(d.year) + bench_two_digits(static_cast<int>(d.month)) +
         bench_two_digits(static_cast<int>(d.day)) + "T" + bench_two_digits(hour) + bench_two_digits(minute) + "00";
}

// Folds a content line at 75 bytes.
inline void bench_add_line(std::string& out, const std::string& line) {
  std::size_t pos = 0;
  while (line.size() - pos > 75) {
    out.append(line, pos, pos == 0 ? 75 : 74);
    out += "\r\n ";
    pos += pos == 0 ? 75 : 74;
  }
  out.append(line, pos, std::string::npos);
  out += "\r\n";
}

// BEGIN:VCALENDAR and the "Campus Time" zone (+01:00, +02:00 in summer).
inline void bench_add_calendar_head(std::string& out) {
  for (const char* l : {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Bench//Feed//EN", "X-WR-CALNAME:Bench Campus",
                        "BEGIN:VTIMEZONE", "TZID:Campus Time", "BEGIN:STANDARD", "DTSTART:19701025T030000",
                        "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100", "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
                        "END:STANDARD", "BEGIN:DAYLIGHT", "DTSTART:19700329T020000", "TZOFFSETFROM:+0100",
                        "TZOFFSETTO:+0200", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "END:DAYLIGHT", "END:VTIMEZONE"})
    bench_add_line(out, l);
}
