// The dialogs the task and project actions open, behind a factory so the actions can run
// against stand-ins. Every dialog is modal: exec() runs a nested event loop, during which
// store signals keep refreshing the windows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

// The list form's answers.
struct GenreValues {
  std::string name;
  std::string color;
};

// What the list form starts from: without `genre` it is the new-list form; the two switches are
// offered only when both starting values are given.
struct GenreDialogOptions {
  std::optional<models::Genre> genre{};
  std::optional<bool> on_board{};
  std::optional<bool> in_week{};
};

// The list form. exec() answers CANCELLED, ACCEPTED, OPEN_WINDOW or DELETE.
class GenreDialog {
 public:
  static constexpr int CANCELLED = 0;
  static constexpr int ACCEPTED = 1;
  static constexpr int OPEN_WINDOW = 2;
  static constexpr int DELETE = 3;

  virtual ~GenreDialog() = default;
  virtual int exec() = 0;
  virtual GenreValues values() = 0;
  // (on the board, counted in the week), or nothing when the switches were not offered.
  virtual std::optional<std::pair<bool, bool>> showing() = 0;
};

// The question before a list is deleted: which list takes its tasks.
class DeleteGenreDialog {
 public:
  virtual ~DeleteGenreDialog() = default;
  // True when the person chose to delete.
  virtual bool exec() = 0;
  // The list that takes the tasks, or nothing to delete them with the list.
  virtual std::optional<std::string> move_to() = 0;
};

struct NewProjectValues {
  std::string title;
  std::string genre_id;
  std::int64_t minutes = 0;
};

// The new-project sheet: name, list and total effort.
class NewProjectDialog {
 public:
  virtual ~NewProjectDialog() = default;
  virtual bool exec() = 0;
  virtual NewProjectValues values() = 0;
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
  // The list and project dialogs. A factory that has none answers nothing, which the callers
  // take as cancelled.
  virtual std::unique_ptr<GenreDialog> genre_dialog(QWidget* parent, const GenreDialogOptions& options);
  virtual std::unique_ptr<DeleteGenreDialog> delete_genre_dialog(QWidget* parent, const models::Genre& genre,
                                                                 const std::vector<models::Genre>& others);
  virtual std::unique_ptr<NewProjectDialog> new_project_dialog(QWidget* parent,
                                                               const std::vector<models::Genre>& genres,
                                                               const std::optional<std::string>& default_genre_id);
};

// The factory in use; the widgets install theirs at start-up, tests a stand-in. Answers the one
// in place before. Not owned.
DialogFactory* set_factory(DialogFactory* factory);
// The factory in use. Raises std::logic_error when none is set.
DialogFactory& factory();
// The factory in use, or nothing.
DialogFactory* installed_factory();

}  // namespace project_dialogs
