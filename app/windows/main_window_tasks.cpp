// The task actions: creating (one undo step with one render), editing, planning, converting,
// ticking, pushing, moving to another list and deleting with its toast. A change the library
// does not take is said in the toast, never passed over.
#include <QPointer>
#include <QScopeGuard>

#include "rules/action_toasts.h"
#include "rules/project_actions.h"
#include "rules/project_dialogs.h"
#include "rules/projects.h"
#include "rules/undo_keys.h"
#include "views/projects/new_project_button.h"
#include "views/projects/project_card.h"
#include "widgets/gear_button.h"
#include "widgets/key_focus.h"
#include "widgets/toast.h"
#include "windows/genre_window.h"
#include "windows/main_window.h"
#include "windows/task_adding.h"
#include "windows/window_saves.h"

namespace main_window {

namespace {

QString toggle_failure(bool checked) {
  return checked ? QStringLiteral("Couldn't complete the task") : QStringLiteral("Couldn't reopen the task");
}

}  // namespace

void MainWindow::add_task() {
  if (insights_active_ || projects_active_ || imports_active_) {
    insights_active_ = projects_active_ = imports_active_ = false;
    refresh(false);
  }
  if (!composer_->isHidden()) {
    composer_->expand();
    return;
  }
  const auto columns = board_->columns();
  for (const auto& id : board_->order()) {
    const auto found = columns.find(id);
    if (found == columns.end() || !found->second) continue;
    found->second->composer()->expand();
    return;
  }
}

bool MainWindow::_save(const QString& what, const std::function<void()>& change) {
  const std::exception_ptr failure = window_saves::attempt(change);
  if (!failure) return true;
  _show_save_failure(what, window_saves::message_of(failure));
  return false;
}

bool MainWindow::_save_setting(const std::string& key, const std::optional<std::string>& value) {
  if (!_save(QStringLiteral("Couldn't save the setting"), [&] { store_.set_meta(key, value); })) return false;
  // Writing a meta value fires no signal: the list windows hear of it as of another device's.
  if (genre_windows_)
    for (genre_window::GenreWindowBase* window : genre_windows_()) window->take_preferences({QString::fromStdString(key)});
  return true;
}

void MainWindow::_show_save_failure(const QString& what, const std::string& error_message) {
  window_saves::show_failure(*toast_, highlight_id_, [this] { refresh(false); }, what, error_message);
}

bool MainWindow::_create_task(const project_dialogs::TaskValues& values) {
  return task_adding::create_task({this, store_, suppress_refresh_, highlight_id_, toast_, [this] { refresh_changes(); },
                                   [this](const std::string& id) { return plan_project(id); }},
                                  values);
}


void MainWindow::edit_task(const std::string& task_id) {
  window_saves::change_from_card(*this, task_id, [&] {
    _save(QStringLiteral("Couldn't save the task"), [&] { project_actions::edit_task(this, store_, task_id); });
  });
}

bool MainWindow::plan_project(const std::string& task_id) {
  bool planned = false;
  // The card turns into a project's, wherever the list now puts it.
  window_saves::change_from_card(*this, task_id, [&] {
    _save(QStringLiteral("Couldn't plan the project"),
          [&] { planned = project_actions::plan_project(this, store_, task_id); });
  });
  return planned;
}

void MainWindow::new_project() {
  const std::vector<models::Genre> genres = store_.genres();
  if (genres.empty()) return;
  const key_focus::Opener opener;
  std::string made;
  // The keyboard back where it was, or on the new project's card once the page shows it; where
  // none was made (a plan cancelled), on New project, which the page has built anew.
  const auto give_back = qScopeGuard([&] {
    opener.give_back_later(this, [window = QPointer<MainWindow>(this), made]() -> QWidget* {
      if (!window) return nullptr;
      for (auto* card : window->findChildren<project_card::ProjectCard*>())
        if (!made.empty() && card->project_id() == QString::fromStdString(made) && card->isVisible())
          return card->head()->gear();
      for (auto* button : window->findChildren<NewProjectButton*>())
        if (button->isVisible()) return button;
      return nullptr;
    });
  });
  auto dialog = project_dialogs::factory().new_project_dialog(this, genres, selected_genre_id_);
  if (!dialog || !dialog->exec()) return;
  const project_dialogs::NewProjectValues chosen = dialog->values();
  dialog.reset();
  store::NewTask task;
  task.genre_id = chosen.genre_id;
  task.title = chosen.title;
  task.minutes = chosen.minutes;
  task.is_project = true;
  _save(QStringLiteral("Couldn't add the project"), [&] {
    store_.undo_group("Add project", [&] {
      const std::string id = [&] {
        task_adding::SuppressRefresh hold(suppress_refresh_);
        return store_.add_task(task).id;
      }();
      if (project_actions::plan_project(this, store_, id)) made = id;
      else store_.delete_task(id);
    });
  });
  _after_sheet();
}

void MainWindow::make_regular(const std::string& task_id) {
  _save(QStringLiteral("Couldn't convert the project"), [&] { project_actions::make_regular(this, store_, task_id); });
}

void MainWindow::delete_task(const std::string& task_id) {
  const std::optional<models::Task> task = store_.task(task_id);
  if (!task) return;
  // The project is read before the deletion: it names a work session in the toast.
  std::optional<models::Task> parent;
  if (task->parent_id) parent = store_.task(*task->parent_id);
  bool deleted = false;
  window_saves::change_from_card(*this, task_id, [&] {
    _save(QStringLiteral("Couldn't delete the task"), [&] { deleted = motion_->delete_task(task_id); });
  });
  if (!deleted) return;
  std::string title;
  if (task->parent_id) {
    projects::TasksById by_id;
    if (parent) by_id.emplace(parent->id, *parent);
    title = projects::shown_title(*task, parent ? &by_id : nullptr);
  } else {
    title = projects::shown_title(*task);
  }
  toast_->show_message(
      action_toasts::deleted(QString::fromStdString(title), QString::fromStdString(undo_keys::undo_keys())));
}

void MainWindow::_toggle_task(const std::string& task_id, bool checked) {
  if (!_save(toggle_failure(checked), [&] { motion_->toggle(task_id, checked); }))
    window_saves::show_stored_ticks(*this, task_id);
}

void MainWindow::_on_tick_failed(const std::string& task_id, const std::string& error_message) {
  _show_save_failure(toggle_failure(true), error_message);
  window_saves::show_stored_ticks(*this, task_id);
}

void MainWindow::reschedule_task(const std::string& task_id) {
  _save(QStringLiteral("Couldn't reschedule the task"), [&] { store_.reschedule_one_week(task_id); });
}

void MainWindow::move_task(const std::string& task_id, const std::string& genre_id) {
  // A drop can come from any program: act only on a task and a list this library has.
  const std::optional<models::Task> task = store_.task(task_id);
  if (!task || task->genre_id == genre_id) return;
  if (!store_.genre(genre_id)) return;
  store::TaskEdit edit;
  edit.genre_id = genre_id;
  _save(QStringLiteral("Couldn't move the task"),
        [&] { store_.undo_group("Move task", [&] { store_.update_task(task_id, edit); }); });
}

}  // namespace main_window
