// What the controls' tests share: a widget painted on a clear image (no window background), so
// a probe reads the control's own colours.
#pragma once

#include <QApplication>
#include <QImage>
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

}  // namespace widget_test
