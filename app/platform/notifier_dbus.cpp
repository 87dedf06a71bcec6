#include "platform/notifier_dbus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage method(const QString& name) { return QDBusMessage::createMethodCall(kService, kPath, kInterface, name); }

// Asked of the bus itself, which answers at once; the notification service may be started on
// demand and so need not be running yet.
bool service_present(QDBusConnection& bus) {
  QDBusConnectionInterface* names = bus.interface();
  if (!names) return false;
  if (names->isServiceRegistered(kService).value()) return true;
  const QDBusReply<QStringList> activatable = bus.call(
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
  return activatable.isValid() && activatable.value().contains(kService);
}

}  // namespace

DBusNotifier::DBusNotifier(QDBusConnection bus) : bus_(std::move(bus)) {
  if (!bus_.isConnected()) return;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(method(QStringLiteral("GetCapabilities"))), &context_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                   [flag = body_markup_](QDBusPendingCallWatcher* w) {
                     const QDBusPendingReply<QStringList> caps = *w;
                     if (caps.isValid()) *flag = caps.value().contains(QStringLiteral("body-markup"));
                     w->deleteLater();
                   });
}

DBusNotifier::~DBusNotifier() = default;

bool DBusNotifier::notify(const Notice& notice) {
  if (!bus_.isConnected() || !service_present(bus_)) return false;
  // The summary is plain text by definition; the body is markup where the service reads it,
  // and nothing in a notice may become markup there.
  QDBusMessage call = method(QStringLiteral("Notify"));
  call << QStringLiteral("Orvane") << 0u << QString() << notice.title
       << (*body_markup_ ? escape_markup(notice.subtitle) : notice.subtitle) << QStringList() << QVariantMap() << 8000;
  // Sent without waiting for the answer: posting a notice never blocks on the service.
  return bus_.send(call);
}

}  // namespace platform
