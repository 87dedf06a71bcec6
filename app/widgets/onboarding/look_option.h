// The look step's choice of look: a checkable button drawn as a miniature of the app in the
// glass or the flat look, its name and a note under it, and the keyboard's ring inside its frame
// while Tab brought the focus. While on screen the miniature loops: the first task card is
// ticked off and back, and in glass the wallpaper drifts and a sheen sweeps across once per loop.
#pragma once

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;
class QTimer;

namespace widgets::onboarding {

class LookOption : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int GAP = 14;          // px between the two options of the row
  static constexpr double CYCLE = 3.6;    // s, one loop of the miniature
  static constexpr int TICK_MS = 33;      // repaint interval while looping
  static constexpr int HEIGHT = 214;
  static constexpr double RING_INSET = 5.0;  // px from the edge to the keyboard's ring
  static int width_px();                  // two options and their gap fill the content column

  LookOption(bool tahoe, const QString& title, const QString& note, QWidget* parent = nullptr);

  bool tahoe() const { return tahoe_; }
  const QString& title() const { return title_; }
  const QString& note() const { return note_; }
  // Seconds into the loop, 0 until it has first started.
  double phase() const;
  bool animating() const;
  // The miniature window, inside the frame.
  static QRectF screen();
  // Where the sheen's band is centred at `ph`, while it crosses; none at rest and once across.
  static std::optional<double> sheen_x(double ph);
  // Paints the whole picture at the current phase.
  void paint_picture(QPainter& painter) const;

  // Test and benchmark access: fixes the phase the picture is drawn at (none: the clock's).
  void _set_phase(std::optional<double> phase) { fixed_phase_ = phase; }
  QTimer* _timer() const { return timer_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool tahoe_;
  QString title_;
  QString note_;
  QElapsedTimer clock_;
  QTimer* timer_;
  std::optional<double> fixed_phase_;
};

}  // namespace widgets::onboarding
