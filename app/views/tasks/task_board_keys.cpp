// The board's part of Tab's road: from card to card across the columns in the board's order,
// and never a stop of its own, so no list column is a stop either.
#include <QApplication>
#include <QFocusEvent>

#include <algorithm>
#include <utility>

#include "shell/guarded_connect.h"
#include "views/tasks/task_board.h"
#include "views/tasks/task_list_view.h"

namespace board {

bool TaskBoard::focus_card_beyond(const GenreColumn* from, bool next) {
  // A column out of sight is built when the keyboard goes there.
  if (!waiting_.empty()) _build_waiting(std::nullopt);
  std::vector<std::string> ids = order_;
  if (!next) std::reverse(ids.begin(), ids.end());
  auto it = ids.begin();
  if (from) {
    it = std::find(ids.begin(), ids.end(), from->genre().id);
    if (it == ids.end()) return false;
    ++it;
  }
  for (; it != ids.end(); ++it) {
    GenreColumn* at = column(*it);
    auto* tasks = at && at->isVisibleTo(this) ? dynamic_cast<task_list::TaskListView*>(at->tasks()) : nullptr;
    if (tasks && tasks->focus_end_card(next)) {
      ensureWidgetVisible(QApplication::focusWidget());
      return true;
    }
  }
  return false;
}

bool TaskBoard::focusNextPrevChild(bool next) {
  const GenreColumn* from = nullptr;
  for (QWidget* w = QApplication::focusWidget(); w && w != this && !from; w = w->parentWidget())
    from = qobject_cast<GenreColumn*>(w);
  bool moved = false;
  if (from) guarded::run([&] { moved = focus_card_beyond(from, next); });
  if (moved) return true;
  const bool was = std::exchange(passing_, true);
  moved = views::TaskBoardBase::focusNextPrevChild(next);
  passing_ = was;
  return moved;
}

void TaskBoard::focusInEvent(QFocusEvent* event) {
  views::TaskBoardBase::focusInEvent(event);
  const bool tab = event->reason() == Qt::TabFocusReason, backtab = event->reason() == Qt::BacktabFocusReason;
  if (!tab && !backtab) return;
  bool moved = false;
  if (!passing_) guarded::run([&] { moved = focus_card_beyond(nullptr, tab); });
  if (!moved) views::TaskBoardBase::focusNextPrevChild(tab);
}

}  // namespace board
