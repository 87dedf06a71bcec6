/*
 * Carries a signal from its handler to an event loop through a pipe. catch_signals() must run
 * before a Listener is made, since a Listener that finds no pipe watches nothing. The pipe and the
 * caught flag belong to the whole process and are not reset, so once one signal has been caught,
 * the next takes its default action even if catch_signals() ran again.
 */
#include "platform/quit_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include "system/diagnostics.h"

namespace quit_signals {

namespace {

#ifdef Q_OS_UNIX
constexpr std::array<int, 3> SIGNALS = {SIGTERM, SIGINT, SIGHUP};

int pipe_fds[2] = {-1, -1};
volatile std::sig_atomic_t caught = 0;

// Async-signal-safe calls only.
void on_signal(int number) {
  if (caught) {
    std::signal(number, SIG_DFL);
    // Delivered once this handler returns, with the signal's own action.
    std::raise(number);
    return;
  }
  caught = 1;
  // write() may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const char byte = static_cast<char>(number);
  // A full pipe already holds a byte for the listener.
  [[maybe_unused]] const ssize_t written = ::write(pipe_fds[1], &byte, 1);
  errno = saved;
}
#endif

}  // namespace

void catch_signals() {
#ifdef Q_OS_UNIX
  // A repeated call keeps the existing pipe. Non-blocking mode stops the handler from hanging on a
  // full pipe and lets the read loop in _read() end when the pipe is empty.
  if (pipe_fds[0] < 0 && ::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_fds[0] = pipe_fds[1] = -1;
    diagnostics::logger().error("signals keep their own action: no pipe");
    return;
  }
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // One handler at a time: a second signal waits for the first's byte.
  for (int number : SIGNALS) sigaddset(&action.sa_mask, number);
  action.sa_flags = SA_RESTART;
  for (int number : SIGNALS) sigaction(number, &action, nullptr);
#endif
}

void release() {
#ifdef Q_OS_UNIX
  for (int number : SIGNALS) std::signal(number, SIG_DFL);
#endif
}

Listener::Listener(std::function<void()> quit, QObject* parent) : QObject(parent), quit_(std::move(quit)) {
#ifdef Q_OS_UNIX
  if (pipe_fds[0] < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipe_fds[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { _read(); });
#endif
}

Listener::~Listener() = default;

void Listener::_read() {
#ifdef Q_OS_UNIX
  char bytes[16];
  // Drains the pipe, so several waiting bytes lead to one quit_() call; their values are not
  // looked at.
  bool heard = false;
  while (::read(pipe_fds[0], bytes, sizeof bytes) > 0) heard = true;
  if (!heard) return;
  diagnostics::logger().info("quitting: asked by a signal");
  // Exceptions must not pass from a slot into Qt's event loop.
  try {
    quit_();
  } catch (...) {
    diagnostics::logger().exception("uncaught exception");
  }
#endif
}

}  // namespace quit_signals
