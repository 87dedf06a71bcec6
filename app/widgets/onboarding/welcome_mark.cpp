/*
 * Draws the ring mark from picture(), which turns one progress value into the levels, scale and
 * angles of a frame, and separately builds the phone icon. The base class holds the progress;
 * paintEvent reads it and paints the glow first, then each ring's track and arc on top. picture()
 * keeps no state, so equal progress gives an equal frame.
 */
#include "widgets/onboarding/welcome_mark.h"

#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include "look/anim.h"
#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/onboarding/onboarding_common.h"

namespace widgets::onboarding {

WelcomeMark::Picture WelcomeMark::picture(double p) {
  Picture pic{};
  pic.tracks = anim::ease_out(p / 0.25);
  pic.scale = 0.9 + 0.1 * anim::ease_out(p / 0.6);
  pic.glow_in = anim::ease_out((p - 0.45) / 0.55);
  pic.track_alpha = static_cast<int>(40 * pic.tracks);
  for (std::size_t i = 0; i < 3; ++i) {
    // The rings start at 0.10, 0.22 and 0.34 and each takes 0.55, so the last is done at 0.89. The
    // outer ring's final 0.86 gives a span of -4953: 5760 is a full turn in Qt's sixteenths of a
    // degree, and negative runs clockwise.
    pic.fill[i] = anim::ease_out((p - (0.1 + 0.12 * static_cast<double>(i))) / 0.55) * TARGETS[i];
    // A ring that has hardly begun draws nothing: its round caps alone would make a dot.
    if (pic.fill[i] > 0.002) pic.span[i] = -static_cast<int>(5760 * pic.fill[i]);
  }
  // Left empty before the glow begins, which makes paintEvent skip the gradient.
  if (pic.glow_in > 0) pic.glow_alpha = static_cast<int>(46 * pic.glow_in);
  return pic;
}

WelcomeMark::WelcomeMark(QWidget* parent) : PlayedPicture(INTRO_MS, parent) {
  setFixedSize(SIDE, SIDE);
  setAccessibleName(QStringLiteral("Orvane"));
}

void WelcomeMark::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const Picture pic = picture(progress());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(width() / 2.0, height() / 2.0);
  if (pic.glow_alpha) {
    QRadialGradient glow(c, width() / 2.0);
    glow.setColorAt(0.0, _alpha(t.accent, *pic.glow_alpha));
    glow.setColorAt(1.0, _alpha(t.accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, width() / 2.0, height() / 2.0);
  }
  // Moving to the centre, scaling and moving back makes the mark grow about its middle. The glow
  // is already painted and keeps its full size.
  p.translate(c);
  p.scale(pic.scale, pic.scale);
  p.translate(-c);
  p.setBrush(Qt::NoBrush);
  // Outer to inner, the same order as TARGETS and radius().
  const QString colors[] = {t.accent, t.week, t.all_time};
  for (int i = 0; i < 3; ++i) {
    // Radii of 50, 35 and 20 with a 10 px stroke leave 5 px between rings.
    const double r = radius(i);
    p.setPen(QPen(_alpha(colors[i], pic.track_alpha), STROKE));
    p.drawEllipse(c, r, r);
    if (const std::optional<int> span = pic.span[static_cast<std::size_t>(i)]) {
      p.setPen(QPen(controls::_color(colors[i]), STROKE, Qt::SolidLine, Qt::RoundCap));
      // The arc starts at 1440 sixteenths, which is 90° or twelve o'clock.
      p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 1440, *span);
    }
  }
}

QIcon phone_icon(const QColor& color, const QColor& active) {
  QIcon icon;
  for (const auto& [ink, state] : {std::pair{color, QIcon::Off}, std::pair{active, QIcon::On}}) {
    for (int scale : {1, 2}) {
      QPixmap pixmap(14 * scale, 18 * scale);
      // Lets both sizes share the drawing coordinates below; the 2× pixmap holds 28 × 36 real
      // pixels.
      pixmap.setDevicePixelRatio(scale);
      pixmap.fill(Qt::transparent);
      QPainter p(&pixmap);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(ink, 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(2.5, 1.0, 9.0, 16.0), 2.4, 2.4);
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawRoundedRect(QRectF(5.5, 2.8, 3.0, 1.2), 0.6, 0.6);
      p.drawEllipse(QPointF(7.0, 14.6), 0.9, 0.9);
      // The painter has to let go of the pixmap before it is handed to the icon.
      p.end();
      icon.addPixmap(pixmap, QIcon::Normal, state);
    }
  }
  return icon;
}

}  // namespace widgets::onboarding
