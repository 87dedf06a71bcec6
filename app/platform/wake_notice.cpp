/*
 * Turns logind's PrepareForSleep signal into woke(), through one subscription made in the
 * constructor.
 */
#include "platform/wake_notice.h"

#include <QDBusConnection>

namespace platform {

namespace {

class LogindWakeNotice : public WakeNotice {
  Q_OBJECT

 public:
  LogindWakeNotice() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    // The signal and slot are matched by text at run time, so the slot's name and bool argument
    // must agree with SLOT's.
    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                SLOT(_on_prepare_for_sleep(bool)));
  }

 private slots:
  void _on_prepare_for_sleep(bool going_to_sleep) {
    // logind signals twice per suspend, true before it and false after; the second is the wake.
    if (!going_to_sleep) emit woke();
  }
};

}  // namespace

std::unique_ptr<WakeNotice> system_wake_notice() { return std::make_unique<LogindWakeNotice>(); }

}  // namespace platform

#include "wake_notice.moc"
