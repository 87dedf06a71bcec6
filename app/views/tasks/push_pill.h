// The outlined pill that pushes an overdue task forward: accent text on a faint accent outline,
// filled faintly and fully outlined under the pointer. Painted from the theme at each paint, so
// it needs no style sheet of its own and follows a theme change.
#pragma once

#include <QAbstractButton>

class PushPill : public QAbstractButton {
  Q_OBJECT
 public:
  PushPill(int days, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  bool hot() const { return hot_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int days_;
  bool hot_ = false;
};
