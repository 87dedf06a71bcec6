// Where the main window gets its views and controllers: a factory per part, so tests can hand in
// their own.
#pragma once

#include <memory>

#include "dialogs/settings_dialog_base.h"
#include "imports/imports_controller.h"
#include "seam/store.h"
#include "shell/scheduler.h"
#include "views/onboarding_sheet_base.h"
#include "views/sign_in_gate_base.h"
#include "views/view_bases.h"
#include "windows/update/update_controller_base.h"
#include "views/sign_in/whats_new_page_base.h"
#include "windows/auth_gate.h"

class LoginView;
class QDialog;
class QObject;
class QStackedWidget;
class QWidget;

namespace main_window {

class MainWindowParts {
 public:
  virtual ~MainWindowParts() = default;
  // Views are made without a parent; the window's layouts adopt them.
  virtual views::GenreRailBase* rail() = 0;
  virtual views::SummaryHeaderBase* header() = 0;
  virtual views::TaskComposerBase* composer() = 0;
  virtual views::TaskBoardBase* board() = 0;
  virtual views::TaskListViewBase* task_list() = 0;
  virtual views::InsightsViewBase* insights_view() = 0;
  virtual views::ProjectsViewBase* projects_view() = 0;
  virtual views::CalendarViewBase* calendar_view() = 0;
  // Controllers are children of `parent`; construction starts nothing.
  virtual imports::ImportsController* imports_controller(store::Store& store, QObject* parent) = 0;
  virtual views::ImportsViewBase* imports_view(imports::ImportsController* controller) = 0;
  virtual update_dialog::UpdateControllerBase* update_controller(QWidget* window, store::Store& store) = 0;
  // The search overlay, a hidden child of `parent`.
  virtual views::SpotlightBase* spotlight(QWidget* parent, views::SpotlightSources sources) = 0;
  // A new settings sheet over `parent`, opened with `options`.
  virtual settings_dialog::SettingsDialogBase* settings_dialog(QWidget* parent,
                                                               const settings_dialog::SettingsOptions& options) = 0;

  // ---- What opens over the window on arrival ----
  // The sign-in gate of a window that asks for one, a child of `parent`, over the window's stack
  // with its app page, log-in page and the step pages in `options`; none where a set has no gate.
  virtual views::SignInGateBase* sign_in_gate(app::CloudApi& cloud, QStackedWidget* stack, QWidget* app_page,
                                              LoginView* login_page, QObject* parent, gate::GateOptions options) = 0;
  // A new set-up sheet over `parent`, showing what `read` answers.
  // Its deferred calls go through `scheduler` (Qt's own single shots when none).
  virtual views::OnboardingSheetBase* onboarding_sheet(QWidget* parent, views::MetaReader read,
                                                       app::Scheduler* scheduler = nullptr) = 0;
  // The What's new page, made on `parent`, the window's stack, which then adopts it: a page
  // made on its parent is styled once, not again as it moves in.
  virtual views::WhatsNewPageBase* whats_new_page(QWidget* parent) = 0;
  // A new sheet over `parent` with every desktop release's notes, run with exec.
  virtual QDialog* release_notes_dialog(QWidget* parent) = 0;
};

// A board column's card list and composer, made without a parent; the column locks the composer
// to its list. Plain functions: the board makes columns long after the window's parts are gone.
views::TaskListViewBase* column_task_list();
views::TaskComposerBase* column_composer();
// A list window's card list: the main window's, each card with its list's colour stripe.
views::TaskListViewBase* window_task_list();

// The program's parts: the real views, sheets and controllers.
std::unique_ptr<MainWindowParts> default_parts();

}  // namespace main_window
