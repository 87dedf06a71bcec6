// The dialogs the task and project actions open, behind a factory so the actions can run
// against stand-ins. Every dialog is modal: exec() runs a nested event loop, during which
// store signals keep refreshing the windows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/timefmt.h"
#include "seam/models.h"
#include "seam/store_core.h"

class QWidget;

namespace project_dialogs {

// What the task sheet hands back. Entries the sheet leaves out are nothing: "title" for a work
// session, "minutes" and "due_at" for a planned project. A given "due_at" of nothing clears it.
struct TaskValues {
  std::optional<std::string> title{};
  std::optional<std::string> description{};
  std::optional<std::int64_t> minutes{};
  std::optional<std::string> genre_id{};
  std::optional<std::optional<timefmt::AwareDateTime>> due_at{};
  std::optional<bool> is_project{};
};

// The task sheet: adds a task without `task`, edits it with one.
class TaskDialog {
 public:
  virtual ~TaskDialog() = default;
  virtual bool exec() = 0;
  virtual TaskValues values() = 0;
};

// The project planner.
class ProjectPlanDialog {
 public:
  virtual ~ProjectPlanDialog() = default;
  virtual bool exec() = 0;
  virtual timefmt::AwareDateTime due_at() = 0;
  virtual std::vector<store_core::SessionPlan> sessions() = 0;
};

// A confirmation sheet's texts.
struct ConfirmSpec {
  std::string title;
  std::string message;
  std::string detail{};
  std::string confirm_label = "Delete";
  std::string cancel_label = "Cancel";
  bool destructive = true;
};

class DialogFactory {
 public:
  virtual ~DialogFactory() = default;
  virtual std::unique_ptr<TaskDialog> task_dialog(QWidget* parent, const std::vector<models::Genre>& genres,
                                                  const std::optional<models::Task>& task,
                                                  const std::optional<std::string>& default_genre_id, bool planned) = 0;
  virtual std::unique_ptr<ProjectPlanDialog> plan_dialog(QWidget* parent, const std::string& title,
                                                         std::int64_t total_minutes,
                                                         const std::optional<timefmt::AwareDateTime>& due_at,
                                                         std::int64_t completed_minutes) = 0;
  // True only when the user confirms.
  virtual bool confirm(QWidget* parent, const ConfirmSpec& spec) = 0;
  // The "Delete task" question for a task shown as `title` with `sessions` work sessions.
  virtual bool confirm_delete_task(QWidget* parent, const std::string& title, std::int64_t sessions) = 0;
};

// The factory in use; the widgets install theirs at start-up, tests a stand-in. Answers the one
// in place before. Not owned.
DialogFactory* set_factory(DialogFactory* factory);
// The factory in use. Raises std::logic_error when none is set.
DialogFactory& factory();

}  // namespace project_dialogs
