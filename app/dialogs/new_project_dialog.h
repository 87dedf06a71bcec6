// The first step of a new project: its name, its list and its total effort, in a sheet with
// "Cancel" and "Plan sessions". It touches neither the store nor the planner: the window reads
// values() after an accepted run.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "rules/project_dialogs.h"
#include "seam/models.h"

class QLineEdit;
class QPushButton;
class RoundCombo;
class TimeField;

namespace new_project_dialog {

inline constexpr int START_MINUTES = 240;

class NewProjectDialog : public QDialog {
  Q_OBJECT
 public:
  NewProjectDialog(QWidget* parent, const std::vector<models::Genre>& genres,
                   const std::optional<std::string>& default_genre_id = std::nullopt);

  // The trimmed name, the chosen list's id (empty without lists) and the effort in minutes.
  project_dialogs::NewProjectValues values() const;

  QLineEdit* name_field() const { return name_; }
  RoundCombo* genre_box() const { return genre_; }
  TimeField* effort_field() const { return effort_; }
  QPushButton* next_button() const { return next_; }

 private:
  QLineEdit* name_;
  RoundCombo* genre_;
  TimeField* effort_;
  QPushButton* next_;
};

}  // namespace new_project_dialog
