#include "notifier_dbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage method(const QString& name) { return QDBusMessage::createMethodCall(kService, kPath, kInterface, name); }

}  // namespace

bool DBusNotifier::notify(const Notice& notice) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  if (!body_markup_) {
    // Also starts a service that the bus activates on demand; fails fast when there is none.
    const QDBusReply<QStringList> caps = bus.call(method(QStringLiteral("GetCapabilities")), QDBus::Block, 2000);
    if (!caps.isValid()) return false;
    body_markup_ = caps.value().contains(QStringLiteral("body-markup"));
  }
  // The summary is plain text by definition; the body is markup where the service says so,
  // and a calendar's title must not become markup there.
  QDBusMessage call = method(QStringLiteral("Notify"));
  call << QStringLiteral("Orvane") << 0u << QString() << notice.title
       << (*body_markup_ ? escape_markup(notice.subtitle) : notice.subtitle) << QStringList() << QVariantMap()
       << 8000;
  // Sent without waiting for the answer: posting a notice never blocks the main thread.
  return bus.send(call);
}

}  // namespace platform
