// Between Qt's calendar types and the time rules: the pickers hold QDate and QTime, the rules
// read days and wall clocks. Today is always the injected clock's, so tests can fix the day.
#pragma once

#include <date/date.h>

#include <QDate>
#include <QTime>

#include "rules/timefmt.h"

namespace qt_dates {

QDate to_qdate(const date::year_month_day& day);
date::year_month_day to_ymd(const QDate& day);
// The local date of timefmt::now_local().
QDate today();
// That day at the hour and minute of `time` (seconds dropped) as a wall clock without offset,
// for the time rules' formatting.
timefmt::AwareDateTime wall_clock(const QDate& day, const QTime& time);

}  // namespace qt_dates
