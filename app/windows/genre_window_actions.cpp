// The list window's actions: adding with its mark, the shared task flows, moving a dropped task
// in, undo and redo with their toast. Edits, the delete question and the planner run nested
// event loops in which a store change may close and delete the window: nothing of it is touched
// after them.
#include "look/task_motion.h"
#include "rules/action_toasts.h"
#include "rules/project_actions.h"
#include "widgets/toast.h"
#include "windows/genre_window.h"
#include "windows/task_adding.h"
#include "windows/window_saves.h"

namespace genre_window {

void GenreWindow::add_task() { composer_->expand(); }

bool GenreWindow::_create_task(const project_dialogs::TaskValues& values) {
  return task_adding::create_task({this, store_, suppress_refresh_, highlight_id_, toast_, [this] { refresh(false); },
                                   [this](const std::string& id) { return plan_project(id); }},
                                  values);
}

bool GenreWindow::_save(const QString& what, const std::function<void()>& change) {
  const QPointer<GenreWindow> self(this);
  const std::exception_ptr failure = window_saves::attempt(change);
  if (!failure) return true;
  if (self) _show_save_failure(what, window_saves::message_of(failure));
  return false;
}

void GenreWindow::_show_save_failure(const QString& what, const std::string& error_message) {
  window_saves::show_failure(*toast_, highlight_id_, [this] { refresh(false); }, what, error_message);
}

void GenreWindow::edit_task(const std::string& task_id) {
  window_saves::change_from_card(*this, task_id, [&] {
    _save(QStringLiteral("Couldn't save the task"), [&] { project_actions::edit_task(this, store_, task_id); });
  });
}

void GenreWindow::delete_task(const std::string& task_id) {
  window_saves::change_from_card(*this, task_id, [&] { motion_->delete_task(task_id); });
}

bool GenreWindow::plan_project(const std::string& task_id) {
  bool planned = false;
  // The card turns into a project's, wherever the list now puts it.
  window_saves::change_from_card(*this, task_id, [&] {
    _save(QStringLiteral("Couldn't plan the project"),
          [&] { planned = project_actions::plan_project(this, store_, task_id); });
  });
  return planned;
}

void GenreWindow::make_regular(const std::string& task_id) {
  _save(QStringLiteral("Couldn't convert the project"), [&] { project_actions::make_regular(this, store_, task_id); });
}

void GenreWindow::move_task(const std::string& task_id, const std::string& genre_id) {
  // A drop can come from any program: act only on a task and a list this library has.
  const std::optional<models::Task> task = store_.task(task_id);
  if (!task || task->genre_id == genre_id || !store_.genre(genre_id)) return;
  store::TaskEdit edit;
  edit.genre_id = genre_id;
  _save(QStringLiteral("Couldn't move the task"),
        [&] { store_.undo_group("Move task", [&] { store_.update_task(task_id, edit); }); });
}

void GenreWindow::undo() {
  std::optional<std::string> label;
  if (_save(QStringLiteral("Couldn't undo"), [&] { label = store_.undo(); })) toast_->show_message(action_toasts::undid(label));
}

void GenreWindow::redo() {
  std::optional<std::string> label;
  if (_save(QStringLiteral("Couldn't redo"), [&] { label = store_.redo(); })) toast_->show_message(action_toasts::redid(label));
}

}  // namespace genre_window
