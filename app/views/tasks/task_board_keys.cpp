// The board's part of Tab's road: in each column the open composer's controls, then its cards,
// across the columns in the board's order; the board is never a stop of its own, so no list
// column is a stop either.
#include <QApplication>
#include <QFocusEvent>

#include <algorithm>

#include "shell/guarded_connect.h"
#include "views/tasks/task_board.h"
#include "views/tasks/task_list_view.h"
#include "widgets/key_focus.h"

namespace board {

namespace {

task_list::TaskListView* cards_of(GenreColumn& column) { return dynamic_cast<task_list::TaskListView*>(column.tasks()); }

}  // namespace

bool GenreColumn::focus_end(bool first) {
  task_list::TaskListView* cards = cards_of(*this);
  if (first) return composer()->focus_end(true) || (cards && cards->focus_end_card(true));
  return (cards && cards->focus_end_card(false)) || composer()->focus_end(false);
}

bool GenreColumn::focusNextPrevChild(bool next) {
  // Only the ends of the composer's and the cards' own roads come here.
  const QWidget* focus = QApplication::focusWidget();
  bool moved = false;
  guarded::run([&] {
    if (focus && next && composer()->isAncestorOf(focus)) {
      task_list::TaskListView* cards = cards_of(*this);
      moved = cards && cards->focus_end_card(true);
    } else if (focus && !next && tasks()->isAncestorOf(focus)) {
      moved = composer()->focus_end(false);
    }
  });
  return moved || views::GenreColumnBase::focusNextPrevChild(next);
}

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
    if (at && at->isVisibleTo(this) && at->focus_end(next)) {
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
  // Past the first or last stop the road goes on from the board's own place.
  return moved || key_focus::tab_on_from(this, next);
}

void TaskBoard::focusInEvent(QFocusEvent* event) {
  views::TaskBoardBase::focusInEvent(event);
  const bool tab = event->reason() == Qt::TabFocusReason, backtab = event->reason() == Qt::BacktabFocusReason;
  if (!tab && !backtab) return;
  bool moved = false;
  guarded::run([&] { moved = focus_card_beyond(nullptr, tab); });
  if (!moved) key_focus::tab_on_from(this, tab);
}

}  // namespace board
