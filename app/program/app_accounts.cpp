// Account libraries: the question before this computer's lists join an account, the restart
// into another account's own library, and the app-reviewer demo.
#include <QPointer>

#include "program/app_notices.h"
#include "program/app_runtime.h"
#include "system/diagnostics.h"
#include "system/paths.h"

namespace app {

namespace {

// The demo's library and window; the window goes first, it reads the library (and flushes
// waiting ticks into it as it goes).
class DemoSession : public QObject {
 public:
  DemoSession(QObject* parent, reviewer::DemoStore demo) : QObject(parent), demo_(std::move(demo)) {
    window_ = std::make_unique<main_window::MainWindow>(*demo_.store);
  }
  ~DemoSession() override { window_.reset(); }
  main_window::MainWindow& window() { return *window_; }
  // Ends the window and hands the library over.
  reviewer::DemoStore end() {
    window_.reset();
    return std::move(demo_);
  }

 private:
  reviewer::DemoStore demo_;
  std::unique_ptr<main_window::MainWindow> window_;
};

}  // namespace

bool AppRuntime::_confirm_adopt(const std::string& email) {
  _stub("_confirm_adopt");
  return project_dialogs::factory().confirm(main.get(), accounts::adopt_question(email));
}

bool AppRuntime::_switch_library(const accounts::Session& session, const std::string& linked_email) {
  _stub("_switch_library");
  // A refused account id raises here, before anything is asked or changed.
  const std::string target = paths::library_for(session.user_id);
  if (_is_interactive() &&
      !project_dialogs::factory().confirm(main.get(), accounts::switch_question(session.email, linked_email)))
    return false;
  accounts::switch_active_library(target, *relauncher_);
  diagnostics::logger("velora.app").info("switching to the library for another account; relaunching");
  // The caller's slot finishes first.
  _after(0, "quit", [] { QCoreApplication::quit(); });
  return true;
}

void AppRuntime::open_reviewer_demo() {
  _stub("open_reviewer_demo");
  if (demo_window) {
    demo_window->raise();
    return;
  }
  if (!reviewer_) return;
  auto* session = new DemoSession(this, reviewer_->open_demo_store());
  main_window::MainWindow& window = session->window();
  window.setWindowTitle(QStringLiteral("Orvane (demo)"));
  demo_window = &window;
  connect(&window, &main_window::MainWindow::closed, &qapp_, &QCoreApplication::quit);
  QPointer<DemoSession> guard(session);
  connect(&qapp_, &QCoreApplication::aboutToQuit, session, [this, guard] {
    if (!guard) return;
    reviewer_->discard_demo(guard->end());
  });
  main->hide();
  for (auto& [id, w] : genre_windows)
    if (w) w->hide();
  window.show();
}

}  // namespace app
