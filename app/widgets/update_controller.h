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
#include <optional>
#include <set>
#include <string>

#include "seam/store.h"
#include "updates/store_updater.h"
#include "updates/update_info.h"
#include "widgets/update_controller_base.h"
#include "widgets/update_panel.h"
#include "widgets/update_panel_texts.h"
#include "widgets/update_workers.h"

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
  std::function<std::string()> resolve_feed;  // updates::resolve_feed_url
  FetchStep fetch;                            // the check's blocking call
  DownloadStep download;                      // the install workers' download step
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

  void check(bool manual) override;
  // A feed check is running.
  bool busy() const { return !_thread.isNull(); }
  bool critical_active() const override;
  bool panel_visible() const override;
  update_panel::UpdatePanel* panel() const { return _panel_widget.data(); }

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

  // ---- The Store path ----
  virtual void _check_store(bool manual);
  Q_INVOKABLE virtual void _install_if_ready();

  // ---- The feed path ----
  virtual void _on_finished(std::optional<updates::UpdateInfo> info, std::optional<bool> manual = std::nullopt);
  virtual void _on_failed(const QString& message);
  void _cleanup();
  virtual void _retry_critical();
  virtual void _show_countdown();
  virtual void _check_sheets();

 private:
  friend struct UpdateControllerTestAccess;
  ControllerOptions options_;
};

}  // namespace update_dialog
