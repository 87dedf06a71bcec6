// The signals a desktop session and a terminal end a program with (SIGTERM at log-out or
// shut-down, SIGINT for Ctrl+C, SIGHUP when the terminal closes), turned into a quit on the main
// thread. The handler only writes a byte to a pipe; a listener on the main thread reads it from
// the event loop. A second signal, while the first waits or the program quits, ends the process
// at once as the signal itself would.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quit_signals {

// From now on the three signals are caught and kept for a listener. Safe to call again.
void catch_signals();
// The signals' own actions again: what is shown now (a start that failed) has nothing to save.
void release();

// Hears the caught signals, a signal caught before it was made included, once the event loop
// of the thread that made it runs: calls `quit` for them. Nothing without catch_signals().
class Listener : public QObject {
 public:
  explicit Listener(std::function<void()> quit, QObject* parent = nullptr);
  ~Listener() override;

 private:
  void _read();
  std::function<void()> quit_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quit_signals
