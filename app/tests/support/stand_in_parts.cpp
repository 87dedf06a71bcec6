/*
 * Builds the pieces a main window asks for, nearly all of them plain objects from stand_ins, so a
 * test can read back what the window passed to them. The page parts are created bare, while the
 * sheets, the overlay and the update controller receive the window or parent they belong to. The
 * imports controller differs: it is the class from imports itself, working on the store it is
 * given.
 */
#include "tests/support/stand_in_parts.h"

#include "tests/support/stand_in_sheets.h"
#include "tests/support/stand_in_views.h"

namespace main_window {

// The views down to calendar_view are made without a parent, so the caller has to place them in a
// parent or delete them.
views::GenreRailBase* StandInParts::rail() { return new stand_ins::Rail; }
views::SummaryHeaderBase* StandInParts::header() { return new stand_ins::Header; }
views::TaskComposerBase* StandInParts::composer() { return new stand_ins::Composer; }
views::TaskBoardBase* StandInParts::board() { return new stand_ins::Board; }
views::TaskListViewBase* StandInParts::task_list() { return new stand_ins::TaskList; }
views::InsightsViewBase* StandInParts::insights_view() { return new stand_ins::InsightsPage; }
views::ProjectsViewBase* StandInParts::projects_view() { return new stand_ins::ProjectsPage; }
views::CalendarViewBase* StandInParts::calendar_view() { return new stand_ins::CalendarPage; }

imports::ImportsController* StandInParts::imports_controller(store::Store& store, QObject* parent) {
  return new imports::ImportsController(store, {.parent = parent});
}

views::ImportsViewBase* StandInParts::imports_view(imports::ImportsController* controller) {
  return new stand_ins::ImportsPage(controller);
}

update_dialog::UpdateControllerBase* StandInParts::update_controller(QWidget* window, store::Store&) {
  return new stand_ins::UpdateController(window);
}

// The sources arrive by value and are moved on, so the overlay holds its own set.
views::SpotlightBase* StandInParts::spotlight(QWidget* parent, views::SpotlightSources sources) {
  return new stand_ins::Spotlight(parent, std::move(sources));
}

settings_dialog::SettingsDialogBase* StandInParts::settings_dialog(QWidget* parent,
                                                                   const settings_dialog::SettingsOptions& options) {
  return new stand_ins::SettingsSheet(parent, options);
}

views::SignInGateBase* StandInParts::sign_in_gate(app::CloudApi&, QStackedWidget*, QWidget*, LoginView*, QObject*,
                                                  gate::GateOptions) {
  // Null means there is no gate; a caller has to test for it before using the result.
  return nullptr;
}

views::OnboardingSheetBase* StandInParts::onboarding_sheet(QWidget* parent, views::MetaReader read, app::Scheduler*) {
  return new stand_ins::OnboardingSheet(parent, std::move(read));
}

views::WhatsNewPageBase* StandInParts::whats_new_page(QWidget* parent) { return new stand_ins::WhatsNewPage(parent); }

QDialog* StandInParts::release_notes_dialog(QWidget* parent) { return new stand_ins::ReleaseNotesSheet(parent); }

std::unique_ptr<MainWindowParts> stand_in_parts() { return std::make_unique<StandInParts>(); }

}  // namespace main_window
