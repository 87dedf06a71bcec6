// The launch, step by step. The order matters: the log first, the lock before anything reads
// the data folder, the health check before anything opens the library.
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>

#include "cloud/controller/controller.h"
#include "platform/quit_signals.h"
#include "platform/text_locale.h"
#include "program/app.h"
#include "program/app_notices.h"
#include "shell/safety.h"
#include "shell/single_instance.h"
#include "system/diagnostics.h"
#include "system/paths.h"

namespace app {

namespace {

// Where the details are: the log file, else its folder, else nowhere the user could look.
QString details_place() {
  std::error_code ec;
  try {
    const std::filesystem::path file = diagnostics::log_path();
    if (std::filesystem::is_regular_file(file, ec)) return QString::fromStdString(file.string());
    if (std::filesystem::is_directory(file.parent_path(), ec)) return QString::fromStdString(file.parent_path().string());
  } catch (...) {
    // No data folder for a log: nothing to name.
  }
  return {};
}

int fail_start(int& argc, char** argv, const std::exception_ptr& failure) {
  diagnostics::logger("velora.app").exception("startup failed", failure);
  // Nothing to save: a signal ends the notice at once.
  quit_signals::release();
  std::unique_ptr<QApplication> plain;
  if (!QCoreApplication::instance()) {
    plain = std::make_unique<QApplication>(argc, argv);
    text_locale::use_utf8_characters();
  }
  std::optional<std::filesystem::path> library;
  try {
    library = paths::database_path();
  } catch (...) {
    // No data folder to name.
  }
  _notice(QStringLiteral("Orvane couldn't start"), _start_failure_text(failure, library, details_place()), true);
  return 1;
}

}  // namespace

int run(int& argc, char** argv) {
  if (!diagnostics::setup_logging())
    std::fprintf(stderr, "Orvane runs without a log: %s\n", diagnostics::setup_failure().c_str());
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

  std::unique_ptr<QLockFile> lock;
  try {
    lock = single_instance::acquire();
  } catch (...) {
    // No data folder to lock, or a lock that cannot be written: nothing could be opened either.
    // A lock a live copy holds answers none rather than failing, so no copy writes this log:
    // this one may roll it over, and the failure's trace lands in the file the notice names.
    diagnostics::allow_rollover();
    return fail_start(argc, argv, std::current_exception());
  }
  if (!lock) {
    QApplication plain(argc, argv);
    text_locale::use_utf8_characters();
    if (single_instance::hand_over_to_running_copy()) return 0;
    // A copy without an account service holds a library of its own, no account's data.
    _notice(QStringLiteral("Orvane is already running"), _already_running_text());
    return 0;
  }

  // From here a signal quits as the Quit command does, one during the start once it is over.
  quit_signals::catch_signals();

  std::optional<safety::Recovery> recovery;
  std::unique_ptr<OrvaneApplication> application;
  try {
    if (!safety::is_healthy(paths::database_path())) recovery = safety::recover(paths::database_path());
    application = std::make_unique<OrvaneApplication>(argc, argv);
  } catch (...) {
    return fail_start(argc, argv, std::current_exception());
  }
  application->runtime()._instance_lock = std::move(lock);
  if (recovery) {
    const QString title = _recovery_title(*recovery);
    const QString text = _explain_recovery(*recovery);
    OrvaneApplication* running = application.get();
    QTimer::singleShot(RECOVERY_NOTICE_MS, running, [running, title, text] {
      try {
        _notice_over(running->runtime().main.get(), title, text);
      } catch (...) {
        diagnostics::logger().exception("uncaught exception");
      }
    });
  }
  const int status = application->run();
  // The quit's work is done: the windows saved, the lock file gone.
  application.reset();
  if (cloud::controller::merges_under_way() > 0) {
    // The exit's clean-up would pull the library code from under the merge still running: the
    // process ends under it as a kill would, and the next sync finishes what it left.
    diagnostics::logger().info("quitting during a sync's merge: the next sync finishes it");
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace app
