/*
 * Converts dates field by field between Qt and the date library, and turns picker values into wall
 * clocks for the time rules.
 */
#include "rules/qt_dates.h"

#include <chrono>

namespace qt_dates {

QDate to_qdate(const date::year_month_day& day) {
  return QDate(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
               static_cast<int>(static_cast<unsigned>(day.day())));
}

// An invalid QDate reports zeros for its fields, which gives a day whose ok() is false; nothing is
// checked here.
date::year_month_day to_ymd(const QDate& day) {
  return date::year_month_day{date::year(day.year()), date::month(static_cast<unsigned>(day.month())),
                              date::day(static_cast<unsigned>(day.day()))};
}

QDate today() { return to_qdate(date::year_month_day{date::floor<date::days>(timefmt::now_local().wall)}); }

timefmt::AwareDateTime wall_clock(const QDate& day, const QTime& time) {
  // Built in local_days, so no time zone shifts it: 14:30:45 becomes 14:30 on that day.
  const auto wall = date::local_days(to_ymd(day)) + std::chrono::hours(time.hour()) +
                    std::chrono::minutes(time.minute());
  return timefmt::AwareDateTime{std::chrono::time_point_cast<timefmt::Micros>(wall), 0, std::nullopt};
}

}  // namespace qt_dates
