/*
 * Puts the real dialogs behind the project_dialogs interfaces. Each factory method builds a dialog
 * under the caller's parent widget and wraps it in an adapter, while the two confirm calls pass
 * straight through to functions. An adapter's exec() runs the dialog and, on accept, copies the
 * answers into its own fields; the getters read those copies, so call exec() first and read only
 * after it reports an accept. InstalledSheets sets this factory and the imports one as the
 * installed pair for its own lifetime.
 */
#include "dialogs/sheet_factory.h"

#include <QPointer>

#include "dialogs/confirm_dialog.h"
#include "dialogs/delete_genre_dialog.h"
#include "dialogs/new_project_dialog.h"
#include "dialogs/project_plan_dialog.h"
#include "dialogs/task_dialog.h"

namespace dialogs {

namespace {

// One sheet behind a factory answer. The sheet's parent may free it during its own loop, so
// it is held weakly, its answers are read as it closes, and it goes with the answer.
template <class Dialog>
class Held {
 public:
  explicit Held(Dialog* dialog) : dialog_(dialog) {}
  // If the parent has freed the dialog already, data() is null and the delete does nothing;
  // otherwise the delete also takes the dialog out of its parent's children. Either side may go
  // first without a double free.
  ~Held() { delete dialog_.data(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  // The result code, Rejected when the sheet went while it ran.
  int run() {
    if (!dialog_) return QDialog::Rejected;
    const int result = dialog_->exec();
    // exec() spins a nested event loop in which the dialog can be destroyed, so the pointer is
    // tested again. Any result other than Rejected therefore means the dialog still exists, which
    // the adapters rely on when they read it next.
    return dialog_ ? result : QDialog::Rejected;
  }
  // Null once the dialog is gone, and not checked here: use it only straight after run() gave
  // something other than Rejected.
  Dialog* operator->() const { return dialog_.data(); }

 private:
  QPointer<Dialog> dialog_;
};

// The pattern the other adapters follow: a cancelled or destroyed sheet makes exec() false and
// leaves values_ as it was, default-built on a first run.
class TaskSheet : public project_dialogs::TaskDialog {
 public:
  explicit TaskSheet(dialogs::TaskDialog* dialog) : dialog_(dialog) {}
  bool exec() override {
    if (dialog_.run() != QDialog::Accepted) return false;
    values_ = dialog_->values();
    return true;
  }
  project_dialogs::TaskValues values() override { return values_; }

 private:
  Held<dialogs::TaskDialog> dialog_;
  project_dialogs::TaskValues values_;
};

class NewProjectSheet : public project_dialogs::NewProjectDialog {
 public:
  explicit NewProjectSheet(new_project_dialog::NewProjectDialog* dialog) : dialog_(dialog) {}
  bool exec() override {
    if (dialog_.run() != QDialog::Accepted) return false;
    values_ = dialog_->values();
    return true;
  }
  project_dialogs::NewProjectValues values() override { return values_; }

 private:
  Held<new_project_dialog::NewProjectDialog> dialog_;
  project_dialogs::NewProjectValues values_;
};

class PlanSheet : public project_dialogs::ProjectPlanDialog {
 public:
  explicit PlanSheet(dialogs::ProjectPlanDialog* dialog) : dialog_(dialog) {}
  bool exec() override {
    if (dialog_.run() != QDialog::Accepted) return false;
    due_at_ = dialog_->due_at();
    sessions_ = dialog_->sessions();
    return true;
  }
  timefmt::AwareDateTime due_at() override { return due_at_; }
  std::vector<store_core::SessionPlan> sessions() override { return sessions_; }

 private:
  Held<dialogs::ProjectPlanDialog> dialog_;
  // Value-initialised so that due_at() has a defined answer even when no accept has filled it.
  timefmt::AwareDateTime due_at_{};
  std::vector<store_core::SessionPlan> sessions_;
};

// Unlike its neighbours, exec() hands back the whole result code, so a caller can tell apart codes
// beyond accept and reject. The copies are still taken for Accepted alone.
class GenreSheet : public project_dialogs::GenreDialog {
 public:
  explicit GenreSheet(dialogs::GenreDialog* dialog) : dialog_(dialog) {}
  int exec() override {
    const int result = dialog_.run();
    if (result == QDialog::Accepted) {
      values_ = dialog_->values();
      showing_ = dialog_->showing();
    }
    return result;
  }
  project_dialogs::GenreValues values() override { return values_; }
  std::optional<std::pair<bool, bool>> showing() override { return showing_; }

 private:
  Held<dialogs::GenreDialog> dialog_;
  project_dialogs::GenreValues values_;
  std::optional<std::pair<bool, bool>> showing_;
};

class DeleteGenreSheet : public project_dialogs::DeleteGenreDialog {
 public:
  explicit DeleteGenreSheet(dialogs::DeleteGenreDialog* dialog) : dialog_(dialog) {}
  bool exec() override {
    if (dialog_.run() != QDialog::Accepted) return false;
    move_to_ = dialog_->move_to();
    return true;
  }
  std::optional<std::string> move_to() override { return move_to_; }

 private:
  Held<dialogs::DeleteGenreDialog> dialog_;
  std::optional<std::string> move_to_;
};

}  // namespace

SheetFactory::SheetFactory(GenresReader genres) : genres_(std::move(genres)) {}

std::unique_ptr<project_dialogs::TaskDialog> SheetFactory::task_dialog(
    QWidget* parent, const std::vector<models::Genre>& genres, const std::optional<models::Task>& task,
    const std::optional<std::string>& default_genre_id, bool planned) {
  // The caller owns the adapter and the adapter holds the dialog, so dropping the returned pointer
  // deletes the dialog even though it has a parent.
  return std::make_unique<TaskSheet>(new dialogs::TaskDialog(
      parent, genres, {.task = task, .default_genre_id = default_genre_id, .planned = planned}));
}

std::unique_ptr<project_dialogs::ProjectPlanDialog> SheetFactory::plan_dialog(
    QWidget* parent, const std::string& title, std::int64_t total_minutes,
    const std::optional<timefmt::AwareDateTime>& due_at, std::int64_t completed_minutes) {
  return std::make_unique<PlanSheet>(new dialogs::ProjectPlanDialog(
      parent,
      {.title = title, .total_minutes = total_minutes, .due_at = due_at, .completed_minutes = completed_minutes}));
}

bool SheetFactory::confirm(QWidget* parent, const project_dialogs::ConfirmSpec& spec) {
  return dialogs::confirm(parent, spec);
}

bool SheetFactory::confirm_delete_task(QWidget* parent, const std::string& title, std::int64_t sessions) {
  return dialogs::confirm_delete_task(parent, title, sessions);
}

std::unique_ptr<project_dialogs::GenreDialog> SheetFactory::genre_dialog(
    QWidget* parent, const project_dialogs::GenreDialogOptions& options) {
  return std::make_unique<GenreSheet>(new dialogs::GenreDialog(parent, options, genres_));
}

std::unique_ptr<project_dialogs::DeleteGenreDialog> SheetFactory::delete_genre_dialog(
    QWidget* parent, const models::Genre& genre, const std::vector<models::Genre>& others) {
  return std::make_unique<DeleteGenreSheet>(new dialogs::DeleteGenreDialog(parent, genre, others));
}

std::unique_ptr<project_dialogs::NewProjectDialog> SheetFactory::new_project_dialog(
    QWidget* parent, const std::vector<models::Genre>& genres, const std::optional<std::string>& default_genre_id) {
  return std::make_unique<NewProjectSheet>(new new_project_dialog::NewProjectDialog(parent, genres, default_genre_id));
}

// Members are initialised in the order the class declares them: each factory is built before its
// address is installed, and what set_factory returns is kept for the destructor. Those are plain
// pointers, so the earlier factories must outlive this object.
InstalledSheets::InstalledSheets(GenresReader genres)
    : factory_(std::move(genres)),
      previous_(project_dialogs::set_factory(&factory_)),
      previous_imports_(import_sheets::set_factory(&imports_)) {}

// Runs before the members are destroyed, so neither factory is still installed from here when it
// dies. The two are checked separately: if only the imports factory was replaced meanwhile, the
// dialog factory is still put back.
InstalledSheets::~InstalledSheets() {
  if (project_dialogs::installed_factory() == &factory_) project_dialogs::set_factory(previous_);
  if (import_sheets::installed_factory() == &imports_) import_sheets::set_factory(previous_imports_);
}

}  // namespace dialogs
