// The other process of the in-place update's end-to-end test: the real main window with the
// real update controller, whose launch check reads a critical feed over TLS, downloads,
// verifies and unpacks the zipped bundle, starts the swap script and quits. The test names the
// feed, the stand-in bundle, the test authority and the library in the environment:
//   ORVANE_E2E_FEED        the feed's https address
//   ORVANE_E2E_BUNDLE      the bundle this process pretends to run from
//   ORVANE_E2E_AUTHORITY   a PEM file the TLS trust list takes in
//   ORVANE_E2E_LIBRARY     the library file
// It prints "locked" once the critical update has locked the menus, and exits 0 by itself
// after the swap has started; anything that hangs ends it with 3.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cloud/http/http_trust.h"
#include "seam/store.h"
#include "system/identity.h"
#include "system/prefs.h"
#include "tests/windows/window_test_support.h"
#include "widgets/sign_in/fade_text.h"
#include "windows/main_window.h"
#include "windows/update/update_controller.h"

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "update child: %s\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(3);
}

// The window's parts, stand-ins but for the real update controller over the test's bundle.
class Parts : public window_testing::ForwardingParts {
 public:
  update_dialog::UpdateControllerBase* update_controller(QWidget* window, store::Store& store) override {
    update_dialog::ControllerOptions options;
    options.resolve_feed = [] { return env("ORVANE_E2E_FEED"); };
    options.running_bundle = [] { return std::optional<std::filesystem::path>(env("ORVANE_E2E_BUNDLE")); };
    // A frozen Mac build of this version; the rest is the program's own.
    options.facts = updates::AppFacts{std::string(identity::VERSION), "macos", [] { return true; },
                                      [] { return false; }};
    return new update_dialog::UpdateController(window, store, std::move(options));
  }
};

// Every menu action but About and Quit is off.
bool menus_locked(QWidget* window) {
  auto* bar = qobject_cast<QMenuBar*>(static_cast<QMainWindow*>(window)->menuWidget());
  if (!bar) return false;
  int locked = 0;
  for (QAction* top : bar->actions()) {
    if (!top->menu()) continue;
    for (QAction* action : top->menu()->actions()) {
      if (action->isSeparator() || action->menu()) continue;
      const QString text = action->text().remove('&');
      const bool kept = text.startsWith("About") || text.startsWith("Quit") || action->menuRole() == QAction::QuitRole ||
                        action->menuRole() == QAction::AboutRole;
      if (!kept && action->isEnabled()) return false;
      locked += !kept;
    }
  }
  return locked > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::ifstream pem_file(env("ORVANE_E2E_AUTHORITY"));
  const std::string pem((std::istreambuf_iterator<char>(pem_file)), {});
  if (pem.empty() || !cloud::http::trust_extra(pem)) fail("no test authority");
  const std::filesystem::path library = env("ORVANE_E2E_LIBRARY");
  store::set_database_path([library] { return library; });

  int status = 0;
  {
    store::Store store;
    prefs::set_reader([&store](const std::string& key) { return store.get_meta(key); });
    Parts parts;
    main_window::MainWindow window(store, nullptr, {.require_login = false, .parts = &parts});
    QObject::connect(window.updates(), &update_dialog::UpdateControllerBase::critical_changed, &window,
                     [&window](bool active) {
                       // The window locks in its own handler of the same signal; look after it.
                       QTimer::singleShot(0, &window, [&window, active] {
                         if (active && menus_locked(&window)) std::printf("locked\n");
                         std::fflush(stdout);
                       });
                     });
    QTimer::singleShot(45000, [&window] {
      auto* updates = static_cast<update_dialog::UpdateController*>(window.updates());
      const auto* panel = updates->panel();
      fail("no relaunch within 45 s; panel " + (panel ? panel->mode() + ": " + panel->status_line()->text() : QString("none")).toStdString());
    });
    window.show();
    status = app.exec();
    prefs::set_reader({});
  }
  return status;
}
