// The on/off switch: a capsule track and a knob that slides between its two places. A plain
// widget, not a button: no clicked signal; a left-button release toggles, and so does Space
// while it holds the focus, which Tab brings it with the keyboard's ring round its track. The
// widget keeps room round the track for that ring, so no layout's edge clips it.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

namespace theme {
struct ThemeTokens;
}

class ToggleSwitch : public QWidget {
  Q_OBJECT
 public:
  static constexpr int TRACK_WIDTH = 42;
  static constexpr int TRACK_HEIGHT = 24;
  static constexpr int RING_ROOM = 3;  // px between the track and the widget's edge, where the ring lies
  static constexpr int INSET = 3;      // the knob's distance from every edge of the track, in both places

  explicit ToggleSwitch(QWidget* parent = nullptr, bool checked = false);

  bool isChecked() const { return checked_; }
  // Emits toggled only on a real change and while signals are not blocked.
  void setChecked(bool checked);
  // 0.0 off (knob left) to 1.0 on (knob right); trails the state while the knob slides.
  double knob_position() const { return pos_; }
  QPointer<QVariantAnimation> slide_animation() const { return anim_; }

 signals:
  void toggled(bool checked);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _slide(double target);
  QRectF _track() const;

  bool checked_;
  double pos_;
  QPointer<QVariantAnimation> anim_;
};

// The track colour at a knob position: off (white at alpha 40) to `on`, channels truncated.
QColor _switch_track_color(const QColor& on, double position);
// The knob's colour at a knob position: the theme's text off, the ink that reads on the accent on.
QColor _switch_knob_color(const theme::ThemeTokens& t, double position);
