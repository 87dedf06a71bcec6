// What the controls' tests share: a widget painted on a clear image (no window background), so
// a probe reads the control's own colours.
#pragma once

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

}  // namespace widget_test
