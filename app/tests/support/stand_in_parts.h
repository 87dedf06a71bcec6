// Every part of the main window a stand-in, for tests that read what the window handed its views:
// no sign-in gate, a recording search overlay and plain sheets. A test overrides any member.
#pragma once

#include <memory>

#include "windows/main_window_parts.h"

namespace main_window {

class StandInParts : public MainWindowParts {
 public:
  views::GenreRailBase* rail() override;
  views::SummaryHeaderBase* header() override;
  views::TaskComposerBase* composer() override;
  views::TaskBoardBase* board() override;
  views::TaskListViewBase* task_list() override;
  views::InsightsViewBase* insights_view() override;
  views::ProjectsViewBase* projects_view() override;
  views::CalendarViewBase* calendar_view() override;
  imports::ImportsController* imports_controller(store::Store& store, QObject* parent) override;
  views::ImportsViewBase* imports_view(imports::ImportsController* controller) override;
  update_dialog::UpdateControllerBase* update_controller(QWidget* window, store::Store& store) override;
  views::SpotlightBase* spotlight(QWidget* parent, views::SpotlightSources sources) override;
  settings_dialog::SettingsDialogBase* settings_dialog(QWidget* parent,
                                                       const settings_dialog::SettingsOptions& options) override;
  views::SignInGateBase* sign_in_gate(app::CloudApi& cloud, QStackedWidget* stack, QWidget* app_page,
                                      LoginView* login_page, QObject* parent, gate::GateOptions options) override;
  views::OnboardingSheetBase* onboarding_sheet(QWidget* parent, views::MetaReader read,
                                               app::Scheduler* scheduler = nullptr) override;
  views::WhatsNewPageBase* whats_new_page(QWidget* parent) override;
  QDialog* release_notes_dialog(QWidget* parent) override;
};

std::unique_ptr<MainWindowParts> stand_in_parts();

}  // namespace main_window
