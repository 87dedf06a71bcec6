#include "windows/stand_in_dialogs.h"

#include "dialogs/new_project_dialog.h"
#include "rules/code_points.h"
#include "rules/undo_keys.h"
#include "widgets/sheet_messages.h"

namespace stand_in_dialogs {

namespace {

// The longest name a question shows whole; a longer one keeps NAME_CUT code points and "…".
constexpr qsizetype NAME_WHOLE = 48, NAME_CUT = 45;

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

bool StandInDialogFactory::confirm(QWidget* parent, const project_dialogs::ConfirmSpec& spec) {
  QString text = QString::fromStdString(spec.message);
  if (!spec.detail.empty()) text += QStringLiteral("\n\n") + QString::fromStdString(spec.detail);
  return sheet::question(parent, QString::fromStdString(spec.title), text, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::No) == QMessageBox::Yes;
}

bool StandInDialogFactory::confirm_delete_task(QWidget* parent, const std::string& title, std::int64_t sessions) {
  return confirm(parent, delete_task_question(title, sessions));
}

std::unique_ptr<project_dialogs::NewProjectDialog> StandInDialogFactory::new_project_dialog(
    QWidget* parent, const std::vector<models::Genre>& genres, const std::optional<std::string>& default_genre_id) {
  return new_project_dialog::make(parent, genres, default_genre_id);
}

project_dialogs::ConfirmSpec delete_task_question(const std::string& title, std::int64_t sessions) {
  QString name = QString::fromStdString(title).trimmed();
  if (name.isEmpty()) name = QStringLiteral("this task");
  if (code_points::count(name) > NAME_WHOLE) name = code_points::first(name, NAME_CUT) + QStringLiteral("…");
  std::string detail = "You can undo this with " + undo_keys::undo_keys() + ".";
  if (sessions != 0)
    detail = "This also removes its " + std::to_string(sessions) + " work session" + (sessions == 1 ? "" : "s") + ". " +
             detail;
  project_dialogs::ConfirmSpec spec;
  spec.title = "Delete task";
  spec.message = "Remove “" + name.toStdString() + "”?";
  spec.detail = detail;
  return spec;
}

void install_if_none() {
  static StandInDialogFactory factory;
  if (!project_dialogs::installed_factory()) project_dialogs::set_factory(&factory);
}

}  // namespace stand_in_dialogs
