// The application object's tray behind a small interface, so tests can stand a tray where the
// machine has none.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "shell/scheduler.h"

namespace app {

// The tray icon the application keeps.
class Tray {
 public:
  virtual ~Tray() = default;
  // A balloon with the information icon, shown for `ms`.
  virtual void show_message(const QString& title, const QString& text, int ms) = 0;
  // The icon with live rings.
  virtual void set_icon(const QIcon& icon) { (void)icon; }
};

// What the tray's entries do.
struct TrayActions {
  std::function<void()> show;
  std::function<void()> quit;
};

// Makes the tray, or none where the system has no tray (or on macOS, where the Dock does its work).
using TrayFactory = std::function<std::unique_ptr<Tray>(const TrayActions& actions)>;
// The system tray: "Show Orvane" and "Quit Orvane" in its menu, a click shows the window.
std::unique_ptr<Tray> system_tray(const TrayActions& actions);

}  // namespace app
