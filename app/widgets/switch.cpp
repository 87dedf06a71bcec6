/*
 * Keeps the switch's logical state apart from the knob position that is painted. Mouse and key
 * input go through setChecked(), which flips the state at once and has _slide() move the position
 * after it. Each paint derives the track colour, the knob colour and the knob's place from that
 * one position, so they change together.
 */
#include "widgets/switch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/key_focus.h"

ToggleSwitch::ToggleSwitch(QWidget* parent, bool checked)
    : QWidget(parent), checked_(checked), pos_(checked ? 1.0 : 0.0) {
  setFixedSize(TRACK_WIDTH + 2 * RING_ROOM, TRACK_HEIGHT + 2 * RING_ROOM);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  key_focus::wear_ring(this);
}

// The state is stored before the signal goes out, so a slot that reads isChecked() sees the new
// value, though the knob may still be sliding.
void ToggleSwitch::setChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  _slide(checked ? 1.0 : 0.0);
  if (!signalsBlocked()) emit toggled(checked_);
}

// Starts from the knob's present place: a switch flipped back at 0.4 slides from 0.4, without a
// jump. A hidden widget takes the target at once. The pointer turns null when a finished slide is
// deleted, hence the test before stop().
void ToggleSwitch::_slide(double target) {
  if (anim_) anim_->stop();
  if (!isVisible()) {
    pos_ = target;
    update();
    return;
  }
  auto* a = new QVariantAnimation(this);
  a->setStartValue(pos_);
  a->setEndValue(target);
  a->setDuration(160);
  a->setEasingCurve(QEasingCurve::OutCubic);
  connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    pos_ = v.toDouble();
    update();
  });
  // A stopped slide is never used again.
  connect(a, &QAbstractAnimation::finished, a, &QObject::deleteLater);
  anim_ = a;
  a->start();
}

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) setChecked(!checked_);
  QWidget::mouseReleaseEvent(event);
}

void ToggleSwitch::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Repeats of a held Space are swallowed here, so holding the key toggles once.
  if (!event->isAutoRepeat()) setChecked(!checked_);
}

QColor _switch_track_color(const QColor& on, double position) {
  const QColor off(255, 255, 255, 40);
  // Halfway to an opaque accent, alpha is 40 + 215 × 0.5 = 147.5, cut to 147.
  auto ch = [position](int a, int b) { return static_cast<int>(a + (b - a) * position); };
  return QColor(ch(off.red(), on.red()), ch(off.green(), on.green()), ch(off.blue(), on.blue()),
                ch(off.alpha(), on.alpha()));
}

QRectF ToggleSwitch::_track() const { return QRectF(rect()).adjusted(RING_ROOM, RING_ROOM, -RING_ROOM, -RING_ROOM); }

void ToggleSwitch::paintEvent(QPaintEvent*) {
  const theme::ColorVars& c = theme::colors();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Round the track, not on it: the lit track would hide the accent.
  key_focus::paint_ring(p, *this, QRectF(rect()), height() / 2.0);
  const QRectF track = _track();
  p.setPen(Qt::NoPen);
  p.setBrush(_switch_track_color(theme::qcolor(c.TODAY), pos_));
  p.drawRoundedRect(track, track.height() / 2.0, track.height() / 2.0);
  const double d = track.height() - 2 * INSET;
  // The track is 42 × 24 and starts at 3, so the knob is 18 wide and its left edge runs from 6 to
  // 24.
  const double x = track.left() + INSET + (track.width() - d - 2 * INSET) * pos_;
  p.setBrush(_switch_knob_color(theme::current_tokens(), pos_));
  p.drawEllipse(QRectF(x, track.top() + INSET, d, d));
}

QColor _switch_knob_color(const theme::ThemeTokens& t, double position) {
  // The light text would hardly show on a light accent: on the lit track the knob takes the
  // accent's own ink, and changes over with the track as it slides.
  return controls::_lerp(controls::_color(t.text), controls::_color(theme::accent_ink(t)), position);
}
