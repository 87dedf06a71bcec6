#include "windows/window_saves.h"

#include "rules/action_toasts.h"
#include "shell/guarded_connect.h"
#include "system/diagnostics.h"
#include "views/tasks/task_card.h"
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

}  // namespace window_saves
