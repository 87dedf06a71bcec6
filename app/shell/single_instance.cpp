#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QStandardPaths>

#include "shell/paths.h"
#include "shell/diagnostics.h"
#include "shell/guarded_connect.h"

namespace single_instance {

namespace {

QString in_data_folder(const char* name) { return QString::fromStdString((paths::support_dir() / name).string()); }

}  // namespace

std::unique_ptr<QLockFile> acquire() {
  if (!qEnvironmentVariableIsEmpty("ORVANE_ALLOW_MULTIPLE")) {
    auto unlocked = std::make_unique<QLockFile>(in_data_folder("orvane-dev.lock"));
    diagnostics::allow_rollover();
    return unlocked;
  }
  auto lock = std::make_unique<QLockFile>(in_data_folder("orvane.lock"));
  // Age never makes a lock stale: only a recorded process that no longer runs does.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(LOCK_TRY_MS)) return nullptr;
  diagnostics::allow_rollover();
  return lock;
}

QString server_name() {
  const QByteArray path = QByteArray::fromStdString(paths::support_dir().string());
  const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex();
  return QStringLiteral("orvane-") + QString::fromLatin1(digest.left(12));
}

QString server_path() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) return {};
  return runtime + QLatin1Char('/') + server_name();
}

bool ask_running_copy_to_show(int timeout_ms) {
  const QString path = server_path();
  if (path.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(timeout_ms)) return false;
  const qint64 written = socket.write("show\n", 5);
  socket.flush();
  if (socket.bytesToWrite() > 0) socket.waitForBytesWritten(timeout_ms);
  const bool handed_over = written > 0 && socket.bytesToWrite() == 0;
  socket.disconnectFromServer();
  return handed_over;
}

std::unique_ptr<QLocalServer> listen(std::function<void()> on_show) {
  const QString path = server_path();
  // Only the lock holder gets here, so a socket left at the name is a crashed copy's.
  if (!path.isEmpty()) QLocalServer::removeServer(path);
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (path.isEmpty() || !server->listen(path)) return server;
  QLocalServer* raw = server.get();
  guarded::guarded_connect(raw, &QLocalServer::newConnection, raw, [raw, on_show] {
    while (raw->hasPendingConnections()) {
      QLocalSocket* connection = raw->nextPendingConnection();
      QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
      // One read per connection: "show" split over two pieces is not a request.
      guarded::guarded_connect(
          connection, &QLocalSocket::readyRead, connection,
          [connection, on_show] {
            const bool show = connection->readAll().contains("show");
            connection->disconnectFromServer();
            if (show && on_show) on_show();
          },
          Qt::ConnectionType(Qt::AutoConnection | Qt::SingleShotConnection));
    }
  });
  return server;
}

}  // namespace single_instance
