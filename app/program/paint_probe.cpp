/*
 * Measures how long a window takes to appear, and what it costs, when an environment variable
 * names an output file. arm puts an event filter on the window; its first paint queues a report,
 * which writes one line with the wall-clock time, widget count and peak memory, then ends the
 * event loop.
 */
#include "program/paint_probe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace paint_probe {

namespace {

// The process's peak resident size, from the kernel's own account.
long peak_kib() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  // "VmHWM:   5120 kB" loses its six-character label and padding, and the first word gives 5120.
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

class FirstPaint : public QObject {
 public:
  // The window is the parent, so it deletes the filter with itself.
  FirstPaint(QWidget* window, QString path) : QObject(window), path_(std::move(path)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      // Set before the report runs, since further paints may come first and would queue another.
      seen_ = true;
      // Once the paint event has been handled and the frame is out.
      QTimer::singleShot(0, this, [this] { report(); });
    }
    // The event is passed on, so the window still paints.
    return false;
  }

 private:
  void report() {
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    QFile out(path_);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      out.write(QByteArray::number(static_cast<qint64>(now)) + ' ' +
                QByteArray::number(QApplication::allWidgets().size()) + ' ' + QByteArray::number(peak_kib()) + '\n');
    QCoreApplication::exit(0);
  }

  QString path_;
  bool seen_ = false;
};

}  // namespace

void arm(QWidget* window) {
  const QString path = qEnvironmentVariable("ORVANE_FIRST_PAINT_PROBE");
  if (path.isEmpty() || !window) return;
  window->installEventFilter(new FirstPaint(window, path));
}

}  // namespace paint_probe
