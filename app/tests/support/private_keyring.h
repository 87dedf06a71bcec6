// A Secret Service of the test's own: gnome-keyring-daemon on a private bus, its keyrings in a
// temporary home, its login keyring made and unlocked with a password given on standard input.
// Ready once the service has its name on the bus; callers point DBUS_SESSION_BUS_ADDRESS at it.
#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include "tests/support/private_bus.h"

namespace app_testing {

class PrivateKeyring {
 public:
  PrivateKeyring() {
    const QString daemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
    if (daemon.isEmpty()) {
      missing_ = "gnome-keyring-daemon";
      return;
    }
    // Nothing of the person's own keyrings or runtime folder: the daemons see only the temp home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = home_.path();
    QDir(home).mkpath("data");
    QDir(home).mkpath("run");
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    bus_ = std::make_unique<PrivateBus>(env);
    if (bus_->address().isEmpty()) {
      missing_ = "dbus-daemon";
      return;
    }
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    keyring_.setProcessEnvironment(env);
    // Into a file, never a pipe: nobody reads a pipe here, and a full one would stall the daemon.
    keyring_.setStandardOutputFile(QProcess::nullDevice());
    keyring_.setStandardErrorFile(home + "/keyring.log");
    end_with_this_process(keyring_);
    keyring_.start(daemon, {"--foreground", "--components=secrets", "--unlock"});
    if (!keyring_.waitForStarted(10000)) {
      missing_ = "gnome-keyring-daemon (it did not start)";
      return;
    }
    // Written and closed now: without an event loop QProcess would keep both until one runs.
    keyring_.write("orvane-test-keyring\n");
    keyring_.waitForBytesWritten(5000);
    keyring_.closeWriteChannel();
    const QString name = "keyring-watch-" + QString::number(reinterpret_cast<quintptr>(this));
    {
      QDBusConnection watch = QDBusConnection::connectToBus(bus_->address(), name);
      QDeadlineTimer deadline(10000);
      while (!watch.interface()->isServiceRegistered("org.freedesktop.secrets") && !deadline.hasExpired() &&
             keyring_.state() == QProcess::Running) {
        QThread::msleep(20);
      }
      ready_ = watch.interface()->isServiceRegistered("org.freedesktop.secrets");
    }
    QDBusConnection::disconnectFromBus(name);
    if (!ready_) {
      QFile log(home + "/keyring.log");
      log.open(QIODevice::ReadOnly);
      missing_ = "gnome-keyring-daemon (no Secret Service on the bus: " + QString::fromLocal8Bit(log.readAll()).trimmed() + ")";
    }
  }
  ~PrivateKeyring() {
    keyring_.kill();
    keyring_.waitForFinished(5000);
  }
  PrivateKeyring(const PrivateKeyring&) = delete;
  PrivateKeyring& operator=(const PrivateKeyring&) = delete;

  bool ready() const { return ready_; }
  // What is missing when it is not ready.
  const QString& missing() const { return missing_; }
  QString address() const { return bus_ ? bus_->address() : QString(); }

 private:
  QTemporaryDir home_;
  std::unique_ptr<PrivateBus> bus_;
  QProcess keyring_;
  bool ready_ = false;
  QString missing_;
};

}  // namespace app_testing
