// The application object's timers and tray behind small interfaces, so tests can record the
// single shots it arms and fire them, and stand a tray where the machine has none.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace app {

// Arms single-shot calls on the main thread. `what` names the call for the tests' records.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual void single_shot(int ms, QObject* context, const char* what, std::function<void()> call) = 0;
};

// Qt's own single shots; the call is guarded, so a failure is logged and the loop goes on.
class QtScheduler : public Scheduler {
 public:
  void single_shot(int ms, QObject* context, const char* what, std::function<void()> call) override;
};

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
