/*
 * WorkDays works out its answers from the range and the two sets at the moment of asking and
 * caches nothing, so a change to the owner's sets shows at once. The toggles test what would still
 * be working before they touch a set; the preset is written first and its weekday rule dropped
 * again if the range comes out empty.
 */
#include "rules/work_days.h"

namespace work_days {

namespace {

date::sys_days sys(const Day& day) { return date::sys_days(day); }

}  // namespace

int weekday_of(const Day& day) {
  // date::weekday counts Sunday as 0; Monday first here.
  return static_cast<int>((date::weekday(sys(day)).c_encoding() + 6) % 7);
}

bool WorkDays::is_off(const Day& day) const {
  return (off_weekdays.count(weekday_of(day)) != 0) != (flipped.count(day) != 0);
}

std::int64_t WorkDays::total() const { return (sys(last) - sys(first)).count() + 1; }

std::int64_t WorkDays::on_count() const {
  std::int64_t n = 0;
  for (date::sys_days d = sys(first); d <= sys(last); d += date::days(1))
    if (!is_off(Day(d))) ++n;
  return n;
}

bool WorkDays::weekday_in_range(int weekday) const {
  const std::int64_t look = std::min<std::int64_t>(7, total());
  for (std::int64_t i = 0; i < look; ++i)
    if (weekday_of(Day(sys(first) + date::days(i))) == weekday) return true;
  return false;
}

bool WorkDays::toggle_weekday(int weekday) {
  if (off_weekdays.count(weekday)) {
    off_weekdays.erase(weekday);
  } else {
    // Dates of other weekdays keep their state whatever happens to this one, so the test can run
    // before anything changes.
    bool others_work = false;
    for (date::sys_days d = sys(first); d <= sys(last) && !others_work; d += date::days(1))
      others_work = weekday_of(Day(d)) != weekday && !is_off(Day(d));
    if (!others_work) return false;
    off_weekdays.insert(weekday);
  }
  for (date::sys_days d = sys(first); d <= sys(last); d += date::days(1))
    if (weekday_of(Day(d)) == weekday) flipped.erase(Day(d));
  return true;
}

bool WorkDays::toggle_day(const Day& day) {
  if (!is_off(day) && on_count() <= 1) return false;
  if (!flipped.erase(day)) flipped.insert(day);
  return true;
}

void WorkDays::set_preset(const std::set<int>& off) {
  off_weekdays.clear();
  off_weekdays.insert(off.begin(), off.end());
  flipped.clear();
  // For a range of just Saturday and Sunday, the preset {5, 6} leaves nothing on, so the rule is
  // emptied and both dates work.
  if (on_count() == 0) off_weekdays.clear();
}

}  // namespace work_days
