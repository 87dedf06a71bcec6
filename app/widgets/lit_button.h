// The base of the header's hand-painted buttons: lit while the pointer is over it or while it is
// held down, worked out at every paint (no hover flag is kept); entering and leaving repaint.
#pragma once

#include <QAbstractButton>

class QPainter;

class LitButton : public QAbstractButton {
  Q_OBJECT

 public:
  using QAbstractButton::QAbstractButton;

  bool lit() const { return underMouse() || isDown(); }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

namespace lit_button {

inline constexpr double BACKDROP_RADIUS = 8.0;
// The faint white rounded square behind a lit 30 px icon button: α 22 of 255, radius 8.
void paint_backdrop(QPainter& painter, const QRectF& rect);

}  // namespace lit_button
