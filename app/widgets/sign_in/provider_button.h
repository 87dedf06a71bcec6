// The sign-in button of one sign-in method: a pill in the method's own colours with its mark and
// label, painted whole (no style sheet, style primitive or theme colour). Its motion is feedback
// alone: it lifts while the pointer is over it, presses in while a mouse button is held, and
// rings only focus that did not come from a click. The figures of a paint are pure functions of
// the widget's rect and the state, so tests read what the paint draws.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>
#include <array>
#include <optional>

#include "cloud/sign_in/providers.h"
#include "widgets/painted_text.h"

namespace login_parts {

struct PillShadow {
  QRectF rect;
  double radius;
  QColor color;
};

// The pill in a widget rect at hover and press amounts (0..1): 4 px in from the sides, 3 px from
// the top and 5 px from the bottom at rest, lifted up to 2 px by hover (none while pressed) and
// shrunk about its centre to 97.5 % by press. Its shadows drop 1 px, 4 px when fully lifted.
struct PillGeometry {
  QRectF pill;
  double radius;  // half the pill's height: its ends are half circles
  double lift;
  double drop;
  std::array<PillShadow, 3> shadows;  // painted in this order: widest and faintest first
  QColor highlight;                   // a 1 px pen, 0.5 px inside the pill's edge
};
PillGeometry pill_geometry(const QRectF& widget_rect, double hover, double press);

// The method's fill at `hover`: a dark fill (lightness below 128) lightens by up to 6 %, a light
// one darkens by up to 4 %, in whole-percent steps truncated toward zero; alpha 110 when disabled.
QColor pill_fill(const QColor& fill, double hover, bool enabled);

// The mark's 20 px square and the label's box (its text's advance + 4 wide, the pill's height),
// 12 px apart and centred together on the pill; a label wider than the pill overhangs both ends.
struct PillContent {
  QRectF mark;
  QRectF label;
};
PillContent pill_content(const QRectF& pill, int text_width);

// The focus ring's rect, 3.5 px outside the pill, and its pen.
QRectF focus_ring(const QRectF& pill);
QColor focus_ring_color();

class ProviderButton : public QAbstractButton {
  Q_OBJECT
 public:
  // The pill's height at rest at the minimum height, HEIGHT + 8.
  static constexpr int HEIGHT = 52;

  // What the painter reads besides focus and the enabled state.
  struct State {
    double hover = 0.0;
    double press = 0.0;
    bool ring = false;  // focus arrived some way other than a click
  };

  // `provider` as the registry hands it out: it must outlive the button. Its label is read
  // once, here; its colours and mark at every paint.
  explicit ProviderButton(const cloud::providers::AuthProvider& provider);

  const cloud::providers::AuthProvider& provider() const { return provider_; }
  const State& state() const { return state_; }
  // The running glide; empty once it stopped.
  QPointer<QVariantAnimation> glide() const { return glide_; }

  QSize sizeHint() const override;
  // The widget's font at 15 px, DemiBold: the label's.
  QFont _font() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend struct ProviderButtonTestAccess;

  // Glides both amounts from where they stand to `hover` and `press` (an amount not given holds
  // for this glide), stopping the glide before.
  void _glide(std::optional<double> hover, std::optional<double> press, int ms = 180);
  void paint_mark(QPainter& painter, const QRectF& square) const;

  const cloud::providers::AuthProvider& provider_;
  State state_;
  QPointer<QVariantAnimation> glide_;
  PaintedText label_;
};

}  // namespace login_parts
