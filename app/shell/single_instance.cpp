#include "shell/single_instance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <limits>

#include "shell/guarded_connect.h"
#include "system/diagnostics.h"
#include "system/paths.h"

namespace single_instance {

namespace {

QString in_data_folder(const char* name) { return QString::fromStdString((paths::support_dir() / name).string()); }

// Whether the lock file, in the lines QLockFile writes (process id, application, host, machine
// id, boot id), names a process that runs on this host since this boot. Empty, NUL-filled or
// garbled content, another host's name or an earlier boot's id names none. A file that cannot
// be read is taken as live: only its holder could say otherwise.
bool names_a_live_process_here(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return true;
  const QList<QByteArray> lines = f.read(4096).split('\n');
  bool ok = false;
  const qint64 pid = lines.value(0).toLongLong(&ok);
  if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  if (lines.size() < 3 || QString::fromUtf8(lines[2]) != QSysInfo::machineHostName()) return false;
  const QByteArray boot = lines.value(4);
  if (!boot.isEmpty() && !QSysInfo::bootUniqueId().isEmpty() && boot != QSysInfo::bootUniqueId()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Why the folder takes no file: the system's own words from a trial write.
std::string write_failure_in(const std::filesystem::path& folder) {
  const std::filesystem::path trial = folder / (".orvane-write-check-" + std::to_string(::getpid()));
  const int fd = ::open(trial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::strerror(errno);
  const char block[512] = {};
  const bool written = ::write(fd, block, sizeof block) == static_cast<ssize_t>(sizeof block);
  const int write_errno = errno;
  ::close(fd);
  ::unlink(trial.c_str());
  return written ? std::string("the lock file could not be written") : std::strerror(write_errno);
}

LockError lock_error(const std::string& cause) {
  return LockError("Orvane couldn't lock its data folder " + paths::support_dir().string() + ": " + cause + ".");
}

}  // namespace

std::unique_ptr<QLockFile> acquire() {
  if (!qEnvironmentVariableIsEmpty("ORVANE_ALLOW_MULTIPLE")) {
    auto unlocked = std::make_unique<QLockFile>(in_data_folder("orvane-dev.lock"));
    diagnostics::allow_rollover();
    return unlocked;
  }
  const QString file = in_data_folder("orvane.lock");
  // Reading or removing a FIFO there would wait for good.
  struct stat at {};
  if (::lstat(file.toLocal8Bit().constData(), &at) == 0 && !S_ISREG(at.st_mode))
    throw lock_error(file.toStdString() + " is not a regular file");
  auto lock = std::make_unique<QLockFile>(file);
  // Age never makes a lock stale: only content that names no live process here does. Qt sees
  // a dead process of this host itself; the rest is taken over here. The removal takes the
  // holder's own file lock first, so a live holder's file is never removed.
  lock->setStaleLockTime(0);
  bool held = lock->tryLock(0);
  if (!held && lock->error() == QLockFile::LockFailedError && !names_a_live_process_here(file))
    (void)lock->removeStaleLockFile();
  if (!held) held = lock->tryLock(LOCK_TRY_MS);
  if (!held) {
    if (lock->error() == QLockFile::LockFailedError) return nullptr;
    throw lock_error(write_failure_in(paths::support_dir()));
  }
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

bool hand_over_to_running_copy(int budget_ms) {
  QElapsedTimer clock;
  clock.start();
  while (true) {
    if (ask_running_copy_to_show()) return true;
    if (clock.elapsed() + HAND_OVER_PAUSE_MS >= budget_ms) return false;
    QThread::msleep(HAND_OVER_PAUSE_MS);
  }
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
