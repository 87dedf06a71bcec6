// Which days of a range work may land on: a date is off when its weekday is skipped by rule
// XOR the date is an exception in `flipped`. The days field, its weekday bar and its day picker
// change one pair of sets, owned by the field, through these rules, and every change leaves at
// least one working day in the range.
#pragma once

#include <cstdint>
#include <set>

#include "rules/projects.h"

namespace work_days {

using projects::Day;
using projects::DaySet;

// Monday 0 … Sunday 6.
int weekday_of(const Day& day);

// A range and the owner's two sets, changed in place.
struct WorkDays {
  Day first;
  Day last;  // never before first
  std::set<int>& off_weekdays;
  DaySet& flipped;

  bool is_off(const Day& day) const;
  // Dates of the range, first and last included.
  std::int64_t total() const;
  // Dates of the range that are not off.
  std::int64_t on_count() const;
  // Whether the weekday occurs in the range (it looks at seven dates at most).
  bool weekday_in_range(int weekday) const;
  // Skips every date of the weekday in the range, or brings them all back; the range's
  // exceptions of that weekday go. Refused (false, nothing changed) when skipping it would
  // leave no working day.
  bool toggle_weekday(int weekday);
  // Skips the date or brings it back; refused when it is the last working day.
  bool toggle_day(const Day& day);
  // The weekday rule replaced, every exception dropped; when that leaves no working day,
  // every day works.
  void set_preset(const std::set<int>& off);
};

}  // namespace work_days
