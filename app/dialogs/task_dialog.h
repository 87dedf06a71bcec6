// The sheet in which a task is added or edited: title, notes, list, effort, due date and
// whether it is a project split into daily sessions. Save checks the lengths and that a list is
// chosen; values() hands the fields back. An overdue task offers a Push link that moves the
// due date; nothing is stored here.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "rules/project_dialogs.h"
#include "seam/models.h"

class DateField;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class RoundCombo;
class TimeField;

namespace dialogs {

struct TaskDialogOptions {
  std::optional<models::Task> task{};             // nothing: a new task
  std::optional<std::string> default_genre_id{};  // a new task's list
  bool planned = false;                           // a project already split into work sessions
};

class TaskDialog : public QDialog {
  Q_OBJECT
 public:
  TaskDialog(QWidget* parent, const std::vector<models::Genre>& genres, const TaskDialogOptions& options = {});

  // Every field; values() drops what the sheet does not decide.
  project_dialogs::TaskValues _raw_values() const;
  project_dialogs::TaskValues values() const;

  // Save: the checks in order; the first that fails warns and keeps the sheet open.
  void _accept();
  // The push link: the date moves by the push length, read at the click.
  void _nudge_week();

  const std::optional<models::Task>& task() const { return task_; }
  bool planned() const { return planned_; }
  bool is_session() const { return is_session_; }

  QLineEdit* title_edit = nullptr;
  QTextEdit* description = nullptr;
  RoundCombo* genre_combo = nullptr;
  TimeField* minutes = nullptr;
  QCheckBox* has_due = nullptr;
  DateField* due = nullptr;
  QCheckBox* project_box = nullptr;
  QPushButton* push_link = nullptr;  // nothing when the task is not overdue

 private:
  std::optional<models::Task> task_;
  bool planned_;
  bool is_session_;
};

}  // namespace dialogs
