// What the controls' tests share: a widget painted on a clear image (no window background), so
// a probe reads the control's own colours.
#pragma once

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWidget>

#include "tests/look/look_test_support.h"

namespace widget_test {

inline QImage paint(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Puts the widget in the state a painter reads: under the pointer (no real pointer offscreen),
// holding the focus of its own shown and active window. True when both took.
inline bool pose(QWidget& widget, bool hover, bool focus) {
  widget.setAttribute(Qt::WA_UnderMouse, hover);
  if (!focus) return true;
  widget.show();
  QApplication::setActiveWindow(&widget);
  widget.setFocus();
  return widget.hasFocus();
}

// Counts the events of one type a watched object receives (paints, style changes).
class EventCounter : public QObject {
 public:
  explicit EventCounter(QEvent::Type type) : type_(type) {}
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == type_) ++count;
    return false;
  }

 private:
  QEvent::Type type_;
};

// Deletes the animations that stopped, as the next pass of the event loop would.
inline void drop_stopped_animations() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The most opaque pixel of a box of the image (clear when there is none): the colour of text
// drawn in it, away from its anti-aliased edges.
inline QColor strongest_ink(const QImage& image, int x0, int x1, int y0, int y1) {
  QColor best(0, 0, 0, 0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (qAlpha(image.pixel(x, y)) > best.alpha()) best = QColor::fromRgba(image.pixel(x, y));
  return best;
}

}  // namespace widget_test
