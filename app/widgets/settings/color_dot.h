// A round button in a list's colour. A ring marks the current choice (`ringed`) or the pointer
// over it; the keyboard's focus wears the accent ring every control wears, round the dot, with
// the other ring then just inside it. While a ring shows the disc shrinks to leave a gap inside
// it. A colour text that does not read as a colour paints in the accent.
#pragma once

#include <QAbstractButton>
#include <QString>

class ColorDot : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ColorDot(const QString& colour, int size = 22, QWidget* parent = nullptr);

  // Repaints at once.
  void set_colour(const QString& colour);

  QString colour;
  // The owner sets it directly; it shows at the next repaint.
  bool ringed = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
