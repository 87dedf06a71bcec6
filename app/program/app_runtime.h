// Everything the running application owns and does: the one open library, the reminder
// service, the main window, the tray, the show server and the application-wide timers, wired
// in a fixed order. OrvaneApplication holds one; tests build one on their own QApplication.
#pragma once

#include <date/date.h>

#include <QApplication>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/controller/cloud_api.h"
#include "cloud/controller/controller.h"
#include "platform/notifier.h"
#include "platform/wake_notice.h"
#include "program/account_switch.h"
#include "program/app_seams.h"
#include "program/dock_icon.h"
#include "rules/timefmt.h"
#include "seam/store.h"
#include "shell/notifications.h"
#include "shell/relaunch.h"
#include "shell/reviewer.h"
#include "updates/whats_new.h"
#include "system/prefs.h"
#include "system/worker_threads.h"
#include "windows/genre_window.h"
#include "windows/main_window.h"

namespace main_window {
class MainWindowParts;
}

namespace dialogs {
class InstalledSheets;
}

namespace app {

inline constexpr std::string_view DEFAULT_THEME = "moonlight";
inline constexpr std::string_view TRAY_HINT_KEY = "tray_hint_seen";
inline constexpr int REMINDER_WAIT_MS = 10000;
inline constexpr int DAY_CHECK_MS = 30000;
// How far the wall clock may stray from where the monotonic clock puts it before the windows
// count it as moved: the clocks' own drift between two checks is far less.
inline constexpr int CLOCK_SLACK_MS = 2000;
inline constexpr int SNAPSHOT_DELAY_MS = 6000;
inline constexpr int WHATS_NEW_DELAY_MS = 1500;
inline constexpr int GENRE_RESTORE_MS = 400;
inline constexpr int DOCK_ICON_AGAIN_MS = 1200;
inline constexpr int CLOUD_GATED_MS = 60;
inline constexpr int CLOUD_UNGATED_MS = 1500;
inline constexpr int TRAY_HINT_MS = 6000;

// A start that stays in the tray: asked for on the command line, with a tray to stay in and a
// window that is usable without the person.
bool background_start(const QStringList& args, bool has_tray, bool usable);
// The date of a reading of the local clock.
date::year_month_day local_day(const timefmt::AwareDateTime& now);

struct RuntimeOptions {
  Scheduler* scheduler = nullptr;       // nothing: Qt's single shots
  TrayFactory make_tray;                // empty: the system tray where there is one
  // Not owned; nothing: the application's own controller when a backend is configured, else
  // none (a local library).
  CloudApi* cloud = nullptr;
  std::optional<bool> backend_configured{};  // nothing: whether the process names a backend
  bool listen = true;                   // answer later launches through the show server
  std::optional<bool> require_login{};  // handed to the main window
  main_window::MainWindowParts* parts = nullptr;
  std::unique_ptr<platform::Notifier> notifier{};  // nothing: this system's notifier
  std::unique_ptr<platform::WakeNotice> wake{};    // nothing: this system's (logind)
  // ---- The icons, list windows and account libraries ----
  AppIconSurface* icon_surface = nullptr;     // nothing: the window icon and the tray icon
  genre_window::Factory make_genre_window{};  // empty: the real list window
  Relauncher* relauncher = nullptr;           // nothing: the waiting process
  reviewer::Reviewer* reviewer = nullptr;     // nothing: the demo in a temporary folder
  std::optional<bool> interactive{};          // nothing: the Qt platform decides (_interactive)
  // What's new due on a library; empty: the notes that ship with the program.
  std::function<std::optional<release_notes::DueNotes>(store::Store&)> due_notes{};
};

class AppRuntime : public QObject {
  Q_OBJECT

 public:
  // Builds every part in order; what fails to build raises, and start-up reports it.
  explicit AppRuntime(QApplication& qapp, RuntimeOptions options = {});
  ~AppRuntime() override;

  // ---- Activation, the day, snapshots and background ----
  void _snapshot();
  // The day's roll-over, and what is due now reckoned again when the wall clock or the zone's
  // offset moved against the monotonic clock since the last check (a suspend, a clock change).
  void _tick_calendar_day();
  // The computer woke: what is due now is reckoned again at once.
  void _on_wake();
  void _on_app_state(Qt::ApplicationState state);
  // The application object's event override: an activation with no visible window (a menu
  // does not count) brings the main window back on the next turn of the loop.
  void on_application_event(QEvent* event);
  void show_main();
  void _on_hidden_to_background();
  // Shows the main window unless this is a background start.
  void show_at_start(const QStringList& args);

