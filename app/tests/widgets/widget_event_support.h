// Events the typed boxes' tests send: a wheel turn, and a parent that records the keys its
// children let through.
#pragma once

#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include <vector>

namespace widget_test {

// A wheel event at the widget's centre, delivered accepted as Qt does; true when the target
// took it (handled and left accepted).
inline bool send_wheel(QWidget* target, QPoint angle_delta) {
  const QPointF at = QRectF(target->rect()).center();
  QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), angle_delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  const bool taken = QCoreApplication::sendEvent(target, &wheel);
  return taken && wheel.isAccepted();
}

class KeyRecorder : public QWidget {
 public:
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

}  // namespace widget_test
