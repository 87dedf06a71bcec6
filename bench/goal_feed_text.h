// The goals' calendar feed, shared by the parse and download benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ical/ical_time.h"
#include "feed_text_parts.h"

// About 4.5 MB: 250 weekly series running through the window, each with two EXDATEs and two
// occurrences moved by a RECURRENCE-ID event, and 2,500 single events, in a zone the calendar
// defines itself.
// The feed with its series starting on day `first` (days from 1970-01-01) and its window opening
// on day `window_open`; the goals' own feed starts on Monday 2025-09-01 with the window opening
// on 2026-02-16.
inline std::string bench_goal_feed_from(std::int64_t first, std::int64_t window_open) {
  return [first, window_open] {
    std::string out;
    out.reserve(4'800'000);
    bench_add_calendar_head(out);
    static const char* kDays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    std::string filler;
    for (int k = 0; k < 20; ++k) filler += "Reading for this week: chapters, notes and the lab sheet. ";
    auto event = [&](const std::string& uid, const std::string& summary, std::int64_t day, int hour, int minute,
                     const std::vector<std::string>& extra) {
      bench_add_line(out, "BEGIN:VEVENT");
      bench_add_line(out, "UID:" + uid);
      bench_add_line(out, "DTSTAMP:20250101T000000Z");
      bench_add_line(out, "SUMMARY:" + summary);
      bench_add_line(out, "DESCRIPTION:" + filler + uid);
      bench_add_line(out, "DTSTART;TZID=Campus Time:" + bench_stamp(day, hour, minute));
      bench_add_line(out, "DTEND;TZID=Campus Time:" + bench_stamp(day, hour + 1, minute));
      for (const auto& l : extra) bench_add_line(out, l);
      bench_add_line(out, "LOCATION:Building " + std::to_string(day % 30));
      bench_add_line(out, "END:VEVENT");
    };
    for (int i = 0; i < 250; ++i) {
      const std::int64_t start = first + i % 7;
      const int wd = orvane::ical_weekday_of_days(start);
      const int hour = 8 + i % 10, minute = (i % 4) * 15;
      const std::string uid = "series-" + std::to_string(i) + "@bench.example";
      const std::int64_t ex1 = window_open + 7 * (1 + i % 5) + i % 7 - (window_open + i % 7 - start) % 7;
      const std::int64_t ex2 = ex1 + 21, mv1 = ex1 + 7, mv2 = ex1 + 35;
      event(uid, "Weekly session " + std::to_string(i) + " [COURSE " + std::to_string(i % 50) + "]", start, hour,
            minute,
            {std::string("RRULE:FREQ=WEEKLY;BYDAY=") + kDays[wd] + ";UNTIL=" + bench_stamp(window_open + 319, 0, 0) + "Z",
             "EXDATE;TZID=Campus Time:" + bench_stamp(ex1, hour, minute) + "," + bench_stamp(ex2, hour, minute)});
      for (std::int64_t moved : {mv1, mv2})
        event(uid, "Weekly session " + std::to_string(i) + " (moved)", moved + 1, hour, minute,
              {"RECURRENCE-ID;TZID=Campus Time:" + bench_stamp(moved, hour, minute)});
    }
    for (int i = 0; i < 2500; ++i)
      event("single-" + std::to_string(i) + "@bench.example", "Assignment " + std::to_string(i) + " due",
            window_open + i % 190, 9 + i % 9, (i % 4) * 15, {});
    bench_add_line(out, "END:VCALENDAR");
    return out;
  }();
}

inline const std::string& bench_goal_feed() {
  static const std::string text =
      bench_goal_feed_from(orvane::ical_days_from_civil(2025, 9, 1), orvane::ical_days_from_civil(2026, 2, 16));
  return text;
}
