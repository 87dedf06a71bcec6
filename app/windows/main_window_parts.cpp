/*
 * Supplies the main window with the program's real views, sheets and controllers. The window asks
 * a MainWindowParts for each part and gets back a raw pointer to a base type, so it can work
 * without the concrete classes. Parts that take a parent pass it to their constructor; the others
 * start without one and belong to the caller until a layout adopts them.
 */
#include "windows/main_window_parts.h"

#include "dialogs/notes_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "views/calendar/calendar_view.h"
#include "views/header/summary_header.h"
#include "views/imports/imports_view.h"
#include "views/insights/insights_view.h"
#include "views/onboarding/onboarding_sheet.h"
#include "views/projects/projects_view.h"
#include "views/sidebar/genre_rail.h"
#include "views/sign_in/whats_new_page.h"
#include "views/spotlight/spotlight.h"
#include "views/tasks/task_board.h"
#include "views/tasks/task_composer.h"
#include "views/tasks/task_list_view.h"
#include "windows/update/update_controller.h"

namespace main_window {

namespace {

// Has no fields: each call makes a new object and keeps no record of it, so a caller that wants
// the same view again must hold on to the pointer.
class DefaultParts : public MainWindowParts {
 public:
  imports::ImportsController* imports_controller(store::Store& store, QObject* parent) override {
    return new imports::ImportsController(store, {.parent = parent});
  }
  views::GenreRailBase* rail() override { return new genre_rail::GenreRail; }
  views::SummaryHeaderBase* header() override { return new SummaryHeader; }
  views::TaskComposerBase* composer() override { return new TaskComposer; }
  // Shares window_task_list, so a change to its set-up reaches this list too.
  views::TaskListViewBase* task_list() override { return window_task_list(); }
  // Plain function addresses carry no pointer to this object, so the board can call them after it
  // is destroyed.
  views::TaskBoardBase* board() override { return new board::TaskBoard({&column_task_list, &column_composer}); }
  views::CalendarViewBase* calendar_view() override { return new CalendarView; }
  settings_dialog::SettingsDialogBase* settings_dialog(QWidget* parent,
                                                       const settings_dialog::SettingsOptions& options) override {
    return new settings_dialog::SettingsDialog(parent, options);
  }
  views::ProjectsViewBase* projects_view() override { return new projects_view::ProjectsView; }
  views::InsightsViewBase* insights_view() override { return new InsightsView; }
  views::ImportsViewBase* imports_view(imports::ImportsController* controller) override {
    // The controller is dereferenced here, so it must be made first and must not be null.
    return new ImportsView(*controller);
  }
  views::SignInGateBase* sign_in_gate(app::CloudApi& cloud, QStackedWidget* stack, QWidget* app_page,
                                      LoginView* login_page, QObject* parent, gate::GateOptions options) override {
    return new gate::AuthGate(cloud, stack, app_page, login_page, parent, std::move(options));
  }
  views::SpotlightBase* spotlight(QWidget* parent, views::SpotlightSources sources) override {
    // The window's sources are callbacks that capture the window, so they must not be called once
    // it is gone.
    return new spotlight::Spotlight(parent, std::move(sources));
  }
  views::OnboardingSheetBase* onboarding_sheet(QWidget* parent, views::MetaReader read,
                                               app::Scheduler* scheduler) override {
    return new views::OnboardingSheet(parent, std::move(read), scheduler);
  }
  views::WhatsNewPageBase* whats_new_page(QWidget* parent) override { return new WhatsNewPage(parent); }
  QDialog* release_notes_dialog(QWidget* parent) override { return new ReleaseNotesDialog(parent); }
  update_dialog::UpdateControllerBase* update_controller(QWidget* window, store::Store& store) override {
    return new update_dialog::UpdateController(window, store);
  }
};

}  // namespace

views::TaskListViewBase* column_task_list() {
  auto* view = new task_list::TaskListView;
  view->accents = false;  // the column wears the list colour
  return view;
}

views::TaskComposerBase* column_composer() { return new TaskComposer; }

// Leaves accents at the view's own default, the one difference from column_task_list.
views::TaskListViewBase* window_task_list() { return new task_list::TaskListView; }

// Destroying the returned factory deletes none of the parts it made.
std::unique_ptr<MainWindowParts> default_parts() { return std::make_unique<DefaultParts>(); }

}  // namespace main_window
