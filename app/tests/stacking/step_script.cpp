#include "tests/stacking/step_script.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace step_script {

namespace {

constexpr int POLL_MS = 20;

// Closes the pop-up open, else the topmost sheet; true while one was open. A pop-up first: its
// loop runs inside the sheet's, which can end only once the pop-up's has.
bool close_top_sheet() {
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    return true;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  else modal->close();
  return true;
}

}  // namespace

QString run(const std::vector<Step>& steps, int deadline_ms) {
  QString failure;
  std::size_t next = 0;
  bool closing = false;
  QElapsedTimer since;
  since.start();
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(POLL_MS);
  // The sheets' own loops run inside this one: it returns only once they have all ended.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (closing) {
      if (!close_top_sheet()) {
        poll.stop();
        loop.quit();
      }
      return;
    }
    if (next == steps.size()) {
      closing = true;
      return;
    }
    const Step& step = steps[next];
    if (step.ready && !step.ready()) {
      if (since.elapsed() > deadline_ms) {
        failure = QStringLiteral("waited in vain for ") + step.waits_for;
        closing = true;
      }
      return;
    }
    ++next;
    since.restart();
    if (step.then) QTimer::singleShot(0, &loop, step.then);
  });
  poll.start();
  loop.exec();
  return failure;
}

}  // namespace step_script
