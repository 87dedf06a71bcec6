#include "windows/update/update_controller.h"

#include <QApplication>
#include <QMetaMethod>
#include <QWidget>

#include <chrono>
#include <utility>

#include "shell/guarded_connect.h"
#include "system/paths.h"
#include "updates/release_config.h"
#include "updates/self_update.h"
#include "updates/self_update_swap.h"
#include "windows/update/update_threads.h"

namespace update_dialog {

namespace {

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

UpdateController::UpdateController(QWidget* parent, store::Store& library, ControllerOptions options)
    : UpdateControllerBase(parent), parent_widget(parent), store(library), options_(std::move(options)) {
  if (!options_.clock) options_.clock = steady_seconds;
  if (!options_.is_store_package) options_.is_store_package = paths::is_store_package;
  if (!options_.resolve_feed) options_.resolve_feed = [] { return updates::resolve_feed_url(); };
  if (!options_.running_bundle) options_.running_bundle = [] { return self_update::running_bundle(); };
  if (!options_.can_install)
    options_.can_install = [](const updates::UpdateInfo& info, const std::optional<std::filesystem::path>& bundle) {
      return self_update::can_install(info, bundle);
    };
  if (!options_.install_and_relaunch)
    options_.install_and_relaunch = [](const std::filesystem::path& new_app, const std::filesystem::path& old_app) {
      self_update::install_and_relaunch({new_app, old_app, std::nullopt});
    };
  if (!options_.leave)
    options_.leave = [] {
      QApplication::closeAllWindows();
      QApplication::quit();
    };

  // The retries' waits and the countdown's seconds are kept to the millisecond.
  _retry_timer = new QTimer(this);
  _retry_timer->setTimerType(Qt::PreciseTimer);
  _retry_timer->setSingleShot(true);
  guarded::guarded_connect(_retry_timer, &QTimer::timeout, this, [this] { _retry_critical(); });
  _countdown = new QTimer(this);
  _countdown->setTimerType(Qt::PreciseTimer);
  _countdown->setInterval(1000);
  guarded::guarded_connect(_countdown, &QTimer::timeout, this, [this] { _show_countdown(); });
  _sheet_timer = new QTimer(this);
  _sheet_timer->setInterval(400);
  guarded::guarded_connect(_sheet_timer, &QTimer::timeout, this, [this] { _check_sheets(); });

  if (!options_.is_store_package()) return;
  _store_timer = new QTimer(this);
  _store_timer->setInterval(STORE_EVERY_MS);
  guarded::guarded_connect(_store_timer, &QTimer::timeout, this, [this] { check(false); });
  _store_timer->start();
  // The main window has the signal; any other parent is accepted without it.
  if (!parent) return;
  const int signal = parent->metaObject()->indexOfSignal("hidden_to_background()");
  const int slot = metaObject()->indexOfMethod("_on_hidden_to_background()");
  if (signal >= 0) connect(parent, parent->metaObject()->method(signal), this, metaObject()->method(slot));
}

UpdateController::~UpdateController() { stop_threads_of(this); }

double UpdateController::_now() const { return options_.clock(); }

const updates::AppFacts& UpdateController::_facts() const {
  return options_.facts ? *options_.facts : updates::AppFacts::running();
}

bool UpdateController::_sheet_up() { return QApplication::activeModalWidget() != nullptr; }

void UpdateController::_later(int ms, std::function<void()> step) {
  QTimer::singleShot(ms, Qt::PreciseTimer, this, [step = std::move(step)] { guarded::run(step); });
}

bool UpdateController::_check_mark_drawing(void (UpdateController::*again)()) {
  const double wait = _restart_after - _now();
  if (wait <= 0) return false;
  _later(static_cast<int>(wait * 1000) + 10, [this, again] { (this->*again)(); });
  return true;
}

void UpdateController::_bring_window_up() {
  if (!parent_widget) return;
  QWidget* window = parent_widget->window();
  if (!window->isVisible()) window->showNormal();
  window->raise();
  window->activateWindow();
}

bool UpdateController::critical_active() const { return _critical.has_value() || _store_critical; }

bool UpdateController::panel_visible() const { return _panel_widget && _panel_widget->isVisible(); }

void UpdateController::check(bool manual) {
  if (options_.is_store_package()) {
    _check_store(manual);
    return;
  }
  // Refused silently, manual checks too.
  if (_thread || _critical || _installing) return;
  const double now = _now();
  if (!manual && _last_check != 0.0 && now - _last_check < QUIET_GAP_S) return;
  // The address before the quiet gap: only a check that runs starts it.
  std::string feed_url;
  try {
    feed_url = options_.resolve_feed();
  } catch (const std::exception& error) {
    _manual = manual;
    _on_failed(QString::fromStdString(error.what()));
    return;
  }
  // A copy without a feed checks for nothing, and says nothing about it.
  if (feed_url.empty()) return;
  _last_check = now;
  _manual = manual;

  auto* thread = new QThread;
  thread->setObjectName(QStringLiteral("orvane-check"));
  auto* worker = new UpdateCheckWorker(feed_url, options_.fetch);
  worker->moveToThread(thread);
  // The result reaches the controller before the thread's quit, and the thread's finished
  // only after that, so busy still holds while the result is handled.
  connect(thread, &QThread::started, worker, &UpdateCheckWorker::run);
  guarded::guarded_connect(worker, &UpdateCheckWorker::finished, this,
                           [this](std::optional<updates::UpdateInfo> info, updates::FeedMiss miss) {
                             _on_finished(std::move(info), std::nullopt, miss);
                           });
  guarded::guarded_connect(worker, &UpdateCheckWorker::failed, this,
                           [this](const QString& message) { _on_failed(message); });
  connect(worker, &UpdateCheckWorker::finished, thread, &QThread::quit);
  connect(worker, &UpdateCheckWorker::failed, thread, &QThread::quit);
  // Not guarded: a queued private signal hands a variadic slot a null tag, and this one can't fail.
  connect(thread, &QThread::finished, this, &UpdateController::_cleanup);
  _thread = thread;
  _worker = worker;
  track(thread, worker, this);
  thread->start();
}

}  // namespace update_dialog
