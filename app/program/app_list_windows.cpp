// List windows, the reminder gate and What's new at start: what the running app does once
// the sign-in gate lets the person in.
#include "program/app_notices.h"
#include "program/app_runtime.h"
#include "shell/guarded_connect.h"
#include "shell/onboarding.h"
#include "updates/whats_new.h"
#include "windows/auth_gate.h"
#include "windows/window_place.h"

namespace app {

inline constexpr int WHATS_NEW_AFTER_UNLOCK_MS = 700;
inline constexpr int WHATS_NEW_RETRY_MS = 3000;

void AppRuntime::open_genre_window(const std::string& genre_id) {
  _stub("open_genre_window");
  if (auto it = genre_windows.find(genre_id); it != genre_windows.end() && it->second) {
    it->second->show();
    it->second->raise();
    it->second->activateWindow();
    return;
  }
  // A list that is not there gets no window, nor a record of one.
  if (!store->genre(genre_id)) return;
  genre_window::GenreWindowBase* window = make_genre_window_(*store, genre_id);
  // No icon of its own: a window with one would keep it when the live-ring icon changes.
  guarded::guarded_connect(window, &genre_window::GenreWindowBase::closed, this,
                           [this](const QString& id) { _genre_window_closed(id.toStdString()); });
  genre_windows[genre_id] = window;
  // The application's commands answer in the list's window too.
  if (main) main->lend_commands(window);
  // A window its list's saved place did not put on a screen opens beside the main window.
  if (!window->testAttribute(Qt::WA_Moved) && main) window_place::place_beside(*window, *main);
  const QRect g = window->geometry();
  store->set_genre_window(genre_id, true,
                          std::vector<double>{double(g.x()), double(g.y()), double(g.width()), double(g.height())});
  window->show();
  window->raise();
}

void AppRuntime::_genre_window_closed(const std::string& genre_id) {
  _stub("_genre_window_closed");
  genre_windows.erase(genre_id);
}

void AppRuntime::_restore_genre_windows() {
  _stub("_restore_genre_windows");
  if (!main->usable()) return;
  for (const models::Genre& genre : store->genres())
    if (genre.window_open) open_genre_window(genre.id);
}

void AppRuntime::_on_main_usable(bool usable) {
  _stub("_on_main_usable");
  notifier->paused = true;
  _reminders_waiting = false;
  _reminder_wait->stop();
  if (!usable) {
    for (auto& [id, window] : genre_windows)
      if (window) window->hide();
    return;
  }
  if (cloud && cloud->verifying()) {
    _reminders_waiting = true;
    _reminder_wait->start();
  } else {
    notifier->paused = false;
  }
  _restore_genre_windows();
  _after(WHATS_NEW_AFTER_UNLOCK_MS, "_show_whats_new_once", [this] { _show_whats_new_once(); });
}

void AppRuntime::_on_cloud_state() {
  _stub("_on_cloud_state");
  if (_reminders_waiting && !(cloud && cloud->verifying()))
    _after(0, "_release_reminders", [this] { _release_reminders(); });
}

void AppRuntime::_release_reminders() {
  _stub("_release_reminders");
  if (!_reminders_waiting) return;
  _reminders_waiting = false;
  _reminder_wait->stop();
  if (!main->usable()) return;
  notifier->paused = false;
  // Reminders that fell due during the wait appear at once.
  notifier->poll();
}

void AppRuntime::_show_whats_new_once() {
  _stub("_show_whats_new_once");
  if (!main->usable() || _whats_new_shown) return;
  // Nothing opens over a critical update or the update panel: try again later.
  if (main->is_critical_update_active() || main->is_update_panel_visible()) {
    _after(WHATS_NEW_RETRY_MS, "_show_whats_new_once", [this] { _show_whats_new_once(); });
    return;
  }
  _whats_new_shown = true;
  // A gate with its own What's new page shows it as one of its steps and marks it seen.
  if (auto* gate = qobject_cast<gate::AuthGate*>(main->gate()); gate && gate->whats_new_page) return;
  std::optional<release_notes::DueNotes> due;
  if (_is_interactive()) due = due_notes_(*store);
  // A library being introduced, or one with nothing to show, takes this version as seen.
  if (onboarding::due(*store) || main->onboarding() || !due) {
    release_notes::mark_seen(*store);
    return;
  }
  main->show_whats_new(due->releases, due->last_seen);
}

}  // namespace app
