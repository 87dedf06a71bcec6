// The "Time" box of the due-date pickers: a time of day typed loosely ("3pm", "15:30", "noon")
// or stepped by quarter hours with Up, Down and the wheel, always shown in the 12-hour form
// ("3:00 PM"). Text that does not read goes back to the last good time silently, Escape drops an
// unfinished edit, and the interface is QTimeEdit's. Also the quick due times the pickers offer.
#pragma once

#include <QLineEdit>
#include <QTime>

#include <array>

#include "rules/timefmt.h"

namespace time_of_day {

// The minutes of one Up, Down or wheel step.
inline constexpr int STEP_MINUTES = 15;

struct QuickTime {
  const char* label;
  int hour;
  int minute;
};
// The pickers' chips, in order; "Midnight" is the day's last minute, as typed "midnight" is.
inline constexpr std::array<QuickTime, 4> QUICK_TIMES = {{
    {"Morning", 9, 0},
    {"Noon", 12, 0},
    {"Evening", 18, 0},
    {"Midnight", timefmt::MIDNIGHT.first, timefmt::MIDNIGHT.second},
}};

// "12:00 AM", "9:05 AM", "6:00 PM": fixed English, never the locale's form; seconds left out.
QString format_time_of_day(const QTime& time);

}  // namespace time_of_day

class TimeOfDayEdit : public QLineEdit {
  Q_OBJECT
 public:
  // An absent or invalid time starts the box at 9:00; a valid one is kept to the millisecond.
  explicit TimeOfDayEdit(const QTime& time = QTime(), QWidget* parent = nullptr);

  // Commits an unfinished edit first, so reading may store typed text and emit timeChanged.
  QTime time();
  // Keeps hour and minute, drops any unfinished edit, and emits only when the time changed.
  // An invalid time is ignored: the last good time stays.
  void setTime(const QTime& time);
  // Snaps to the quarter hour in the direction of travel, then moves, wrapping round midnight.
  void step_by(int steps);

 signals:
  void timeChanged(const QTime& time);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Writes the last good time and clears the modified flag.
  void _show();
  void _commit();

  QTime time_;
};
