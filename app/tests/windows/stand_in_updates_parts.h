// The parts the program uses, but with the recording update controller: for tests that read
// which checks the window and the application object asked for.
#pragma once

#include <memory>
#include <utility>

#include "tests/support/stand_in_views.h"
#include "tests/windows/window_test_support.h"
#include "windows/main_window_parts.h"

namespace window_testing {

class StandInUpdatesParts : public ForwardingParts {
 public:
  // Must be set before a part is asked for, since the overrides below dereference `inner` without
  // a check.
  StandInUpdatesParts() { inner = main_window::default_parts(); }
  update_dialog::UpdateControllerBase* update_controller(QWidget* window, store::Store&) override {
    return new stand_ins::UpdateController(window);
  }
  // `sources` arrives by value and has no further use here, so it is moved on rather than copied.
  views::SpotlightBase* spotlight(QWidget* parent, views::SpotlightSources sources) override {
    return inner->spotlight(parent, std::move(sources));
  }
  settings_dialog::SettingsDialogBase* settings_dialog(QWidget* parent,
                                                       const settings_dialog::SettingsOptions& options) override {
    return inner->settings_dialog(parent, options);
  }
  // The controller, stack and pages go through as the caller's own objects; `options` is this
  // call's copy and is moved.
  views::SignInGateBase* sign_in_gate(app::CloudApi& cloud, QStackedWidget* stack, QWidget* app_page,
                                      LoginView* login_page, QObject* parent, gate::GateOptions options) override {
    return inner->sign_in_gate(cloud, stack, app_page, login_page, parent, std::move(options));
  }
  views::OnboardingSheetBase* onboarding_sheet(QWidget* parent, views::MetaReader read,
                                               app::Scheduler* scheduler) override {
    return inner->onboarding_sheet(parent, std::move(read), scheduler);
  }
  views::WhatsNewPageBase* whats_new_page(QWidget* parent) override { return inner->whats_new_page(parent); }
  QDialog* release_notes_dialog(QWidget* parent) override { return inner->release_notes_dialog(parent); }
};

}  // namespace window_testing
