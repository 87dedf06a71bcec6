#include "widgets/check.h"

#include <QPainter>

#include "look/anim.h"
#include "look/anim_overlays.h"
#include "look/layer_cache.h"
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
  const bool popping = pop_anim_ && pop_ < 0.999;
  if (popping) {
    const double s = 0.55 + 0.45 * pop_;
    p.translate(11, 11);
    p.scale(s, s);
    p.translate(-11, -11);
  }
  const QRectF disc(2, 2, 18, 18);
  const theme::ColorVars& c = theme::colors();
  const bool checked = isChecked();
  const bool done = checked && property("done").toBool();
  const auto draw = [&](QPainter& q) {
    if (checked) {
      q.setPen(Qt::NoPen);
      q.setBrush(theme::qcolor(done ? c.SUCCESS : c.TODAY));
      q.drawEllipse(disc);
      QPen pen(theme::qcolor(c.BG), 2.2);
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
      q.setPen(pen);
      q.drawLine(QPoint(7, 12), QPoint(10, 15));
      q.drawLine(QPoint(10, 15), QPoint(16, 8));
    } else {
      q.setPen(QPen(QColor(255, 255, 255, 70), 1.6));
      q.setBrush(QColor(255, 255, 255, 12));
      q.drawEllipse(disc);
    }
  };
  // Every card repaints its tick with itself: copied from a kept picture, the antialiased ring's
  // spans are not handed to Qt's painting threads on each hover frame. The pop's frames, each in
  // a size of their own, are painted directly.
  layer_cache::Key key("circle check");
  key.add(checked).add(done);
  if (checked) key.add(done ? c.SUCCESS : c.TODAY).add(c.BG);
  if (popping || !layer_cache::paint(p, QRectF(rect()), key, draw)) draw(p);
}
