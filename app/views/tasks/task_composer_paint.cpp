// The composer's surface: the panel, the success flash and the capsule's "+" and label, which
// fade out as the form opens; and the eased hover of the closed capsule.
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "look/anim.h"
#include "look/glass_paint.h"
#include "look/theme.h"
#include "views/tasks/task_composer.h"
#include "widgets/controls.h"
#include "widgets/key_focus.h"

using controls::_color;

namespace {

// A token at an alpha on the 0..255 scale, an exact half to the even neighbour.
QColor at_alpha(const QString& token, double fraction) {
  QColor c = _color(token);
  c.setAlpha(static_cast<int>(std::nearbyint(std::clamp(fraction, 0.0, 1.0) * 255.0)));
  return c;
}

// A token at a fractional alpha.
QColor at_alpha_f(const QString& token, double fraction) {
  QColor c = _color(token);
  c.setAlphaF(static_cast<float>(std::clamp(fraction, 0.0, 1.0)));
  return c;
}

}  // namespace

void TaskComposer::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

  glass_paint::PanelOptions panel;
  panel.radius = RADIUS;
  constexpr double HOVER_TOP = 0.55;
  panel.hover = expanded_ ? 0.0 : HOVER_TOP * hover_;
  panel.easing = !expanded_ && anim::running(hover_anim_);
  panel.hover_top = HOVER_TOP;
  glass_paint::paint_glass_panel(p, r, panel);
  // The closed capsule's ring; once open the keyboard is on the form's own controls.
  if (!expanded_ && hasFocus()) key_focus::paint_ring(p, *this, r, RADIUS);

  const double f = flash_level_;
  if (f > 0.01) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(at_alpha_f(t.success, 0.14 * f));
    QPen pen(at_alpha(t.success, f));
    pen.setWidthF(1.2);
    p.setPen(pen);
    p.drawRoundedRect(r, RADIUS, RADIUS);  // the design's radius in every look
  }

  // The label's strength reaches 0.01 at p = 0.4125; compared on p, so rounding cannot leave
  // a trace of it there.
  const double a = std::max(0.0, 1.0 - 2.4 * progress_);
  if (progress_ >= LABEL_GONE) return;
  p.setRenderHint(QPainter::Antialiasing);
  const double mid = PILL_HEIGHT / 2.0;
  const QRectF dot(16.0, mid - 10.0, 20.0, 20.0);
  p.setPen(Qt::NoPen);
  p.setBrush(at_alpha_f(t.accent, a * (0.22 + 0.18 * hover_)));
  p.drawEllipse(dot);

  QPen plus(at_alpha(t.accent, a));
  plus.setWidthF(1.7);
  plus.setCapStyle(Qt::RoundCap);
  p.setPen(plus);
  p.setBrush(Qt::NoBrush);
  const QPointF c = dot.center();
  p.drawLine(QPointF(c.x() - 4.5, c.y()), QPointF(c.x() + 4.5, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - 4.5), QPointF(c.x(), c.y() + 4.5));

  QFont label = font();
  label.setPixelSize(14);
  label.setWeight(QFont::Medium);
  p.setFont(label);
  p.setPen(at_alpha_f(hover_ > 0.5 ? t.text : t.text_muted, a));
  p.drawText(QRectF(46.0, 0.0, width() - 60.0, PILL_HEIGHT), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Add a task"));
}

// ---- Hover ----------------------------------------------------------------------------------

void TaskComposer::enterEvent(QEnterEvent* event) {
  _animate_hover(1.0);
  views::TaskComposerBase::enterEvent(event);
}

void TaskComposer::leaveEvent(QEvent* event) {
  _animate_hover(0.0);
  views::TaskComposerBase::leaveEvent(event);
}

void TaskComposer::_animate_hover(double target) {
  anim::VariantOptions options;
  options.parent = this;
  options.previous = hover_anim_.data();
  // The open form shows no hover: the level still moves, unseen until the capsule returns.
  hover_anim_ = anim::animate_variant(
      hover_, target, anim::SNAP,
      [this](double v) {
        hover_ = v;
        if (!expanded_) update();
      },
      options);
}

void TaskComposer::_set_hover(double level) {
  anim::_stop(QPointer<QAbstractAnimation>(hover_anim_.data()));
  hover_ = level;
  update();
}
