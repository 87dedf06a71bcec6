/*
 * Runs changes to the library so that a failure becomes a value to report and the keyboard finds
 * its way back afterwards. attempt turns an exception into a pointer, message_of its text, and
 * show_failure puts that in the toast and redraws. The two change_from functions note the focus
 * before the change, because the change may destroy the focused card.
 */
#include "windows/window_saves.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "rules/action_toasts.h"
#include "shell/guarded_connect.h"
#include "system/diagnostics.h"
#include "views/tasks/task_card.h"
#include "widgets/check.h"
#include "widgets/key_focus.h"
#include "widgets/toast.h"

namespace window_saves {

std::exception_ptr attempt(const std::function<void()>& change) {
  try {
    change();
    return nullptr;
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    diagnostics::logger().exception("a change was not saved", failure);
    return failure;
  }
}

std::string message_of(const std::exception_ptr& failure) { return diagnostics::what_of(failure, {}); }

void show_failure(Toast& toast, std::optional<std::string>& highlight_id, const std::function<void()>& refresh,
                  const QString& what, const std::string& error_message) {
  toast.show_message(action_toasts::failed(what, error_message));
  highlight_id.reset();
  guarded::run(refresh);
}

void show_stored_ticks(QWidget& window, const std::string& task_id) {
  const QString id = QString::fromStdString(task_id);
  for (TaskCard* card : window.findChildren<TaskCard*>())
    if (card->task_id() == id) card->show_stored_tick();
}

namespace {

// The card of `id` that holds `widget`, or nullptr.
TaskCard* card_holding(QWidget* widget, const QString& id) {
  // The nearest card decides: inside another task's card the answer is nullptr, without looking
  // further up.
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* card = qobject_cast<TaskCard*>(w)) return card->task_id() == id ? card : nullptr;
  return nullptr;
}

}  // namespace

void change_from_card(QWidget& window, const std::string& task_id, const std::function<void()>& change) {
  const key_focus::Opener opener;
  const bool from_card = card_holding(opener.widget(), QString::fromStdString(task_id)) != nullptr;
  const QPointer<QWidget> alive(&window);
  // An exception from the change passes straight through, and the keyboard is then not given back.
  change();
  // The sheet's loop may have closed the window and taken it along.
  if (!from_card || !alive) return;
  opener.give_back_later(&window);
}

void change_from_focused_card(QWidget& window, const std::function<void()>& change) {
  QWidget* focus = QApplication::focusWidget();
  // isAncestorOf is false for the window itself and for widgets of other windows, so the walk ends
  // there.
  for (QWidget* w = focus; w && window.isAncestorOf(w); w = w->parentWidget())
    if (auto* card = qobject_cast<TaskCard*>(w)) {
      // The id is copied into a string that outlives the call, even if the change deletes the
      // card.
      change_from_card(window, card->task_id().toStdString(), change);
      return;
    }
  change();
}

}  // namespace window_saves
