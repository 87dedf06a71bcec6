// The painted options button: a gear, brighter on a faint square while the pointer is over it
// or it is held down. Owners name it and open their own menu from `clicked`.
#pragma once

#include <QAbstractButton>
#include <QPainterPath>

class GearButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int SIZE = 30;

  explicit GearButton(QWidget* parent = nullptr);

  // The gear's shape around `center`: eight flat teeth on a 6 px body, less a 2.6 px hole.
  static QPainterPath gear_path(QPointF center);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};
