// The painted bin of a deletable task card: muted at rest, in the danger colour on a faint wash
// of it while the pointer is over it or it is held down. It knows nothing of the task; the card
// names it and answers its clicked.
#pragma once

#include <QAbstractButton>

class TrashButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int SIZE = 30;
  explicit TrashButton(QWidget* parent = nullptr);

  // Under the pointer or held down.
  bool hot() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};
