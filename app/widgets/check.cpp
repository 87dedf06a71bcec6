#include "widgets/check.h"

#include <QPainter>

#include "look/anim.h"
#include "look/anim_overlays.h"
#include "look/theme.h"

CircleCheck::CircleCheck(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setFixedSize(22, 22);
  setCursor(Qt::PointingHandCursor);
}

void CircleCheck::nextCheckState() {
  if (!isChecked()) _celebrate();
  QAbstractButton::nextCheckState();
}

// The whole painted square takes clicks: the base's hit area is its style's indicator and label.
bool CircleCheck::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void CircleCheck::_celebrate() {
  anim::VariantOptions o;
  o.parent = this;
  o.previous = pop_anim_.data();
  o.easing = QEasingCurve::OutBack;
  pop_anim_ = anim::animate_variant(
      0.0, 1.0, 360,
      [this](double v) {
        pop_ = v;
        update();
      },
      o);
  burst_ = anim::celebrate(this);
}

void CircleCheck::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (pop_anim_ && pop_ < 0.999) {
    const double s = 0.55 + 0.45 * pop_;
    p.translate(11, 11);
    p.scale(s, s);
    p.translate(-11, -11);
  }
  const QRectF disc(2, 2, 18, 18);
  if (isChecked()) {
    const theme::ColorVars& c = theme::colors();
    p.setPen(Qt::NoPen);
    p.setBrush(theme::qcolor(property("done").toBool() ? c.SUCCESS : c.TODAY));
    p.drawEllipse(disc);
    QPen pen(theme::qcolor(c.BG), 2.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(QPoint(7, 12), QPoint(10, 15));
    p.drawLine(QPoint(10, 15), QPoint(16, 8));
  } else {
    p.setPen(QPen(QColor(255, 255, 255, 70), 1.6));
    p.setBrush(QColor(255, 255, 255, 12));
    p.drawEllipse(disc);
  }
}
