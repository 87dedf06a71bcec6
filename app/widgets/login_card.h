// The sign-in look's card and its problem notice, shared by the log-in page and the gate pages.
// Plain widgets at their sizes: the card holds the page's panels, the notice stands above a
// problem's title. Neither paints anything of its own yet, so the backdrop shows through.
#pragma once

#include <QWidget>

namespace login_card {

class Card : public QWidget {
 public:
  explicit Card(QWidget* parent = nullptr) : QWidget(parent) {}
};

class Notice : public QWidget {
 public:
  static constexpr int SIZE = 60;
  explicit Notice(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(SIZE, SIZE); }
};

}  // namespace login_card
