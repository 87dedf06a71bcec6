// The update controller: when to look for a newer build, on which path (the feed, or the Store
// for a Store package), and what the window's update panel shows of the answer. All of its
// state lives here; the members of its paths are in update_controller_*.cpp.
#pragma once

#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "seam/store.h"
#include "updates/store_updater.h"
#include "updates/update_feed.h"
#include "updates/update_info.h"
#include "widgets/update/update_panel.h"
#include "widgets/update/update_panel_texts.h"
#include "windows/update/update_controller_base.h"
#include "windows/update/update_workers.h"

namespace update_dialog {

// Seconds before the first, second and third automatic retry of a failed critical update.
inline constexpr std::array<int, 3> CRITICAL_RETRY_S{10, 30, 120};
// The share of the Store's reported progress that its download takes.
inline constexpr double STORE_DOWNLOAD_SHARE = 0.8;
// Least seconds between the start of one check and a following automatic one.
inline constexpr double QUIET_GAP_S = 3600;
inline constexpr int STORE_EVERY_MS = 10800000;  // 3 hours

// Set only by tests; every empty member takes the running program's own.
struct ControllerOptions {
  std::function<double()> clock;              // monotonic seconds
  std::function<bool()> is_store_package;     // paths::is_store_package
  std::function<std::string()> resolve_feed;  // updates::resolve_feed_url; "" for no feed
  FetchStep fetch;                            // the check's blocking call
  DownloadStep download;                      // the install workers' download step
  // The in-place install's questions and its swap.
  std::function<std::optional<std::filesystem::path>()> running_bundle;  // self_update::running_bundle
  std::function<bool(const updates::UpdateInfo&, const std::optional<std::filesystem::path>&)>
      can_install;  // self_update::can_install
  std::function<void(const std::filesystem::path& new_app, const std::filesystem::path& old_app)>
      install_and_relaunch;      // self_update::install_and_relaunch
  std::function<void()> leave;  // close every window, then quit
  // This copy's version and platform, as an entry's questions read them.
  std::optional<updates::AppFacts> facts;  // AppFacts::running()
  // The Store updater's backend; none is the system's Store.
  std::shared_ptr<store_updates::StoreBackend> store_backend;
  // How the Store updater starts its threads and asks Windows for a restart.
  store_updates::StoreUpdaterHooks store_hooks;
};

class InstallJob;

// The running in-place install. The registry owns the thread and the worker.
struct InstallJobRef {
  QPointer<QThread> thread;
  QPointer<InstallWorker> worker;
  QPointer<InstallJob> job;
};

// A downloaded, verified update waiting for the check mark and for every sheet to close.
struct ReadyInstall {
  std::filesystem::path new_app;
  std::filesystem::path bundle;
  updates::UpdateInfo info;
};

class UpdateController : public UpdateControllerBase {
  Q_OBJECT
 public:
  static inline const QString INSTALL = update_panel::INSTALL;
  static inline const QString DOWNLOAD = update_panel::DOWNLOAD;
  static inline const QString SKIP = update_panel::SKIP;
  static inline const QString LATER = update_panel::LATER;

  UpdateController(QWidget* parent, store::Store& store, ControllerOptions options = {});
  // A check or a download under way is stopped, and its thread waited for (at most 3 s).
  ~UpdateController() override;

  void check(bool manual) override;
  // A feed check is running.
  bool busy() const { return !_thread.isNull(); }
  bool critical_active() const override;
  bool panel_visible() const override;
  // The panel once something was shown in it; never creates it.
  update_panel::UpdatePanel* panel() const { return _panel_widget.data(); }
  void install_on_quit() override;

  // ---- State, in construction order; the paths' members read and write it ----
  QWidget* parent_widget;
  store::Store& store;
  QPointer<QThread> _thread;
  QPointer<UpdateCheckWorker> _worker;
  bool _manual = false;
  double _last_check = 0.0;
  std::optional<updates::UpdateInfo> _pending;
  bool _prompting = false;
  std::set<std::string> _offered;
  QPointer<update_panel::UpdatePanel> _panel_widget;
  std::optional<updates::UpdateInfo> _offer;
  std::optional<InstallJobRef> _install_job;
  std::optional<updates::UpdateInfo> _installing;
  std::optional<updates::UpdateInfo> _critical;
  std::optional<updates::UpdateInfo> _failed;
  int _retries = 0;
  QTimer* _retry_timer;
  double _retry_at = 0.0;
  QString _fail_message;
  QTimer* _countdown;
  std::optional<ReadyInstall> _ready_install;
  double _restart_after = 0.0;
  bool _sheet_seen = false;
  QTimer* _sheet_timer;
  QString _store_screen;
  QPointer<store_updates::StoreUpdater> _store_updater;
  bool _store_offered = false;
  bool store_update_required = false;
  bool store_update_ready = false;
  bool _store_ready_offered = false;
  QTimer* _store_timer = nullptr;
  QString _store_version;
  bool _store_critical = false;
  bool _store_silent = false;
  QString _store_phase;
  bool _store_restart_pending = false;

