// Background life: the tray, its one-time hint, bringing the window back and the start that
// stays in the tray.
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include "program/app_runtime.h"
#include "shell/guarded_connect.h"

namespace app {

namespace {

// The application's tray, holding its own menu and icon. The menu entries and a click on the icon
// end in the two callbacks of TrayActions, copied into the connections so the caller's struct need
// not outlive the constructor.
class SystemTray : public Tray {
 public:
  explicit SystemTray(const TrayActions& actions) {
    icon_.setIcon(QApplication::windowIcon());
    icon_.setToolTip(QStringLiteral("Orvane"));
    QAction* show = menu_.addAction(QStringLiteral("Show Orvane"));
    QAction* quit = menu_.addAction(QStringLiteral("Quit Orvane"));
    guarded::guarded_connect(show, &QAction::triggered, &menu_, [call = actions.show] { call(); });
    guarded::guarded_connect(quit, &QAction::triggered, &menu_, [call = actions.quit] { call(); });
    guarded::guarded_connect(&icon_, &QSystemTrayIcon::activated, &menu_,
                             [call = actions.show](QSystemTrayIcon::ActivationReason reason) {
                               // Trigger is the plain click. A right click arrives as Context, and
                               // must open the menu without bringing the window up as well.
                               if (reason == QSystemTrayIcon::Trigger) call();
                             });
    icon_.setContextMenu(&menu_);
    icon_.show();
  }
  void show_message(const QString& title, const QString& text, int ms) override {
    icon_.showMessage(title, text, QSystemTrayIcon::Information, ms);
  }
  void set_icon(const QIcon& icon) override { icon_.setIcon(icon); }

 private:
  // Declared before the icon, so destroyed after it: setContextMenu takes no ownership, and the
  // icon must not outlive the menu it points to.
  QMenu menu_;
  QSystemTrayIcon icon_;
};

}  // namespace

std::unique_ptr<Tray> system_tray(const TrayActions& actions) {
#ifdef Q_OS_MACOS
  (void)actions;
  return nullptr;
#else
  // With no tray, the hint is skipped and show_at_start passes on that there is nowhere to stay.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
  return std::make_unique<SystemTray>(actions);
#endif
}

void AppRuntime::show_main() {
  // An open demo window takes precedence; the QPointer turns null once that widget is destroyed,
  // and main is used again.
  QWidget* window = demo_window ? demo_window.data() : main.get();
  if (!window) return;
  // show() alone leaves a minimized window minimized, while showNormal() on any other would undo a
  // maximized state.
  if (window->isMinimized()) window->showNormal();
  else window->show();
  window->raise();
  window->activateWindow();
}

void AppRuntime::_on_hidden_to_background() {
  if (!_tray) return;
  const std::string key(TRAY_HINT_KEY);
  // A missing key or a value other than "1" counts as not yet shown.
  if (store->get_meta(key) == std::optional<std::string>("1")) return;
  // Written first: a balloon the system does not show is not tried again.
  store->set_meta(key, std::string("1"));
  _tray->show_message(QStringLiteral("Orvane is still running"),
                      QStringLiteral("It's in the tray, so reminders keep coming. Right-click the icon to quit."),
                      TRAY_HINT_MS);
}

void AppRuntime::show_at_start(const QStringList& args) {
  if (background_start(args, _tray != nullptr, main->usable())) return;
  main->show();
}

}  // namespace app
