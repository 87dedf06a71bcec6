// What a task card does with the pointer: a press and a move start a drag of the task, a plain
// click opens or closes the full notes, a double-click (or Return on the card's tick) asks for
// the editor, and the context menu offers the task's actions. The menu, the drag and the push
// sheet run nested event loops in which a refresh may delete the card: what is decided
// afterwards uses only the copies taken before, and nothing of a card gone meanwhile is touched.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "rules/timefmt.h"
#include "system/diagnostics.h"
#include "system/prefs.h"
#include "views/tasks/card_drag.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_card_asking.h"
#include "views/tasks/task_card_menu.h"
#include "views/tasks/trash_button.h"
#include "widgets/check.h"

TaskCard::MenuRunner TaskCard::set_menu_runner(MenuRunner runner) {
  return card_drag::set_menu_runner(std::move(runner));
}

TaskCard::DragRunner TaskCard::set_drag_runner(DragRunner runner) {
  return card_drag::set_drag_runner(std::move(runner));
}

bool TaskCard::on_button(const QPoint& pos) const {
  for (QWidget* w = childAt(pos); w != nullptr && w != this; w = w->parentWidget())
    if (qobject_cast<QAbstractButton*>(w)) return true;
  return false;
}

void TaskCard::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    press_pos_ = event->position().toPoint();
    dragging_ = false;
  }
  QFrame::mousePressEvent(event);
}

void TaskCard::mouseMoveEvent(QMouseEvent* event) {
  if (!press_pos_ || dragging_) {
    QFrame::mouseMoveEvent(event);
    return;
  }
  if ((event->position().toPoint() - *press_pos_).manhattanLength() < QApplication::startDragDistance()) {
    QFrame::mouseMoveEvent(event);
    return;
  }
  if (on_button(*press_pos_)) return;
  // The card may be gone once this returns.
  _start_drag();
}

void TaskCard::_start_drag() {
  dragging_ = true;
  QDrag* drag = card_drag::make_drag(this, task_);
  card_drag::run_drag(*drag, Qt::MoveAction);
}

void TaskCard::mouseReleaseEvent(QMouseEvent* event) {
  const bool was_dragging = dragging_;
  press_pos_.reset();
  dragging_ = false;
  if (was_dragging || event->button() != Qt::LeftButton || on_button(event->position().toPoint())) {
    QFrame::mouseReleaseEvent(event);
    return;
  }
  toggle_details();
  const QPointer<TaskCard> self(this);
  emit clicked(id_);
  if (self) QFrame::mouseReleaseEvent(event);
}

void TaskCard::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPointer<TaskCard> self(this);
  emit edit_requested(id_);
  if (self) QFrame::mouseDoubleClickEvent(event);
}

std::vector<QWidget*> TaskCard::key_stops() const {
  std::vector<QWidget*> stops{check_};
  if (delete_button_ && !delete_button_->isHidden() && delete_button_->isEnabled()) stops.push_back(delete_button_);
  return stops;
}

void TaskCard::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
    event->accept();
    // Through the trash where the card shows one (it may be disabled: then nothing); a card
    // without one (the board's) asks as its menu's Delete does.
    if (!delete_button_) emit delete_requested(id_);
    else if (delete_button_->isEnabled()) delete_button_->click();
    return;
  }
  // Shift+F10 is the menu key's other form: the menu opens where the Menu key opens it.
  if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
    event->accept();
    QWidget* at = QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget()
                                                                                            : this;
    // From the event loop: the menu runs a loop of its own, in which the card may go.
    QTimer::singleShot(0, at, [at, modifiers = event->modifiers()] {
      const QPoint pos = at->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
      QContextMenuEvent menu(QContextMenuEvent::Keyboard, pos, at->mapToGlobal(pos), modifiers);
      QApplication::sendEvent(at, &menu);
    });
    return;
  }
  const bool opens = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                     (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  // The card's other buttons leave their keys to the card too: only the tick stands for it.
  if (!opens || (QApplication::focusWidget() != check_ && QApplication::focusWidget() != this)) {
    QFrame::keyPressEvent(event);
    return;
  }
  event->accept();
  emit edit_requested(id_);
}

void TaskCard::contextMenuEvent(QContextMenuEvent* event) {
  using task_card_menu::Entry;
  const Asking a = asking();
  std::optional<Entry> chosen;
  try {
    const bool overdue = task_.due_at && timefmt::is_overdue(task_.due_at, std::nullopt, task_.completed);
    // Read at each opening: the pill keeps the length read when the card was built.
    const int days = overdue ? prefs::current_push_days() : prefs::PUSH_DEFAULT;
    const task_card_menu::CardMenu built = task_card_menu::build(this, task_, overdue, days);
    const QPointer<QMenu> menu(built.menu);
    // Matched when chosen: a refresh in the menu's loop may delete the card and its menu before
    // exec returns, and the choice must survive that.
    const QMetaObject::Connection matching = connect(menu, &QMenu::triggered, menu, [&chosen, &built](QAction* action) {
      if (!chosen) chosen = built.entry_of(action);
    });
    menu_open_ = true;
    update();
    {
      // Cleared however the loop ends, a failure included.
      struct RingOff {
        QPointer<TaskCard> card;
        ~RingOff() {
          if (!card) return;
          card->menu_open_ = false;
          card->update();
        }
      } ring_off{a.card};
      QAction* picked = card_drag::run_menu(*menu, event->globalPos());
      if (!chosen && picked && menu) chosen = built.entry_of(picked);
    }
    if (menu) {
      disconnect(matching);
      menu->deleteLater();
    }
  } catch (...) {
    diagnostics::logger().exception("uncaught exception");
    return;
  }
  if (!chosen) return;
  try {
    switch (*chosen) {
      case Entry::Edit: deliver(a, Request::Edit, a.id); break;
      case Entry::PlanProject:
        deliver(a, Request::PlanProject, QString::fromStdString(task_card_menu::plan_target(a.task)));
        break;
      case Entry::Unproject: deliver(a, Request::Unproject, a.id); break;
      case Entry::Push: ask_push(a); break;
      case Entry::Delete: deliver(a, Request::Delete, a.id); break;
    }
  } catch (...) {
    diagnostics::logger().exception("uncaught exception");
  }
}