 protected:
  // Monotonic seconds from the options' clock.
  double _now() const;
  const ControllerOptions& options() const { return options_; }
  const updates::AppFacts& _facts() const;
  // Any modal widget, a message box included, covers the window.
  static bool _sheet_up();
  // Shows the main window when hidden, then raises and activates it.
  void _bring_window_up();
  // Runs `step` after `ms` on the UI thread; dropped with the controller.
  void _later(int ms, std::function<void()> step);
  // True while the check mark still draws: `again` then runs once it has.
  bool _check_mark_drawing(void (UpdateController::*again)());

  // ---- A finished check and its offer (update_controller_offers.cpp) ----
  // `miss`: why there is no entry, when there is none.
  virtual void _on_finished(std::optional<updates::UpdateInfo> info, std::optional<bool> manual = std::nullopt,
                            updates::FeedMiss miss = updates::FeedMiss::Unreachable);
  virtual void _on_failed(const QString& message);
  void _cleanup();
  void _show_when_clear();
  void _prompt(const updates::UpdateInfo& info);
  // Shows the offer and answers none: the answer comes through the panel's keys.
  virtual std::optional<QString> _ask(const updates::UpdateInfo& info);
  void _chosen(const updates::UpdateInfo& info, const QString& choice);
  void _on_panel_action(const QString& key);
  // Opens the entry's installer for this copy in the browser; nothing when it has none.
  void _open_installer(const updates::UpdateInfo& info);

  // ---- The panel's hosting and the sheet watch (update_controller_offers.cpp) ----
  // The open sheet, else the main window: where a message box opens.
  QWidget* _dialog_parent() const;
  // The panel, made on first use.
  update_panel::UpdatePanel* _panel();
  void _hide_panel();
  void _watch_sheets();
  virtual void _check_sheets();

  // ---- Critical updates and their retries (update_controller_install.cpp) ----
  virtual void _start_critical(const updates::UpdateInfo& info);
  virtual void _schedule_retry();
  virtual void _show_countdown();
  virtual void _retry_critical();

  // ---- The in-place install (update_controller_install.cpp) ----
  virtual void _install(const updates::UpdateInfo& info);
  bool _current(const InstallJob* job) const;
  virtual void _cancel_install();
  void _install_progress(InstallJob* job, int percent);
  void _install_ready(InstallJob* job, const std::filesystem::path& new_app);
  virtual void _finish_install();
  void _install_failed(InstallJob* job, const QString& message, std::optional<updates::UpdateInfo> info = std::nullopt);
  // The job hands its worker's reports to the three members above.
  friend class InstallJob;

  // ---- The Store path (update_controller_store.cpp) ----
  virtual void _check_store(bool manual);
  virtual void _install_if_ready();
  // The main window went to the tray; connected by name, so nothing may escape it.
  Q_INVOKABLE void _on_hidden_to_background();
  virtual void _on_store_action(const QString& key);
  virtual void _finish_store_critical();
  virtual void _store_critical_run();
  virtual void _show_store(const QString& screen);
  void _on_store_checked(const store_updates::StoreCheck& result, bool manual);
  void _on_store_check_failed(const QString& message, bool manual);
  void _on_store_downloaded(const QString& state);
  void _on_store_installed(const QString& state);
  void _on_store_progress(double fraction);
  store_updates::StoreUpdater* _store();
  bool _window_hidden() const;
  void _when_clear(std::function<void()> show);
  void _ask_store_optional();
  void _ask_store_ready();
  void _store_install();
  void _start_store_critical(bool silent);
  void _say_restarting();
  void _store_critical_downloaded();
  void _store_critical_failed(const QString& message);
  void _end_store_critical();
  void _hide_store_panel();

 private:
  friend struct UpdateControllerTestAccess;
  ControllerOptions options_;
};

}  // namespace update_dialog
