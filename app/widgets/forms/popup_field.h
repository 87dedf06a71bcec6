// The base of the form fields that open a popup: a capsule one field high with the value's text
// on the left and a small line icon at the right, opening its popup on a click. Tab focuses it,
// a mouse click never does; disabled, it shows no hover and never opens.
#pragma once

#include <QAbstractButton>

#include "widgets/controls.h"

class QPen;

class PopupField : public Hovering<QAbstractButton> {
  Q_OBJECT
 public:
  explicit PopupField(QWidget* parent = nullptr);

  QSize sizeHint() const override;

  // The value as the face shows it.
  virtual QString text_value() const;

 protected:
  // Runs on every click; returns when the popup has closed.
  virtual void _open() = 0;
  // Draws in the 24 px square at the right edge; the pen is set and the brush empty.
  virtual void _paint_icon(QPainter& painter, const QPen& pen);

  void paintEvent(QPaintEvent* event) override;
};
