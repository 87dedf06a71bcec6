// A D-Bus session bus of the test's own: a dbus-daemon started for the life of this object, in
// the given environment. Its address is empty when the daemon could not be started.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <sys/prctl.h>

#include <csignal>

namespace app_testing {

// A daemon of a test ends when the test's process does, even one that crashed or was killed.
inline void end_with_this_process(QProcess& daemon) {
  daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

class PrivateBus {
 public:
  explicit PrivateBus(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) return;
    process_.setProcessEnvironment(environment);
    // Its address comes on standard output; what it might complain of goes nowhere, so no
    // unread pipe can fill and stall it.
    process_.setStandardErrorFile(QProcess::nullDevice());
    end_with_this_process(process_);
    process_.start(daemon, {"--session", "--nofork", "--print-address"});
    if (!process_.waitForReadyRead(10000)) return;
    address_ = QString::fromUtf8(process_.readLine()).trimmed();
  }
  ~PrivateBus() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const QString& address() const { return address_; }

 private:
  QProcess process_;
  QString address_;
};

}  // namespace app_testing
