// The desktop notification service form, against a bus daemon of the test's own with a
// stand-in notification service on it.
#include <gtest/gtest.h>
#include <tests_require.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QTest>
#include <QVariantMap>

#include "platform/notifier_dbus.h"
#include "tests/support/app_test_support.h"
#include "tests/support/private_bus.h"

namespace {

// What a notification service is asked, recorded.
class StandInNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // The capabilities are fixed for the life of the object; the test picks them to play a service
  // with or without markup.
  explicit StandInNotifications(QStringList caps, QObject* parent = nullptr)
      : QObject(parent), caps_(std::move(caps)) {}
  struct Call {
    QString app, summary, body;
    int timeout;
  };
  std::vector<Call> calls;

 public slots:
  QStringList GetCapabilities() { return caps_; }
  // The parameter types form the D-Bus signature of the method, so the unused ones must stay,
  // unnamed, for a call to find this slot.
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
              const QVariantMap&, int timeout) {
    calls.push_back({app, summary, body, timeout});
    // The count after the push serves as the notification id, so ids start at 1 and 0 is not given
    // out.
    return static_cast<uint>(calls.size());
  }

 private:
  QStringList caps_;
};

TEST(DesktopNotificationService, PostsTitleAndEscapedTextToTheService) {
  for (const bool markup : {true, false}) {
    SCOPED_TRACE(markup ? "service reads markup" : "plain service");
    // Each round gets a fresh daemon, so no service name or object is left over from the round
    // before.
    app_testing::PrivateBus daemon;
    TESTS_REQUIRE(!daemon.address().isEmpty(), "dbus-daemon");
    const QString tag = markup ? "m" : "p";
    // Qt keeps connections by name, hence the tag that tells the rounds apart. Service and client
    // use separate connections, so the messages really cross the bus.
    QDBusConnection service_side = QDBusConnection::connectToBus(daemon.address(), "service-" + tag);
    QDBusConnection client_side = QDBusConnection::connectToBus(daemon.address(), "client-" + tag);
    ASSERT_TRUE(service_side.isConnected() && client_side.isConnected());

    platform::DBusNotifier early(client_side);
    EXPECT_FALSE(early.notify({"Pay rent", "Due today"}));  // nothing on the bus yet

    StandInNotifications service(markup ? QStringList{"body", "body-markup"} : QStringList{"body"});
    // The object is exported before the name is claimed, so whoever sees the name appear finds
    // something there to answer.
    ASSERT_TRUE(
        service_side.registerObject("/org/freedesktop/Notifications", &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service_side.registerService("org.freedesktop.Notifications"));

    platform::DBusNotifier notifier(client_side);
    // One limit of ten seconds covers both waits. The service lives in this same thread, so the
    // waits must run the event loop with qWait; a plain sleep would keep it from ever answering.
    QDeadlineTimer deadline(10000);
    while (notifier.body_markup() != markup && !deadline.hasExpired()) QTest::qWait(10);
    EXPECT_EQ(notifier.body_markup(), markup);

    EXPECT_TRUE(notifier.notify({"Tom & <b>Jerry</b>", "Due <soon> & now"}));
    while (service.calls.empty() && !deadline.hasExpired()) QTest::qWait(10);
    ASSERT_EQ(service.calls.size(), 1u);
    EXPECT_EQ(service.calls[0].app, "Orvane");
    EXPECT_EQ(service.calls[0].summary, "Tom & <b>Jerry</b>");  // plain text by definition
    // The body is escaped only for a service that lists body-markup; a plain one would show the
    // entities to the user as they stand.
    EXPECT_EQ(service.calls[0].body, markup ? "Due &lt;soon&gt; &amp; now" : "Due <soon> & now");
    EXPECT_EQ(service.calls[0].timeout, 8000);

    service_side.unregisterService("org.freedesktop.Notifications");
    QDBusConnection::disconnectFromBus("service-" + tag);
    QDBusConnection::disconnectFromBus("client-" + tag);
  }
}

// The socket path lies in a fresh folder where nothing listens, so the connection is never made
// and notify has to answer false.
TEST(DesktopNotificationService, WithoutABusItReportsItCannotPost) {
  app_testing::TempDir dir;
  QDBusConnection nowhere = QDBusConnection::connectToBus(
      "unix:path=" + QString::fromStdString(dir.file("no-bus").string()), "nowhere");
  platform::DBusNotifier notifier(nowhere);
  EXPECT_FALSE(notifier.notify({"Pay rent", "Due today"}));
  QDBusConnection::disconnectFromBus("nowhere");
}

}  // namespace

#include "test_notifications_dbus.moc"
