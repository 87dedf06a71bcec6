#include "windows/task_adding.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "shell/guarded_connect.h"
#include "views/view_bases.h"
#include "windows/window_saves.h"

namespace task_adding {

store::NewTask new_task_of(const project_dialogs::TaskValues& values) {
  store::NewTask task;
  task.genre_id = values.genre_id.value_or("");
  task.title = values.title.value_or("");
  task.description = values.description.value_or("");
  if (values.minutes) task.minutes = *values.minutes;
  if (values.due_at) task.due_at = *values.due_at;
  return task;
}

bool create_task(const Host& host, const project_dialogs::TaskValues& values) {
  const bool as_project = values.is_project.value_or(false);
  const store::NewTask task = new_task_of(values);
  // Taken before the planner's loop: the store outlives every window.
  store::Store& store = host.store;
  const QPointer<QWidget> alive(host.window);
  bool kept = true;
  const std::exception_ptr failure = window_saves::attempt([&] {
    store.undo_group(as_project ? "Add project" : "Add task", [&] {
      const std::string id = [&] {
        SuppressRefresh hold(host.suppress_refresh);
        return store.add_task(task).id;
      }();
      host.highlight_id = id;
      host.refresh();
      if (as_project && !host.plan_project(id)) {
        kept = false;
        store.delete_task(id);
        if (!alive) return;
        host.highlight_id.reset();
        host.refresh();
      }
    });
  });
  if (!alive) return kept;
  if (failure) {
    window_saves::show_failure(*host.toast, host.highlight_id, host.refresh, QStringLiteral("Couldn't save the task"),
                               window_saves::message_of(failure));
    // The composer keeps what was typed: there is nothing to give back.
    views::TaskComposerBase::refuse_submission();
    return true;
  }
  // One shot per add, never restarted: the first to fire clears whatever mark is current. It
  // dies with the window whose mark it holds. The card's fade-in has played by then, so nothing
  // is drawn again: the next render just does not play it once more.
  QTimer::singleShot(HIGHLIGHT_MS, host.window, [&highlight = host.highlight_id] { highlight.reset(); });
  return kept;
}

}  // namespace task_adding
