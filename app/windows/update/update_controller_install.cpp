// Critical updates with their timed retries, and the in-place install: the download on its own
// thread with progress in the panel, the wait for sheets and the check mark, the swap and quit.
#include <QString>

#include <algorithm>
#include <exception>
#include <utility>

#include "shell/guarded_connect.h"
#include "system/diagnostics.h"
#include "updates/self_update_swap.h"
#include "windows/update/update_controller.h"
#include "windows/update/update_install_job.h"
#include "windows/update/update_threads.h"

namespace update_dialog {

namespace {

QString text_of(const std::exception_ptr& failure) { return QString::fromStdString(diagnostics::what_of(failure)); }

}  // namespace

// ---- InstallJob ----

InstallJob::InstallJob(UpdateController* parent, updates::UpdateInfo update, std::filesystem::path running,
                       QThread* worker_thread)
    : QObject(parent), controller(parent), info(std::move(update)), bundle(std::move(running)), thread(worker_thread) {}

std::optional<int> InstallJob::percent(qint64 done, qint64 total) {
  if (total <= 0) return std::nullopt;
  // At or past the total the download is checked next: 99, and no product that could overflow.
  if (done >= total) return 99;
  return static_cast<int>(std::min<qint64>(99, std::max<qint64>(0, done) * 100 / total));
}

void InstallJob::on_progress(qint64 done, qint64 total) {
  if (const std::optional<int> p = percent(done, total)) controller->_install_progress(this, *p);
}

void InstallJob::on_finished(const QString& new_app) {
  _quit_thread();
  controller->_install_ready(this, std::filesystem::path(new_app.toStdString()));
}

void InstallJob::on_failed(const QString& message) {
  _quit_thread();
  controller->_install_failed(this, message);
}

void InstallJob::_quit_thread() {
  if (thread) thread->quit();
}

// ---- Critical updates ----

void UpdateController::_start_critical(const updates::UpdateInfo& info) {
  if (_critical) return;
  _critical = info;
  _pending.reset();
  _offer.reset();
  _prompting = false;
  _retries = 0;
  emit critical_changed(true);
  _bring_window_up();
  try {
    if (_installing) {
      // A running install, even of another version, goes on as the critical one.
      update_panel::UpdatePanel* panel = _panel();
      panel->show_progress(*_installing, true);
      if (_ready_install) panel->set_status(update_panel::FINISH_FIRST);
    } else if (!options().can_install(info, options().running_bundle())) {
      _panel()->show_blocked(info);
    } else {
      _install(info);
    }
  } catch (...) {
    _watch_sheets();
    throw;
  }
  _watch_sheets();
}

void UpdateController::_schedule_retry() {
  if (_retries >= static_cast<int>(CRITICAL_RETRY_S.size())) return;
  const int delay = CRITICAL_RETRY_S[static_cast<std::size_t>(_retries)];
  ++_retries;
  _retry_at = _now() + delay;
  _retry_timer->start(delay * 1000);
  _countdown->start();
  _show_countdown();
}

void UpdateController::_show_countdown() {
  // Whole seconds, rounded up; a remainder under a millisecond does not count.
  const int left = static_cast<int>(_retry_at - _now() + 0.999);
  if (left <= 0 || !_retry_timer->isActive() || !_panel_widget) {
    _countdown->stop();
    return;
  }
  const QString when =
      left < 90 ? QString::number(left) + QStringLiteral(" s") : QString::number((left + 59) / 60) + QStringLiteral(" min");
  _panel_widget->set_status(_fail_message + QStringLiteral(" Trying again in ") + when + QStringLiteral("."), false);
}

void UpdateController::_retry_critical() {
  _retry_timer->stop();
  _countdown->stop();
  if (_store_critical) {
    if (_store_silent)
      _store_critical_run();
    else
      _show_store(QStringLiteral("required"));
    return;
  }
  if (_critical && !_installing) _install(*_critical);
}

// ---- The in-place install ----

void UpdateController::_install(const updates::UpdateInfo& info) {
  const bool critical = _critical.has_value();
  const std::optional<std::filesystem::path> bundle = options().running_bundle();
  if (!bundle) {
    // This copy can't replace itself.
    if (critical) {
      _panel()->show_blocked(info);
    } else {
      _open_installer(info);
      _hide_panel();
    }
    return;
  }
  _installing = info;
  _failed.reset();
  _panel()->show_progress(info, critical);

  std::filesystem::path workdir;
  try {
    workdir = self_update::new_update_folder();
  } catch (...) {
    // A full or unusable temporary folder is a download that couldn't finish: the failure
    // screen says so, and a critical update tries again.
    _install_failed(nullptr, QStringLiteral("The download didn't finish (") + text_of(std::current_exception()) +
                                 QStringLiteral(")."),
                    info);
    return;
  }

  auto* thread = new QThread;
  thread->setObjectName(QStringLiteral("orvane-install"));
  auto* worker = new InstallWorker(info, workdir, options().download);
  worker->moveToThread(thread);
  auto* job = new InstallJob(this, info, *bundle, thread);
  _install_job = InstallJobRef{thread, worker, job};
  // The job lives on the UI thread: the worker's reports reach it queued.
  guarded::guarded_connect(worker, &InstallWorker::progress, job, &InstallJob::on_progress);
  guarded::guarded_connect(worker, &InstallWorker::finished, job, &InstallJob::on_finished);
  guarded::guarded_connect(worker, &InstallWorker::failed, job, &InstallJob::on_failed);
  connect(thread, &QThread::started, worker, &InstallWorker::run);
  // The job quits the thread on the last report; this also ends it when the job is gone.
  connect(worker, &InstallWorker::finished, thread, &QThread::quit);
  connect(worker, &InstallWorker::failed, thread, &QThread::quit);
  track(thread, worker, this);
  thread->start();
}

bool UpdateController::_current(const InstallJob* job) const {
  return job && _install_job && _install_job->job.data() == job;
}

void UpdateController::_cancel_install() {
  if (_critical) return;
  if (_install_job) {
    if (InstallWorker* worker = _install_job->worker.data()) worker->cancel();
    _install_job.reset();
  }
  _installing.reset();
  _ready_install.reset();
  _hide_panel();
}

void UpdateController::_install_progress(InstallJob* job, int percent) {
  if (_current(job) && _panel_widget) _panel_widget->set_progress(percent);
}

void UpdateController::_install_ready(InstallJob* job, const std::filesystem::path& new_app) {
  if (!_current(job)) return;
  _install_job.reset();
  _ready_install = ReadyInstall{new_app, job->bundle, job->info};
  update_panel::UpdatePanel* panel = _panel();
  panel->set_progress(100);
  _restart_after = _now() + panel->check_seconds();
  if (_sheet_up()) {
    panel->set_status(update_panel::FINISH_FIRST);
    _watch_sheets();
    return;
  }
  _finish_install();
}

void UpdateController::_finish_install() {
  if (!_ready_install) return;
  if (_sheet_up()) {
    if (_panel_widget) _panel_widget->set_status(update_panel::FINISH_FIRST);
    _watch_sheets();
    return;
  }
  // Each call during the check mark sets one more timer; the first to fire relaunches.
  if (_check_mark_drawing(&UpdateController::_finish_install)) return;
  // From here to the quit nothing returns to the event loop.
  const ReadyInstall ready = std::move(*_ready_install);
  _ready_install.reset();
  _sheet_timer->stop();
  _panel()->set_status(update_panel::RESTARTING);
  try {
    options().install_and_relaunch(ready.new_app, ready.bundle);
  } catch (...) {
    // Whatever stopped the swap, the program keeps running and says so.
    _install_failed(nullptr,
                    QStringLiteral("The update couldn’t be started (") + text_of(std::current_exception()) +
                        QStringLiteral(")."),
                    ready.info);
    return;
  }
  options().leave();
}

void UpdateController::_install_failed(InstallJob* job, const QString& message,
                                       std::optional<updates::UpdateInfo> info) {
  if (job) {
    if (!_current(job)) return;
    _install_job.reset();
    info = job->info;
  }
  _installing.reset();
  if (message == InstallWorker::CANCELED || !info) {
    if (!_critical) _hide_panel();
    return;
  }
  _failed = info;
  _fail_message = message;
  const bool critical = _critical.has_value();
  _panel()->show_failure(*info, message, critical);
  if (critical) _schedule_retry();
}

}  // namespace update_dialog
