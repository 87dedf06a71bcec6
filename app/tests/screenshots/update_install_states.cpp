// The update controller's install screens over the real main window: a critical update whose
// download failed, counting down to its next try, and a finished download waiting under an open
// sheet ("Finish what you're doing…"). Each runs the real controller and its install worker over
// a download step of the picture's own, on a clock the picture holds still.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "tests/screenshots/screenshot_states.h"
#include "updates/self_update.h"
#include "widgets/sheet_messages.h"
#include "widgets/sign_in/fade_text.h"
#include "windows/main_window.h"
#include "windows/update/update_controller.h"

namespace shots {

namespace {

namespace fs = std::filesystem;

class ShotController : public update_dialog::UpdateController {
 public:
  using UpdateController::UpdateController;
  using UpdateController::_install;
  using UpdateController::_show_countdown;
  using UpdateController::_start_critical;
};

// A folder for the pictures' bundle and downloads, for the whole run.
const fs::path& scratch() {
  static QTemporaryDir folder;
  static const fs::path path = folder.path().toStdString();
  return path;
}

updates::UpdateInfo critical_entry() {
  return updates::UpdateInfo("1.8.0", "# Orvane 1.8.0", "https://example.com/Orvane.dmg", {}, {}, {},
                             "https://example.com/Orvane.zip", std::string(64, 'a'), "1.8.0");
}

// A controller of the window's own library, on a clock that stands at `now`, over the download
// step given; the swap and the quit do nothing.
ShotController* controller_over(main_window::MainWindow* window, std::shared_ptr<double> now,
                                update_dialog::DownloadStep download) {
  update_dialog::ControllerOptions options;
  options.clock = [now] { return *now; };
  options.resolve_feed = [] { return std::string("file:///nonexistent/orvane-screenshot-feed.json"); };
  options.download = std::move(download);
  options.running_bundle = [] { return std::optional<fs::path>(scratch() / "Applications" / "Orvane.app"); };
  options.can_install = [](const updates::UpdateInfo&, const std::optional<fs::path>&) { return true; };
  options.install_and_relaunch = [](const fs::path&, const fs::path&) {};
  options.leave = [] {};
  options.facts = updates::AppFacts{"1.7.6", "macos", [] { return true; }, [] { return false; }};
  return new ShotController(window, window->store(), std::move(options));
}

// The first failure of a critical update, three seconds into its ten-second wait.
QWidget* critical_countdown() {
  auto* w = static_cast<main_window::MainWindow*>(window_over_library({}));
  auto now = std::make_shared<double>(100.0);
  ShotController* c = controller_over(w, now, [](const updates::UpdateInfo&, const fs::path&, const self_update::Progress&)
                                                  -> fs::path {
    throw self_update::UpdateError("The download didn't finish (timed out).");
  });
  c->_start_critical(critical_entry());
  // The worker's failure arrives through the event loop.
  QElapsedTimer waited;
  waited.start();
  while (!c->_failed && waited.elapsed() < 5000) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  *now += 3;
  c->_show_countdown();
  return w;
}

// A finished download that waits for the open sheet; the clock stands still inside the check
// mark's time, so it never relaunches.
QWidget* finish_first() {
  auto* w = static_cast<main_window::MainWindow*>(window_over_library({}));
  auto now = std::make_shared<double>(100.0);
  ShotController* c =
      controller_over(w, now, [](const updates::UpdateInfo&, const fs::path& workdir, const self_update::Progress&) {
        const fs::path app = workdir / "unpacked" / "Orvane.app";
        fs::create_directories(app / "Contents" / "MacOS");
        return app;
      });
  QTimer::singleShot(0, w, [w, c] {
    QMessageBox* box = sheet::message_box(w, QMessageBox::Information, QStringLiteral("Orvane"),
                                          QStringLiteral("Keep at least one list."));
    box->show();
    c->_install(critical_entry());
    lay_over(w, box, 2400);
  });
  return w;
}

}  // namespace

void add_update_install_states(Registry& states) {
  states.push_back({"update-window-critical-countdown", false, [] { return critical_countdown(); }, false, 1400});
  states.push_back({"update-window-finish-first", false, [] { return finish_first(); }, false, 2800});
}

}  // namespace shots
