// The compact confirm sheet: a heading, the question, an optional muted detail and two buttons,
// cancel and confirm, the confirm one filled in the danger colour (destructive) or the accent.
// Return confirms, Escape refuses. The confirmations build it, run it and answer whether the
// person went ahead; the caller makes the change.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "rules/project_dialogs.h"

class QPushButton;

namespace dialogs {

class ConfirmDialog : public QDialog {
  Q_OBJECT
 public:
  ConfirmDialog(QWidget* parent, const project_dialogs::ConfirmSpec& spec);

  QPushButton* confirm_button() const { return confirm_; }
  QPushButton* cancel_button() const { return cancel_; }

  // The sheet's own rules, from the theme in force.
  static QString _style();

 private:
  QPushButton* confirm_;
  QPushButton* cancel_;
};

// Runs the sheet; true only when the confirm button ended it.
bool confirm(QWidget* parent, const project_dialogs::ConfirmSpec& spec);

// "Delete task" for a task shown as `title` whose project loses `sessions` work sessions.
bool confirm_delete_task(QWidget* parent, const std::string& title, std::int64_t sessions = 0);

}  // namespace dialogs
