/*
 * Paints a close button whose look hangs on one level, hover_, from 0 (round cross) to 1 (full
 * capsule with text). Entering and leaving glide that level, and each step repaints; the pill's
 * width, the ink, both fades and the clickable area are all worked out from it, so they stay in
 * step through a reversal.
 */
#include "views/tasks/close_hint.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "look/anim.h"
#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/key_focus.h"

using controls::_color;

CloseHint::CloseHint(QWidget* parent) : QAbstractButton(parent) {
  setText(TEXT);
  setAccessibleName(QStringLiteral("Close (Esc)"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  key_focus::wear_ring(this);
  setAttribute(Qt::WA_Hover);
  // The widget keeps its widest size from the start, so only the painted pill grows and the layout
  // around it never shifts.
  setFixedSize(wide_width(), SIZE);
}

QFont CloseHint::text_font() const {
  QFont f = font();
  f.setPixelSize(12);
  f.setWeight(QFont::DemiBold);
  return f;
}

int CloseHint::wide_width() const { return QFontMetrics(text_font()).horizontalAdvance(TEXT) + 22; }

void CloseHint::set_hover(double level) {
  // A glide left running would overwrite the level at its next step.
  anim::_stop(QPointer<QAbstractAnimation>(anim_.data()));
  hover_ = level;
  update();
}

void CloseHint::_glide(double target) {
  anim::VariantOptions options;
  options.parent = this;
  options.previous = anim_.data();  // stopped first, so a reversal starts where the pill stands
  anim_ = anim::animate_variant(
      hover_, target, GLIDE_MS,
      [this](double value) {
        hover_ = value;
        update();
      },
      options);
}

QRectF CloseHint::_pill() const {
  // For a widget 94 wide at level 0.5, the pill is 24 + 70 * 0.5 = 59 wide and starts at x = 35.
  const double w = SIZE + (width() - SIZE) * hover_;
  return QRectF(width() - w, 0, w, SIZE);
}

QColor CloseHint::_ink() const {
  const theme::ThemeTokens& t = theme::current_tokens();
  return _color(hover_ > 0.5 ? t.text : t.text_muted);
}

bool CloseHint::hitButton(const QPoint& pos) const { return _pill().contains(QPointF(pos)); }

void CloseHint::enterEvent(QEnterEvent* event) {
  _glide(1.0);
  QAbstractButton::enterEvent(event);
}

void CloseHint::leaveEvent(QEvent* event) {
  _glide(0.0);
  QAbstractButton::leaveEvent(event);
}

void CloseHint::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half pixel inset keeps the antialiased edge inside the widget.
  const QRectF r = _pill().adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(_color(t.text, 0.08 + 0.06 * hover_));
  p.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);

  const QColor ink = _ink();
  // The cross is gone from level 0.56 on, since 1.8 * 0.56 passes 1.
  const double cross = 1.0 - std::min(1.0, 1.8 * hover_);
  if (cross > 0.01) {
    QColor c = ink;
    c.setAlphaF(static_cast<float>(cross));
    QPen pen(c, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QPointF centre = QRectF(width() - SIZE, 0, SIZE, SIZE).center();
    const double d = 3.6;
    p.drawLine(centre + QPointF(-d, -d), centre + QPointF(d, d));
    p.drawLine(centre + QPointF(-d, d), centre + QPointF(d, -d));
  }

  // The text starts at level 0.35 and is full at 1, so the two overlap briefly: at 0.45 the cross
  // has 0.19 opacity and the text 0.15.
  const double shown = std::max(0.0, (hover_ - 0.35) / 0.65);
  if (shown > 0.01) {
    QColor c = ink;
    c.setAlphaF(static_cast<float>(std::min(1.0, shown)));
    p.setFont(text_font());
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, TEXT);
  }
  key_focus::paint_ring(p, *this, _pill(), SIZE / 2.0);
}
