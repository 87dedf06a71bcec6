// What the main window knows of the sign-in gate: its state, whether its hand-off into the app
// is still playing, and the two moments it reports.
#pragma once

#include <QObject>

#include <string>
#include <string_view>

namespace views {

// The gate's state once the app page is shown and usable.
inline constexpr std::string_view GATE_APP = "app";

class SignInGateBase : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual std::string state() const = 0;
  // The log-in-to-app hand-off overlay is still on screen.
  virtual bool handing_off() const = 0;

 signals:
  void usable_changed(bool usable);
  // The app is open and the hand-off has finished; only while the state is GATE_APP.
  void arrived();
};

}  // namespace views
