// The card that opens under a clicked month chip: the task's title, when it is due and how long
// it takes, its notes, and buttons to mark it done or not done and to edit it. A popup window of
// its own that deletes itself when it closes. It copies the task id, its done state and the
// page's relay when built, so a button still asks the right thing after a refresh deleted the
// chip: through the chip while it lives, else through the relay, else nowhere.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

#include "views/calendar/calendar_chip.h"

class QLabel;
class QPushButton;

namespace calendar_view {

// "Thu, Mar 5 · 9:30 AM · 45m", "Thu, Mar 5 · All day · 1h 15m · Project work, day 2 of 5",
// "No date · 1h". A due that does not start with an ISO date counts as none.
QString peek_when(const CalendarItem& item);
// Where a peek of `size` opens under a chip at `chip` (global): 6 px under its left corner;
// inside `area`, kept left of its right edge by 8 px and opened above the chip when it would
// pass the bottom. Without an area, just under the chip.
QPoint peek_position(const QRect& chip, const QSize& size, const std::optional<QRect>& area);

}  // namespace calendar_view

class TaskPeek : public QFrame {
  Q_OBJECT
 public:
  static constexpr int WIDTH = 280;
  static constexpr int NOTES_MAX_HEIGHT = 160;

  TaskPeek(TaskChip* chip, const QString& notes, QWidget* parent = nullptr);

  QLabel* notes() const { return notes_; }
  QLabel* title_label() const { return title_; }
  QLabel* when_label() const { return when_; }
  QPushButton* done_button() const { return done_button_; }
  QPushButton* edit_button() const { return edit_button_; }

  // Sizes the peek, places it under (or above) `chip` inside its screen's free area, and shows it.
  void show_under(QWidget* chip);

 private:
  void _style();

  QPointer<TaskChip> chip_;
  QPointer<CardRelay> relay_;
  QString task_id_;
  bool done_ = false;
  QLabel* title_ = nullptr;
  QLabel* when_ = nullptr;
  QLabel* notes_ = nullptr;
  QPushButton* done_button_ = nullptr;
  QPushButton* edit_button_ = nullptr;
};
