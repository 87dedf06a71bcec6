// The dialog factory of the running application: every dialog the task, list and project
// actions ask for is a real sheet. The application object installs it at start; the window
// tests keep their stand-ins.
#pragma once

#include "dialogs/genre_dialog.h"
#include "dialogs/imports/import_sheets.h"
#include "rules/project_dialogs.h"

namespace dialogs {

class SheetFactory : public project_dialogs::DialogFactory {
 public:
  // `genres` reads the library's lists when a new list's colour is proposed.
  explicit SheetFactory(GenresReader genres = {});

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
  std::unique_ptr<project_dialogs::GenreDialog> genre_dialog(
      QWidget* parent, const project_dialogs::GenreDialogOptions& options) override;
  std::unique_ptr<project_dialogs::DeleteGenreDialog> delete_genre_dialog(
      QWidget* parent, const models::Genre& genre, const std::vector<models::Genre>& others) override;
  std::unique_ptr<project_dialogs::NewProjectDialog> new_project_dialog(
      QWidget* parent, const std::vector<models::Genre>& genres,
      const std::optional<std::string>& default_genre_id) override;

 private:
  GenresReader genres_;
};

// Installs a SheetFactory, and the Imports page's sheets, over whatever is in place, and puts
// those back when it goes (unless another factory took over meanwhile).
class InstalledSheets {
 public:
  explicit InstalledSheets(GenresReader genres);
  ~InstalledSheets();
  InstalledSheets(const InstalledSheets&) = delete;
  InstalledSheets& operator=(const InstalledSheets&) = delete;
  SheetFactory& factory() { return factory_; }

 private:
  SheetFactory factory_;
  project_dialogs::DialogFactory* previous_;
  ImportSheets imports_;
  import_sheets::ImportSheets* previous_imports_;
};

}  // namespace dialogs
