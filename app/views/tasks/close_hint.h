// The open composer's close button: a round cross that widens leftward into "Press Esc" while
// the pointer is over it, so people learn the key. Tab reaches it (a click never focuses it),
// ringed round its pill, and a press counts only where the pill already reaches.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>

class CloseHint : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int SIZE = 24;
  static constexpr int GLIDE_MS = 180;
  static inline const QString TEXT = QStringLiteral("Press Esc");

  explicit CloseHint(QWidget* parent = nullptr);

  // The widened width: the text in the hint's 12 px DemiBold font plus 11 px on each side.
  int wide_width() const;
  double hover() const { return hover_; }
  // Shows a level at once, stopping a glide.
  void set_hover(double level);

  // Eases from the level reached to `target`, stopping the glide before.
  void _glide(double target);
  // The visible capsule: anchored at the right, from the 24 px square to the whole widget.
  QRectF _pill() const;
  // The cross's and the text's colour at the present level.
  QColor _ink() const;

 protected:
  bool hitButton(const QPoint& pos) const override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont text_font() const;

  double hover_ = 0.0;
  QPointer<QVariantAnimation> anim_;
};
