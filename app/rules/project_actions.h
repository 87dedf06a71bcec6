// The task flows every window showing tasks offers alike: editing a task, planning a project
// (first plan or resplit), turning a project back into one task, and deleting a task. Each reads
// the task from the Store, asks through a modal dialog of project_dialogs::factory() and sends
// its Store command when the user accepts. The flows open no undo group of their own.
#pragma once

#include <string>

#include "seam/store.h"

class QWidget;

namespace project_actions {

// True when a plan was saved.
bool plan_project(QWidget* parent, store::Store& store, const std::string& task_id);
// True when the project was converted into an ordinary task.
bool make_regular(QWidget* parent, store::Store& store, const std::string& task_id);
// Saves an edit, then may go on to the planner or the convert question.
void edit_task(QWidget* parent, store::Store& store, const std::string& task_id);
// True when the task was deleted.
bool delete_task(QWidget* parent, store::Store& store, const std::string& task_id);

// "Turn “<title>” back into a regular task?" with the title trimmed and cut to 48 characters.
std::string _convert_message(const std::string& title);
// "Its N work session(s) will be removed."
std::string _convert_detail(std::size_t sessions);

}  // namespace project_actions
