// The small painted button that adds another calendar: a calendar outline with a plus on an
// accent badge, on a faint square while the pointer is over it or it is held down, and the
// keyboard's ring round that square once Tab brings the focus. It keeps no state of its own: the
// painting asks Qt whether it is hovered and down.
#pragma once

#include <QAbstractButton>

class QPainter;

namespace theme {
struct ThemeTokens;
}

class AddCalendarButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int SIZE = 30;

  explicit AddCalendarButton(QWidget* parent = nullptr);

  // The button's face on a 30 x 30 area at the painter's origin. Enabled or not, it looks the same.
  static void paint_face(QPainter& painter, bool hovered, bool down, const theme::ThemeTokens& tokens);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};
