/*
 * Answers dialog requests without a person filling anything in: both dialog makers return objects
 * whose exec() is false and whose answers are default values, while both confirmations end in one
 * question sheet. Deletion builds its wording first and then goes through confirm, so the two
 * share one reading of Yes. install_if_none puts a single long-lived factory in place unless one
 * is already set.
 */
#include "tests/support/stand_in_dialogs.h"

#include "rules/task_questions.h"
#include "widgets/sheet_messages.h"

namespace stand_in_dialogs {

namespace {

class CancelledTask : public project_dialogs::TaskDialog {
 public:
  bool exec() override { return false; }
  project_dialogs::TaskValues values() override { return {}; }
};

class CancelledPlan : public project_dialogs::ProjectPlanDialog {
 public:
  bool exec() override { return false; }
  timefmt::AwareDateTime due_at() override { return {}; }
  std::vector<store_core::SessionPlan> sessions() override { return {}; }
};

}  // namespace

std::unique_ptr<project_dialogs::TaskDialog> StandInDialogFactory::task_dialog(QWidget*,
                                                                               const std::vector<models::Genre>&,
                                                                               const std::optional<models::Task>&,
                                                                               const std::optional<std::string>&,
                                                                               bool) {
  return std::make_unique<CancelledTask>();
}

std::unique_ptr<project_dialogs::ProjectPlanDialog> StandInDialogFactory::plan_dialog(
    QWidget*, const std::string&, std::int64_t, const std::optional<timefmt::AwareDateTime>&, std::int64_t) {
  return std::make_unique<CancelledPlan>();
}

// Yes alone gives true, so any other answer counts as a refusal. With message "Delete?" and detail
// "Gone for good" the text is the two with a blank line between; an empty detail adds nothing.
bool StandInDialogFactory::confirm(QWidget* parent, const project_dialogs::ConfirmSpec& spec) {
  QString text = QString::fromStdString(spec.message);
  if (!spec.detail.empty()) text += QStringLiteral("\n\n") + QString::fromStdString(spec.detail);
  return sheet::question(parent, QString::fromStdString(spec.title), text, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::No) == QMessageBox::Yes;
}

bool StandInDialogFactory::confirm_delete_task(QWidget* parent, const std::string& title, std::int64_t sessions) {
  return confirm(parent, task_questions::delete_task_question(title, sessions));
}

void install_if_none() {
  // set_factory receives a bare pointer, so the object is static and outlasts this call.
  static StandInDialogFactory factory;
  if (!project_dialogs::installed_factory()) project_dialogs::set_factory(&factory);
}

}  // namespace stand_in_dialogs
