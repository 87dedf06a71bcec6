// What the summary header's tests share: counting events, pointing at a widget without moving a
// real pointer, driving a running animation to a chosen value, and finding coloured ink.
#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QImage>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

#include "tests/widgets/widget_test_support.h"

namespace header_test {

using widget_test::drop_stopped_animations;
using widget_test::EventCounter;

// What Qt does when the pointer arrives or leaves: the under-mouse flag, then the event.
inline void point_at(QWidget& w, bool inside) {
  w.setAttribute(Qt::WA_UnderMouse, inside);
  if (inside) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&w, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &leave);
  }
}

// Holds a running 0→1 animation at `value` (its curve made linear, so the time is the value).
inline void hold_at(QVariantAnimation* anim, double value) {
  anim->pause();
  anim->setEasingCurve(QEasingCurve::Linear);
  anim->setCurrentTime(static_cast<int>(value * anim->duration()));
}

struct Ink {
  double mean_y = 0;
  int strongest_alpha = 0;
  int pixels = 0;
};

// Pixels whose colour is mostly `channel` (0 red, 1 green, 2 blue) within the columns [x0, x1).
inline Ink ink_of(const QImage& image, int channel, int x0, int x1) {
  Ink ink;
  double sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = x0; x < x1 && x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int v[3] = {c.red(), c.green(), c.blue()};
      if (c.alpha() < 20 || v[channel] < 120) continue;
      if (v[(channel + 1) % 3] > 60 || v[(channel + 2) % 3] > 60) continue;
      ++ink.pixels;
      sum += y;
      ink.strongest_alpha = std::max(ink.strongest_alpha, c.alpha());
    }
  if (ink.pixels) ink.mean_y = sum / ink.pixels;
  return ink;
}

}  // namespace header_test
