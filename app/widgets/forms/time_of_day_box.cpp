/*
 * A text box that holds a time of day to the minute and shows it in 12-hour form. Typed text stays
 * pending under the modified flag until _commit parses it, on editingFinished, before a step or
 * when time() is called. Accepted times go through setTime, which shows them and emits on a
 * change, so even reading time() can emit.
 */
#include "widgets/forms/time_of_day_box.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <cstdint>

#include "rules/floor_division.h"

namespace time_of_day {

QString format_time_of_day(const QTime& time) {
  // Hours 0 and 12 both read as 12: 0:05 gives "12:05 AM", 12:05 gives "12:05 PM" and 13:05 gives
  // "1:05 PM".
  const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
  return QString::number(hour) + QLatin1Char(':') + QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0')) +
         (time.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

}  // namespace time_of_day

namespace {

constexpr int MAX_TYPED = 16;
constexpr std::int64_t DAY_MINUTES = 24 * 60;

}  // namespace

TimeOfDayEdit::TimeOfDayEdit(const QTime& time, QWidget* parent)
    : QLineEdit(parent), time_(time.isValid() ? time : QTime(9, 0)) {
  setObjectName(QStringLiteral("TimeOfDay"));
  setMaxLength(MAX_TYPED);
  setAccessibleName(QStringLiteral("Time"));
  setPlaceholderText(QStringLiteral("3pm, 15:30, noon"));
  connect(this, &QLineEdit::editingFinished, this, &TimeOfDayEdit::_commit);
  // The box filters its own events, so the arrows, Escape and the wheel are seen before QLineEdit
  // handles them.
  installEventFilter(this);
  _show();
}

QTime TimeOfDayEdit::time() {
  _commit();
  return time_;
}

void TimeOfDayEdit::setTime(const QTime& time) {
  if (!time.isValid()) return;
  // Seconds are dropped before the comparison, so they alone do not count as a change.
  const QTime minute_only(time.hour(), time.minute());
  const bool changed = minute_only != time_;
  time_ = minute_only;
  _show();
  if (changed) emit timeChanged(minute_only);
}

void TimeOfDayEdit::step_by(int steps) {
  using floor_division::floor_div;
  const std::int64_t step = time_of_day::STEP_MINUTES;
  // If the step were 15, 9:10 (550) would go up to (36 + 1) * 15 = 555, 9:15, and down to (36 + 1
  // - 1) * 15 = 540, 9:00. A time on the grid moves a full step either way.
  std::int64_t t = time_.hour() * 60 + time_.minute();
  // Up snaps down to the grid before moving, down snaps up (ceil as floor((t - 1) / step) + 1).
  t = steps > 0 ? (floor_div(t, step) + steps) * step : (floor_div(t - 1, step) + 1 + steps) * step;
  // Steps wrap round midnight. Down from 0:00 by 15 gives -15, and the floored remainder turns it
  // into 1425, 23:45.
  t = floor_division::floor_mod(t, DAY_MINUTES);
  setTime(QTime(static_cast<int>(t / 60), static_cast<int>(t % 60)));
}

void TimeOfDayEdit::_show() {
  setText(time_of_day::format_time_of_day(time_));
  setModified(false);
}

void TimeOfDayEdit::_commit() {
  if (isModified()) {
    if (const auto read = timefmt::parse_time_of_day(text())) setTime(QTime(read->first, read->second));
  }
  // Shown again in every case, so text that did not parse gives way to the kept time.
  _show();
}

bool TimeOfDayEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != this) return QLineEdit::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
        _commit();
        step_by(static_cast<QKeyEvent*>(event)->key() == Qt::Key_Up ? 1 : -1);
        return true;
      case Qt::Key_Escape:
        // With nothing to drop, Escape goes on to the popup around the box.
        if (!isModified()) break;
        // Rewrites the box from time_ and clears the modified flag, so a second Escape passes on.
        _show();
        return true;
      default: break;
    }
  } else if (event->type() == QEvent::Wheel) {
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    // An event without vertical movement is still swallowed below, but commits nothing.
    if (delta != 0) {
      _commit();
      step_by(delta > 0 ? 1 : -1);
    }
    event->accept();
    return true;  // never scrolls what lies behind the box
  }
  return QLineEdit::eventFilter(watched, event);
}