  // ---- Declared here, their bodies come with the icons and account libraries ----
  void _apply_dock_icon();
  // The Dock icon of the current rings, drawn once for as long as they stay.
  const QIcon& _dock_icon_drawn();
  void _show_dock_rings(const main_window::RingFractions& rings);
  void open_genre_window(const std::string& genre_id);
  void _genre_window_closed(const std::string& genre_id);
  void _on_main_usable(bool usable);
  void _on_cloud_state();
  void _release_reminders();
  void _show_whats_new_once();
  void _restore_genre_windows();
  bool _confirm_adopt(const std::string& email);
  bool _switch_library(const accounts::Session& session, const std::string& linked_email);
  void open_reviewer_demo();

  // ---- What it holds ----
  std::unique_ptr<store::Store> store;
  std::unique_ptr<notifications::NotificationService> notifier;
  CloudApi* cloud = nullptr;
  std::unique_ptr<main_window::MainWindow> main;
  std::map<std::string, QPointer<QWidget>> genre_windows;
  QPointer<QWidget> demo_window;
  main_window::RingFractions _dock_rings{};
  std::optional<std::pair<main_window::RingFractions, QIcon>> dock_icon_drawn_;
  std::unique_ptr<Tray> _tray;
  std::unique_ptr<QLocalServer> _show_server;
  bool _reminders_waiting = false;
  QTimer* _reminder_wait = nullptr;
  date::year_month_day _calendar_day{};
  QTimer* _day_timer = nullptr;
  std::unique_ptr<platform::WakeNotice> _wake;
  std::unique_ptr<QLockFile> _instance_lock;
  bool _whats_new_shown = false;
  // The daily snapshot's; joined before the store closes.
  workers::ThreadGroup snapshot_threads_;

  // The names of the operations still waiting for their own work, in the order called.
  const std::vector<std::string>& stub_calls() const { return stub_calls_.calls(); }

 private:
  void _stub(const char* name) { stub_calls_.note(name); }
  void _after(int ms, const char* what, std::function<void()> call);
  // Where the clocks stood at the last check of the day.
  struct ClockReading {
    timefmt::SysMicros wall{};
    std::int32_t offset_s = 0;
    std::int64_t monotonic_ms = 0;
  };
  ClockReading _clock_read{};
  // Takes a new reading; true when the wall clock or the offset moved against the last one.
  bool _clock_moved(const timefmt::AwareDateTime& now);
  // The day check itself; `woke` reckons again whatever the clocks say.
  void _follow_clock(bool woke);
  // Every window reckons again what depends on now; `previous_day` when the date changed.
  void _retell_time(const std::optional<date::year_month_day>& previous_day);

  QApplication& qapp_;
  std::unique_ptr<Scheduler> own_scheduler_;
  // The controller this application built for itself.
  std::unique_ptr<cloud::controller::CloudController> own_cloud_;
  Scheduler* scheduler_ = nullptr;
  // The preference reader over this library. Runtimes can overlap (a test's, an account
  // switch's) and end in any order: a reader whose library is gone hands on to the one it
  // replaced, and restoring touches the hook only while this reader is the one in place.
  struct ReaderHook {
    struct LibraryReader {
      std::weak_ptr<store::Store*> library;
      std::shared_ptr<prefs::Reader> previous;
      const ReaderHook* owner = nullptr;
      std::optional<std::string> operator()(const std::string& key) const;
    };
    std::shared_ptr<store::Store*> library;
    std::shared_ptr<prefs::Reader> previous;
    void install(store::Store* store);
    void restore();
    ~ReaderHook() { restore(); }
  } reader_hook_;
  CallLog stub_calls_;
  // The real sheets behind the actions' dialog factory, from the start to the end.
  std::unique_ptr<dialogs::InstalledSheets> sheets_;
  // Set from the options by the icons' and accounts' part of the construction.
  void _init_icons_and_accounts(RuntimeOptions& options);
  std::unique_ptr<AppIconSurface> own_icon_surface_;
  AppIconSurface* icon_surface_ = nullptr;
  genre_window::Factory make_genre_window_;
  std::unique_ptr<Relauncher> own_relauncher_;
  Relauncher* relauncher_ = nullptr;
  std::unique_ptr<reviewer::Reviewer> own_reviewer_;
  reviewer::Reviewer* reviewer_ = nullptr;
  std::optional<bool> interactive_;
  bool _is_interactive() const;
  std::function<std::optional<release_notes::DueNotes>(store::Store&)> due_notes_;
};

}  // namespace app
