// Arrival: What's new laid over the app, the release notes sheet, and when the set-up sheet may
// open over the window without fighting the sign-in hand-off, the sidebar's entrance, another
// modal sheet or an update.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QShowEvent>
#include <QStackedWidget>

#include <memory>

#include "look/anim.h"
#include "platform/win_frame.h"
#include "shell/guarded_connect.h"
#include "shell/onboarding.h"
#include "system/diagnostics.h"
#include "widgets/key_hand_back.h"
#include "windows/main_window.h"
#include "windows/main_window_parts.h"

namespace main_window {

using guarded::guarded_connect;

namespace {

// Both ways between the app and What's new; shorter than the usual crossfade.
constexpr int WHATS_NEW_FADE_MS = 300;
// From a show to the try that a hidden window put off.
constexpr int ONBOARD_AFTER_SHOW_MS = 400;

}  // namespace

void run_release_notes(QWidget* parent) {
  for (QWidget* w = parent; w; w = w->parentWidget()) {
    if (auto* window = qobject_cast<MainWindow*>(w)) {
      window->show_release_notes(parent);
      return;
    }
  }
}

views::WhatsNewPageBase* MainWindow::show_whats_new(const std::vector<release_notes::ReleaseNote>& notes,
                                                    const std::optional<std::string>& since,
                                                    std::function<void()> on_done) {
  _add_whats_new_page(*parts_);
  views::WhatsNewPageBase* page = whats_new_page_;
  QWidget* app_page = stack_->widget(0);
  page->set_notes(notes, since);
  // Dropped at its first run, so a later showing, or the gate that shares the page, starts clean.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = guarded_connect(page, &views::WhatsNewPageBase::continued, this,
                                [this, connection, page, app_page, on_done = std::move(on_done)] {
                                  QObject::disconnect(*connection);
                                  release_notes::mark_seen(store_);
                                  if (stack_->currentWidget() == page)
                                    anim::crossfade_to(stack_, app_page, WHATS_NEW_FADE_MS);
                                  if (on_done) on_done();
                                });
  anim::crossfade_to(stack_, page, WHATS_NEW_FADE_MS);
  if (!is_update_panel_visible()) page->focus_primary();
  return page;
}

void MainWindow::_add_whats_new_page(MainWindowParts& parts) {
  if (whats_new_page_) return;
  whats_new_page_ = parts.whats_new_page(stack_);
  stack_->addWidget(whats_new_page_);
  // Its Continue gone with it, the keyboard starts on the app's first stop, not on whatever
  // stood where the button did.
  key_hand_back::mark_page(whats_new_page_);
}

void MainWindow::show_release_notes(QWidget* parent) {
  QPointer<QDialog> dialog = parts_->release_notes_dialog(parent ? parent : this);
  dialog->exec();
  delete dialog.data();
}

void MainWindow::_on_arrived() {
  if (!onboarding::due(store_)) return;
  onboard_tries_ = 0;
  scheduler_->single_shot(ONBOARD_DELAY_MS, this, "_maybe_onboard", [this] { _maybe_onboard(); });
}

void MainWindow::_maybe_onboard() {
  if (onboarding_) return;
  if (!onboarding::due(store_)) return;
  if (!usable()) return;
  if (!isVisible()) {
    onboard_waiting_ = true;
    return;
  }
  const bool busy = (gate_ && gate_->handing_off()) || rail_->entering() || QApplication::activeModalWidget() != nullptr ||
                    is_critical_update_active() || is_update_panel_visible();
  if (busy) {
    ++onboard_tries_;
    const int wait = onboard_tries_ <= ONBOARD_TRIES ? ONBOARD_RETRY_MS : ONBOARD_SLOW_MS;
    scheduler_->single_shot(wait, this, "_maybe_onboard", [this] { _maybe_onboard(); });
    return;
  }
  open_onboarding();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  guarded::run([this] {
    if (!onboard_waiting_) return;
    onboard_waiting_ = false;
    scheduler_->single_shot(ONBOARD_AFTER_SHOW_MS, this, "_maybe_onboard", [this] { _maybe_onboard(); });
  });
  guarded::run([this] {
    if (win_frame_) win_frame_->install();
  });
}

views::OnboardingSheetBase* MainWindow::open_onboarding() {
  if (onboarding_) {
    onboarding_->raise();
    onboarding_->activateWindow();
    return onboarding_;
  }
  using views::OnboardingSheetBase;
  store::Store* store = &store_;
  OnboardingSheetBase* sheet =
      parts_->onboarding_sheet(this, [store](const std::string& key) { return store->get_meta(key); }, scheduler_);
  // The sheet writes nothing: each choice goes through the setter Settings uses, at once.
  guarded_connect(sheet, &OnboardingSheetBase::tahoe_changed, this, [this](bool on) { set_tahoe_look(on); });
  guarded_connect(sheet, &OnboardingSheetBase::theme_changed, this,
                  [this](const QString& theme_id) { apply_theme_id(theme_id.toStdString()); });
  guarded_connect(sheet, &OnboardingSheetBase::week_start_changed, this,
                  [this](const QString& value) { _set_week_start(value.toStdString()); });
  guarded_connect(sheet, &OnboardingSheetBase::due_time_changed, this,
                  [this](const prefs::TimeOfDay& hm) { _set_due_time(hm); });
  guarded_connect(sheet, &OnboardingSheetBase::default_minutes_changed, this,
                  [this](int minutes) { _set_default_minutes(minutes); });
  guarded_connect(sheet, &OnboardingSheetBase::push_days_changed, this, [this](int days) { _set_push_days(days); });
  guarded_connect(sheet, &OnboardingSheetBase::card_density_changed, this,
                  [this](const QString& density) { set_card_density(density.toStdString()); });
  // Preferences a sync brings in while it is open show on the steps not touched yet.
  guarded_connect(&store_, &store::Store::preferences_changed, sheet,
                  [sheet](const QStringList& keys) { sheet->refresh_from_store(keys); });
  QPointer<OnboardingSheetBase> held = sheet;
  guarded_connect(sheet, &QDialog::finished, this, [this, held] { _onboarding_closed(held.data()); });
  onboarding_ = sheet;
  sheet->open();
  diagnostics::logger("velora.onboarding").info("onboarding: sheet opened");
  return sheet;
}

void MainWindow::_onboarding_closed(views::OnboardingSheetBase* sheet) {
  if (!sheet) return;
  // Fails quietly when the connection is already gone.
  QObject::disconnect(&store_, &store::Store::preferences_changed, sheet, nullptr);
  if (onboarding_ == sheet) onboarding_ = nullptr;
  // Gone with the next turn of the loop, also when recording the outcome fails below.
  sheet->deleteLater();
  const auto outcome = sheet->outcome();
  // Skipping counts as done: the sheet is offered once per library.
  if (outcome) onboarding::mark_done(store_);
  if (outcome == views::OUTCOME_DONE || outcome == views::OUTCOME_DEFAULTS) {
    rail_->prepare_entrance();
    rail_->play_entrance();
  }
}

}  // namespace main_window
