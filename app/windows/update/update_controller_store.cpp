// The Store package's updates: Store checks and their answers, the quiet download and the
// "ready" offer, installs from the tray and at quit, the Store screens' keys, and the required
// update with its progress, restart and retries.
#include <QApplication>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/browser.h"
#include "shell/guarded_connect.h"
#include "widgets/sheet_messages.h"
#include "widgets/update/update_rings.h"
#include "windows/update/update_controller.h"

namespace update_dialog {

namespace {

const QString TITLE = QStringLiteral("Updates");
// A constant address: nothing the Store answers reaches the opener.
const QString STORE_DOWNLOADS = QStringLiteral("ms-windows-store://downloadsandupdates");

const QString OPTIONAL = QStringLiteral("optional");
const QString REQUIRED = QStringLiteral("required");
const QString CRITICAL = QStringLiteral("critical");
const QString CRITICAL_FAILED = QStringLiteral("critical_failed");
const QString READY = QStringLiteral("ready");
const QString INSTALLING = QStringLiteral("installing");
const QString INSTALLED = QStringLiteral("installed");
const QString FAILED_SCREEN = QStringLiteral("failed");

const QString PHASE_DOWNLOAD = QStringLiteral("download");
const QString PHASE_INSTALL = QStringLiteral("install");
const QString PHASE_RESTART = QStringLiteral("restart");

bool is_state(const QString& state, std::string_view name) { return state == QLatin1String(name.data(), name.size()); }

bool one_of(const QString& screen, std::initializer_list<const QString*> screens) {
  return std::any_of(screens.begin(), screens.end(), [&](const QString* s) { return *s == screen; });
}

// The rings' percent for a Store fraction: the download fills them to 99 at most.
int download_percent(double f) { return std::min(99, static_cast<int>(f * 100 / STORE_DOWNLOAD_SHARE)); }

}  // namespace

store_updates::StoreUpdater* UpdateController::_store() {
  if (!_store_updater) {
    auto* updater = new store_updates::StoreUpdater(this, options_.store_backend, options_.store_hooks);
    _store_updater = updater;
    using store_updates::StoreUpdater;
    guarded::guarded_connect(updater, &StoreUpdater::checked, this, &UpdateController::_on_store_checked);
    guarded::guarded_connect(updater, &StoreUpdater::check_failed, this, &UpdateController::_on_store_check_failed);
    guarded::guarded_connect(updater, &StoreUpdater::installed, this, &UpdateController::_on_store_installed);
    guarded::guarded_connect(updater, &StoreUpdater::downloaded, this, &UpdateController::_on_store_downloaded);
    guarded::guarded_connect(updater, &StoreUpdater::progress, this, &UpdateController::_on_store_progress);
  }
  return _store_updater.data();
}

bool UpdateController::_window_hidden() const { return !parent_widget || !parent_widget->window()->isVisible(); }

// ---- Checks and their answers ----

void UpdateController::_check_store(bool manual) {
  const double now = _now();
  const bool quiet = _last_check != 0.0 && now - _last_check < QUIET_GAP_S;
  // A required update still pending is looked for at every automatic check.
  if (!manual && quiet && !store_update_required) return;
  _last_check = now;
  // Refused while busy: the updater keeps a manual request for the next check that ends.
  (void)_store()->check(manual);
}

void UpdateController::_on_store_checked(const store_updates::StoreCheck& result, bool manual) {
  _store_version = QString::fromStdString(result.version);
  if (result.count == 0) {
    store_update_required = false;
    // A download or install still running reports into the critical screen.
    if (_store_critical && !_store()->busy()) {
      _end_store_critical();
      _hide_store_panel();
    }
    if (manual)
      sheet::information(_dialog_parent(), TITLE,
                         QStringLiteral("Orvane is up to date.\n\nYou’re on ") + QString::fromStdString(_facts().version) +
                             QStringLiteral("."));
    return;
  }
  if (result.mandatory) {
    store_update_required = true;
    _start_store_critical(result.silent);
    return;
  }
  if (!manual && result.silent) {
    if (store_update_ready) _install_if_ready();
    else (void)_store()->download();
    return;
  }
  if (!manual && _store_offered) return;
  _store_offered = true;
  if (!manual) {
    _when_clear([this] { _ask_store_optional(); });
    return;
  }
  const bool sheet_was_up = _sheet_up();
  _ask_store_optional();
  if (sheet_was_up)
    sheet::information(_dialog_parent(), TITLE,
                       QStringLiteral("A new version of Orvane is ready.\n\nClose this sheet to see it in the Orvane window."));
}

void UpdateController::_on_store_check_failed(const QString&, bool manual) {
  // An automatic failure blocks nothing and says nothing; the Store's own text is never shown.
  if (!manual) return;
  sheet::warning(_dialog_parent(), TITLE,
                 QStringLiteral("Couldn’t ask the Microsoft Store for updates.\n\nIts Downloads page opens so you "
                                "can check there."));
  browser::open(QUrl(STORE_DOWNLOADS));
}

// ---- The quiet download, the offers and the installs ----

void UpdateController::_on_store_downloaded(const QString& state) {
  if (_store_critical) {
    if (is_state(state, store_updates::COMPLETED)) {
      store_update_ready = true;
      _store_critical_downloaded();
    } else if (is_state(state, store_updates::CANCELED)) {
      _store_critical_failed(QStringLiteral("The download was stopped."));
    } else {
      _store_critical_failed(QStringLiteral("The download didn’t finish."));
    }
    return;
  }
  // An install asked for while this download ran was refused as busy: carry it out now, or
  // let the panel go, so "installing" never stays up with no button and nothing running.
  if (_store_screen == INSTALLING) {
    if (!is_state(state, store_updates::COMPLETED)) {
      _hide_store_panel();
      return;
    }
    store_update_ready = true;
    _install_if_ready();
    return;
  }
  if (!is_state(state, store_updates::COMPLETED)) return;
  store_update_ready = true;
  if (_window_hidden()) {
    _install_if_ready();
  } else if (!_store_ready_offered) {
    _store_ready_offered = true;
    _when_clear([this] { _ask_store_ready(); });
  }
}

void UpdateController::_install_if_ready() {
  if (!store_update_ready || _store()->busy() || _store_phase == PHASE_INSTALL) return;
  if (_store_critical) {
    _store_restart_pending = false;
    _store_phase = PHASE_INSTALL;
  }
  _store()->install_silently(_window_hidden());
}

void UpdateController::_on_hidden_to_background() {
  guarded::run([this] { _install_if_ready(); });
}

void UpdateController::install_on_quit() {
  if (store_update_ready && _store_updater && !_store_updater->busy()) _store_updater->install_while_quitting();
}

void UpdateController::_ask_store_optional() { _show_store(OPTIONAL); }

void UpdateController::_ask_store_ready() {
  if (!store_update_ready || _window_hidden() || _store_critical || _store_screen == REQUIRED ||
      _store_screen == INSTALLING)
    return;
  _show_store(READY);
}

void UpdateController::_show_store(const QString& screen) {
  _store_screen = screen;
  _prompting = one_of(screen, {&OPTIONAL, &REQUIRED, &READY});
  _panel()->show_store(screen, _store_version);
  _watch_sheets();
}

void UpdateController::_when_clear(std::function<void()> show) {
  // A prompt under a sheet is never seen, and one question never covers another.
  if (_sheet_up() || _prompting) {
    _later(400, [this, show = std::move(show)] { _when_clear(show); });
    return;
  }
  show();
}

void UpdateController::_on_store_action(const QString& key) {
  const QString screen = _store_screen;
  if (key == update_panel::QUIT && one_of(screen, {&REQUIRED, &CRITICAL_FAILED})) {
    // Quitting runs install_on_quit and the threads' wait.
    QApplication::quit();
  } else if (key == update_panel::UPDATE_NOW && screen == REQUIRED && _store_critical) {
    _store_critical_run();
  } else if (key == update_panel::RETRY && screen == CRITICAL_FAILED) {
    // A Try again by hand of an update not yet downloaded goes through the Store's window.
    if (!store_update_ready) _store_silent = false;
    _retry_timer->stop();
    _countdown->stop();
    _store_critical_run();
  } else if (key == update_panel::UPDATE_NOW && one_of(screen, {&OPTIONAL, &REQUIRED})) {
    _show_store(INSTALLING);
    _store_install();
  } else if (key == update_panel::RESTART && screen == READY) {
    _show_store(INSTALLING);
    _store()->install_silently(false);
  } else if ((key == update_panel::LATER || key == update_panel::OK) &&
             one_of(screen, {&OPTIONAL, &READY, &INSTALLED, &FAILED_SCREEN})) {
    _hide_store_panel();
  }
}

void UpdateController::_store_install() {
  const std::intptr_t hwnd = parent_widget ? static_cast<std::intptr_t>(parent_widget->window()->winId()) : 0;
  _store()->install(hwnd);
}

void UpdateController::_on_store_installed(const QString& state) {
  const bool completed = is_state(state, store_updates::COMPLETED);
  if (_store_critical) {
    if (completed) {
      store_update_required = false;
      store_update_ready = false;
      _end_store_critical();
      _store_screen.clear();
      if (_window_hidden()) _hide_store_panel();
      else _show_store(INSTALLED);
      return;
    }
    store_update_ready = false;
    // The person closed the Store's own window: the update is still required.
    if (is_state(state, store_updates::CANCELED) && !_store_silent) _show_store(REQUIRED);
    else _store_critical_failed(QStringLiteral("The Microsoft Store couldn’t install the update."));
    return;
  }
  _store_screen.clear();
  if (completed) {
    store_update_required = false;
    store_update_ready = false;
    if (_window_hidden()) _hide_store_panel();
    else _show_store(INSTALLED);
  } else if (store_update_ready) {
    // A silent install of the downloaded update didn't finish.
    store_update_ready = false;
    _hide_store_panel();
  } else if (is_state(state, store_updates::FAILED) && !_window_hidden()) {
    _show_store(FAILED_SCREEN);
    browser::open(QUrl(STORE_DOWNLOADS));
  } else {
    _hide_store_panel();
  }
}

void UpdateController::_hide_store_panel() {
  // A panel showing anything but a Store screen is not this path's to close.
  if (!_panel_widget || _panel_widget->mode() != update_panel::STORE) return;
  _store_screen.clear();
  _prompting = false;
  _hide_panel();
}

// ---- The required update ----

void UpdateController::_start_store_critical(bool silent) {
  _store_silent = silent;
  if (_store_critical) return;
  _store_critical = true;
  _store_offered = true;
  _retries = 0;
  _prompting = false;
  emit critical_changed(true);
  _bring_window_up();
  if (silent) _store_critical_run();
  else _show_store(REQUIRED);
}

void UpdateController::_store_critical_run() {
  _retry_timer->stop();
  _countdown->stop();
  _store_restart_pending = false;
  _show_store(CRITICAL);
  if (store_update_ready) {
    _store_critical_downloaded();
    return;
  }
  // A request already running (a quiet download) reports into this screen.
  store_updates::StoreUpdater* updater = _store();
  if (_store_silent) {
    _store_phase = PHASE_DOWNLOAD;
    if (!updater->busy()) (void)updater->download();
  } else {
    _store_phase = PHASE_INSTALL;
    if (!updater->busy()) _store_install();
  }
}

void UpdateController::_on_store_progress(double fraction) {
  if (!_store_critical || !_panel_widget || _store_screen != CRITICAL) return;
  if (std::isnan(fraction)) return;
  const double f = std::clamp(fraction, 0.0, 1.0);
  update_panel::UpdatePanel* panel = _panel_widget.data();
  if (_store_phase == PHASE_DOWNLOAD) {
    // 100 comes only with the completed download.
    panel->set_progress(download_percent(f));
  } else if (_store_phase == PHASE_INSTALL && !_store_restart_pending) {
    if (f >= STORE_DOWNLOAD_SHARE) {
      if (panel->progress()->percent() < 100) {
        panel->set_progress(100);
        _later(static_cast<int>(panel->check_seconds() * 1000), [this] { _say_restarting(); });
      }
    } else {
      panel->set_progress(download_percent(f));
    }
  }
}

void UpdateController::_say_restarting() {
  if (_store_critical && _store_screen == CRITICAL && _panel_widget) _panel_widget->set_status(update_panel::RESTARTING);
}

void UpdateController::_store_critical_downloaded() {
  update_panel::UpdatePanel* panel = _panel();
  if (_store_screen != CRITICAL) _show_store(CRITICAL);
  panel->set_progress(100);
  _store_phase = PHASE_RESTART;
  _store_restart_pending = true;
  _restart_after = _now() + panel->check_seconds();
  _watch_sheets();
  _finish_store_critical();
}

void UpdateController::_finish_store_critical() {
  if (!_store_restart_pending || !_store_critical) return;
  if (_sheet_up()) {
    // An open sheet is never closed under the person; the watch calls again once it is gone.
    _panel()->set_status(update_panel::FINISH_FIRST);
    _watch_sheets();
    return;
  }
  // The check mark finishes drawing first.
  if (_check_mark_drawing(&UpdateController::_finish_store_critical)) return;
  _store_restart_pending = false;
  if (_store()->busy()) {
    _later(400, [this] { _store_critical_downloaded(); });
    return;
  }
  _panel()->set_status(update_panel::RESTARTING);
  _store_phase = PHASE_INSTALL;
  _store()->install_silently(_window_hidden());
}

void UpdateController::_store_critical_failed(const QString& message) {
  _store_phase.clear();
  _store_restart_pending = false;
  _fail_message = message;
  _show_store(CRITICAL_FAILED);
  _panel()->set_status(message);
  _schedule_retry();
}

void UpdateController::_end_store_critical() {
  if (!_store_critical) return;
  _store_critical = false;
  _store_phase.clear();
  _store_restart_pending = false;
  _retry_timer->stop();
  _countdown->stop();
  emit critical_changed(false);
}

}  // namespace update_dialog
