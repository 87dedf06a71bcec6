// What a chip does with the pointer: hover repaints, a left press and release is a click, a
// press and a move of the drag distance drags the task, a double-click asks for the editor, and
// the context menu offers edit, done or not done, and delete. The menu and the drag run nested
// event loops in which a refresh may delete the chip: what is decided afterwards uses only the
// copies taken before, and nothing of a chip gone meanwhile is touched.
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMouseEvent>

#include <optional>

#include "look/theme.h"
#include "system/diagnostics.h"
#include "views/calendar/calendar_chip.h"
#include "views/tasks/card_drag.h"

using Entry = TaskChip::Request;

bool TaskChip::send(const QPointer<TaskChip>& chip, const QPointer<CardRelay>& relay, Request request,
                    const QString& task_id, bool done) {
  if (chip) {
    switch (request) {
      case Request::Edit: emit chip->edit_requested(task_id); break;
      case Request::Toggle: emit chip->toggled(task_id, done); break;
      case Request::Delete: emit chip->delete_requested(task_id); break;
    }
    return true;
  }
  if (!relay) return false;
  switch (request) {
    case Request::Edit: emit relay->edit_requested(task_id); break;
    case Request::Toggle: emit relay->toggled(task_id, done); break;
    case Request::Delete: emit relay->delete_requested(task_id); break;
  }
  return true;
}

bool TaskChip::_on_button(const QPoint& pos) const {
  for (QWidget* w = childAt(pos); w != nullptr && w != this; w = w->parentWidget())
    if (qobject_cast<QAbstractButton*>(w)) return true;
  return false;
}

void TaskChip::enterEvent(QEnterEvent* event) {
  update();
  QFrame::enterEvent(event);
}

void TaskChip::leaveEvent(QEvent* event) {
  update();
  QFrame::leaveEvent(event);
}

void TaskChip::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && !_on_button(at)) {
    press_ = at;
    clicking_ = true;
  }
  // Taken whatever the button: a press on a chip never reaches the day under it.
  event->accept();
}

void TaskChip::mouseMoveEvent(QMouseEvent* event) {
  if (press_ &&
      (event->position().toPoint() - *press_).manhattanLength() >= QApplication::startDragDistance()) {
    press_.reset();
    // The chip may be gone once this returns.
    start_drag();
    return;
  }
  QFrame::mouseMoveEvent(event);
}

void TaskChip::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = press_.has_value() && clicking_;
  press_.reset();
  clicking_ = false;
  const QPointer<TaskChip> self(this);
  if (click && event->button() == Qt::LeftButton) emit clicked(id_);
  if (self) QFrame::mouseReleaseEvent(event);
}

void TaskChip::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  emit edit_requested(id_);
}

void TaskChip::start_drag() {
  const QPixmap image = grab();
  QDrag* drag = card_drag::make_drag(this, card_drag::drag_data(id_, QString::fromStdString(item_.title)), image,
                                     hot_spot(image.size()));
  card_drag::run_drag(*drag, Qt::MoveAction);
}

void TaskChip::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // Copied before the loop: a refresh inside it may delete the chip.
  const QPointer<TaskChip> self(this);
  const QPointer<CardRelay> relay = relay_;
  const QString id = id_;
  const bool done = item_.completed;
  std::optional<Entry> chosen;

  // Clears the ring however the menu ends, a failure included, once the choice is delivered.
  struct RingOff {
    QPointer<TaskChip> chip;
    ~RingOff() {
      if (!chip) return;
      chip->menu_open_ = false;
      chip->update();
    }
  } ring_off{self};
  try {
    auto* menu = new QMenu(this);
    theme::dress_menu(menu);
    QAction* edit = menu->addAction(QStringLiteral("Edit\u2026"));
    QAction* toggle = menu->addAction(done ? QStringLiteral("Mark not done") : QStringLiteral("Mark done"));
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    const QPointer<QMenu> held(menu);
    // Matched when chosen: the menu dies with a chip deleted inside its loop.
    auto match = [&chosen, edit, toggle, remove](QAction* action) {
      if (chosen) return;
      if (action == edit) chosen = Entry::Edit;
      else if (action == toggle) chosen = Entry::Toggle;
      else if (action == remove) chosen = Entry::Delete;
    };
    connect(menu, &QMenu::triggered, menu, match);
    menu_open_ = true;
    update();
    QAction* picked = card_drag::run_menu(*menu, event->globalPos());
    if (held) {
      if (picked) match(picked);
      held->deleteLater();
    }
  } catch (...) {
    diagnostics::logger().exception("uncaught exception");
    return;
  }
  if (!chosen) return;
  try {
    send(self, relay, *chosen, id, !done);
  } catch (...) {
    diagnostics::logger().exception("uncaught exception");
  }
}
