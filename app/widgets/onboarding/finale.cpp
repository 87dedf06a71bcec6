/*
 * Computes the closing picture from a single progress value and paints it. picture() turns the
 * progress into plain numbers (radii, alphas, spans, check points, sparks) and keeps no state, so
 * the same progress gives the same picture. paintEvent calls it with the base class's progress and
 * adds the current theme's colours. It paints from back to front: rings, disc, check, sparks.
 */
#include "widgets/onboarding/finale.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "look/anim.h"
#include "look/theme.h"
#include "widgets/onboarding/onboarding_common.h"

namespace widgets::onboarding {

Finale::Picture Finale::picture(double p) {
  using anim::ease_out;
  Picture pic{};
  // The stages overlap: fold spans progress 0.48 to 0.70, draw 0.62 to 0.80 and burst 0.66 to 1.
  // Burst is left unclamped and is negative before its start, which the test further down relies
  // on.
  pic.fold = ease_out((p - 0.48) / 0.22);
  pic.draw = ease_out((p - 0.62) / 0.18);
  pic.burst = (p - 0.66) / 0.34;
  for (std::size_t i = 0; i < 3; ++i) {
    const double r0 = rest_radius(static_cast<int>(i));
    pic.fill[i] = ease_out((p - static_cast<double>(i) * 0.09) / 0.36);
    // The radii at rest are 58, 44 and 30, and all meet at 40: the outer two shrink while the
    // inner one grows. Half folded they are 49, 42 and 35.
    pic.radius[i] = r0 + (40.0 - r0) * pic.fold;
    pic.track_alpha[i] = static_cast<int>(36 * (1 - pic.fold));
    // 5760 is a full turn in Qt's sixteenths of a degree, and the minus sign makes it clockwise. A
    // quarter fill gives -1440.
    if (pic.fill[i] > 0) pic.span[i] = -static_cast<int>(5760 * pic.fill[i]);
    pic.arc_alpha[i] = i == 0 ? 255 : static_cast<int>(255 * (1 - 0.6 * pic.fold));
  }
  if (pic.fold > 0) {
    pic.disc_alpha = static_cast<int>(255 * pic.fold);
    // 44.5 is the folded radius 40 plus half the 9 px stroke, so the full disc just covers the
    // folded rings.
    pic.disc_radius = 44.5 * pic.fold;
    if (pic.draw > 0) {
      // The first 40% of the drawing covers the short arm, the rest the long one. At draw 0.7 the
      // long arm is half done and ends at (7, 0.5).
      const double first = std::min(1.0, pic.draw / 0.4);
      pic.check = {CHECK_A, CHECK_A + (CHECK_B - CHECK_A) * first};
      if (pic.draw > 0.4) pic.check.push_back(CHECK_B + (CHECK_E - CHECK_B) * ((pic.draw - 0.4) / 0.6));
    }
  }
  const int alpha = static_cast<int>(255 * (1 - pic.burst));
  // At progress 1 the burst falls a rounding short of 1: sparks of alpha 0 are not listed.
  if (pic.burst > 0 && pic.burst < 1 && alpha > 0) {
    // Sparks travel from 50 to 86 px out, inside the 88 px from the centre to the widget's edge.
    const double reach = 50 + 36 * ease_out(pic.burst);
    const double dot = std::max(0.5, 4.0 * (1 - pic.burst));
    for (int i = 0; i < SPARKS; ++i) {
      const double angle = i * 2 * std::numbers::pi / SPARKS + 0.2;
      pic.sparks.push_back({QPointF(std::cos(angle) * reach, std::sin(angle) * reach), dot, alpha, i % 3});
    }
  }
  return pic;
}

Finale::Finale(QWidget* parent) : PlayedPicture(FINALE_MS, parent) { setFixedSize(SIDE, SIDE); }

void Finale::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const Picture pic = picture(progress());
  const QString colors[] = {t.accent, t.week, t.all_time};
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(width() / 2.0, height() / 2.0);
  p.setBrush(Qt::NoBrush);
  for (std::size_t i = 0; i < 3; ++i) {
    const double r = pic.radius[i];
    p.setPen(QPen(_alpha(colors[i], pic.track_alpha[i]), STROKE));
    p.drawEllipse(c, r, r);
    if (pic.span[i]) {
      // The arc starts at 1440 sixteenths, which is 12 o'clock.
      p.setPen(QPen(_alpha(colors[i], pic.arc_alpha[i]), STROKE, Qt::SolidLine, Qt::RoundCap));
      p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 1440, *pic.span[i]);
    }
  }
  if (pic.disc_alpha) {
    p.setPen(Qt::NoPen);
    p.setBrush(_alpha(t.accent, *pic.disc_alpha));
    p.drawEllipse(c, pic.disc_radius, pic.disc_radius);
    if (!pic.check.empty()) {
      QPainterPath path(c + pic.check.front());
      for (std::size_t i = 1; i < pic.check.size(); ++i) path.lineTo(c + pic.check[i]);
      p.setPen(QPen(QColor(t.bg), CHECK_WIDTH, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
    }
  }
  p.setPen(Qt::NoPen);
  for (const Spark& s : pic.sparks) {
    p.setBrush(_alpha(colors[s.color], s.alpha));
    p.drawEllipse(c + s.centre, s.radius, s.radius);
  }
}

}  // namespace widgets::onboarding
