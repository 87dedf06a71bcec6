// The course calendar the Imports page's benchmarks import: `count` assignments due from
// tomorrow on, one a day at 17:00 UTC, repeating every 120 days.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

inline std::string bench_course_feed(int count) {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Course\r\n";
  for (int i = 0; i < count; ++i) {
    const std::chrono::year_month_day day{today + std::chrono::days(1 + i % 120)};
    char start[32];
    std::snprintf(start, sizeof start, "%04d%02u%02uT170000Z", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    out += "BEGIN:VEVENT\r\nUID:item" + std::to_string(i) + "@course\r\nSUMMARY:Assignment " + std::to_string(i + 1) +
           " [HIST 101]\r\nDTSTART:" + start + "\r\nEND:VEVENT\r\n";
  }
  return out + "END:VCALENDAR\r\n";
}
