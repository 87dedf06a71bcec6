// The dialog factory of the window tests that open no real sheet, installed by the tests' main
// where no factory is in place: confirmations ask through a question sheet, every other dialog
// answers as if the person cancelled it.
#pragma once

#include <string>

#include "rules/project_dialogs.h"

namespace stand_in_dialogs {

class StandInDialogFactory : public project_dialogs::DialogFactory {
 public:
  std::unique_ptr<project_dialogs::TaskDialog> task_dialog(QWidget* parent, const std::vector<models::Genre>& genres,
                                                           const std::optional<models::Task>& task,
                                                           const std::optional<std::string>& default_genre_id,
                                                           bool planned) override;
  std::unique_ptr<project_dialogs::ProjectPlanDialog> plan_dialog(QWidget* parent, const std::string& title,
                                                                  std::int64_t total_minutes,
                                                                  const std::optional<timefmt::AwareDateTime>& due_at,
                                                                  std::int64_t completed_minutes) override;
  bool confirm(QWidget* parent, const project_dialogs::ConfirmSpec& spec) override;
  bool confirm_delete_task(QWidget* parent, const std::string& title, std::int64_t sessions) override;
};

// Installs one StandInDialogFactory when no factory is in place; a second call changes nothing.
void install_if_none();

}  // namespace stand_in_dialogs
