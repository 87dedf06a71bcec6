/*
 * Runs the modal flows that edit, plan, convert and delete tasks. Each flow copies the task out of
 * the store, opens a dialog from the installed factory, and sends its command only if the dialog
 * was accepted and the store still exists. Editing can chain into planning or converting, and
 * those flows read the task again by id. A dialog factory must be installed before any of them
 * reaches a dialog.
 */
#include "rules/project_actions.h"

#include <QPointer>
#include <QString>

#include <algorithm>

#include "rules/code_points.h"
#include "rules/project_dialogs.h"
#include "rules/projects.h"
#include "system/widget_guard.h"

namespace project_actions {

namespace {

// A modal dialog runs a nested event loop: a refresh may free the window, and a sync or an undo
// may change the task. Everything decided afterwards comes from the record read before, and the
// window and the store are re-checked through these guards.
struct Guards {
  Guards(QWidget* parent, store::Store& store) : parent(parent), store(&store) {}
  widget_guard::WidgetGuard parent;
  QPointer<store::Store> store;
};

// A project without work sessions counts as unplanned, so its first plan is still to come.
bool is_planned(store::Store& store, const models::Task& task) {
  return task.is_project && !store.work_sessions(task.id).empty();
}

store::TaskEdit edit_of(const project_dialogs::TaskValues& v) {
  store::TaskEdit edit;
  edit.title = v.title;
  edit.description = v.description;
  edit.minutes = v.minutes;
  edit.genre_id = v.genre_id;
  // The outer optional says whether the sheet offered a due date, the inner one whether it holds a
  // value: absent leaves the edit's field unset, present but empty clears it.
  if (v.due_at) edit.due_at = *v.due_at ? store::DueEdit::set(**v.due_at) : store::DueEdit::clear();
  return edit;
}

}  // namespace

std::string _convert_message(const std::string& title) {
  // Trimming comes before the cut, so leading spaces use up none of the 48 characters.
  return "Turn \u201C" + code_points::first(code_points::trimmed(QString::fromStdString(title)), 48).toStdString() +
         "\u201D back into a regular task?";
}

std::string _convert_detail(std::size_t sessions) {
  return "Its " + std::to_string(sessions) + " work session" + (sessions == 1 ? "" : "s") + " will be removed.";
}

bool plan_project(QWidget* parent, store::Store& store, const std::string& task_id) {
  const auto task = store.task(task_id);
  if (!task || task->is_work_session()) return false;
  const std::int64_t finished = is_planned(store, *task) ? store.completed_session_minutes(task_id) : 0;
  // Only unfinished effort is planned: 300 minutes with 120 finished leaves 180. The floor of 1
  // covers finished work that reaches or exceeds the total.
  const std::int64_t remaining = std::max<std::int64_t>(1, task->minutes - finished);
  Guards guards(parent, store);
  auto dialog = project_dialogs::factory().plan_dialog(parent, task->title, remaining, task->due_at, finished);
  // The QPointer turns null if the store was destroyed while the dialog ran.
  if (!dialog->exec() || !guards.store) return false;
  guards.store->split_project(task_id, dialog->due_at(), dialog->sessions());
  return true;
}

bool make_regular(QWidget* parent, store::Store& store, const std::string& task_id) {
  const auto task = store.task(task_id);
  if (!task || !task->is_project) return false;
  const std::size_t sessions = store.work_sessions(task_id).size();
  // Without sessions the conversion removes none, so it goes ahead without a question.
  if (sessions == 0) {
    store.unmake_project(task_id);
    return true;
  }
  Guards guards(parent, store);
  project_dialogs::ConfirmSpec spec{
      "Convert to task", _convert_message(task->title), _convert_detail(sessions), "Convert", "Keep project", false};
  if (!project_dialogs::factory().confirm(parent, spec) || !guards.store) return false;
  guards.store->unmake_project(task_id);
  return true;
}

void edit_task(QWidget* parent, store::Store& store, const std::string& task_id) {
  const auto task = store.task(task_id);
  if (!task) return;
  const bool planned = is_planned(store, *task);
  Guards guards(parent, store);
  auto dialog = project_dialogs::factory().task_dialog(parent, store.genres(), task, std::nullopt, planned);
  if (!dialog->exec() || !guards.store) return;
  project_dialogs::TaskValues values = dialog->values();
  // A sheet that gives no project answer counts as not wanting one.
  const bool wants_project = values.is_project.value_or(false);
  // A task becomes a project only through a saved plan, and stops through the conversion.
  values.is_project.reset();
  guards.store->update_task(task_id, edit_of(values));

  // Decided on the record read before the sheet opened.
  if (task->is_work_session() || !guards.store) return;
  // A project with no sessions lands here too when its switch stays on. The edit has already been
  // sent, so cancelling the planner or the convert question does not take it back.
  if (wants_project && !planned) {
    plan_project(guards.parent.get(), *guards.store, task_id);
  } else if (!wants_project && task->is_project) {
    make_regular(guards.parent.get(), *guards.store, task_id);
  }
}

bool delete_task(QWidget* parent, store::Store& store, const std::string& task_id) {
  const auto task = store.task(task_id);
  if (!task) return false;
  const std::int64_t sessions = task->is_project ? static_cast<std::int64_t>(store.work_sessions(task_id).size()) : 0;
  projects::TasksById by_id;
  // Only the parent project is needed to name a session. If it is gone the map stays empty, and
  // shown_title gets a null pointer instead.
  if (task->is_work_session())
    if (auto project = store.task(*task->parent_id)) by_id.emplace(project->id, *project);
  const std::string name = projects::shown_title(*task, by_id.empty() ? nullptr : &by_id);
  Guards guards(parent, store);
  if (!project_dialogs::factory().confirm_delete_task(parent, name, sessions) || !guards.store) return false;
  guards.store->delete_task(task_id);
  return true;
}

}  // namespace project_actions
