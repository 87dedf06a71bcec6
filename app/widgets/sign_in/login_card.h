// The sign-in look's card and its problem notice, shared by the log-in page and the gate pages.
// The card is a still, frosted dark rounded rectangle with a hairline edge and a faint highlight
// along its top, at whatever size its owner sets; the notice is a "!" in a ring, 60 × 60.
#pragma once

#include <QWidget>

namespace login_card {

class Card : public QWidget {
 public:
  // The corner radius, in pixels; also how far the top highlight stays from each end.
  static constexpr double RADIUS = 22.0;
  // How far the painted card stays inside the widget on every side.
  static constexpr double INSET = 3.0;

  explicit Card(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class Notice : public QWidget {
 public:
  static constexpr int SIZE = 60;
  explicit Notice(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(SIZE, SIZE); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace login_card
