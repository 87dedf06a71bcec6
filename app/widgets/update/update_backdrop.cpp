/*
 * Composes the light beneath the card and draws the motes over it. Backdrop::paint reduces the
 * frame to a key, and only a changed key recomposes the picture: the floor is copied in, then
 * _render's small image of pools and halo is stretched on top. The floor has a smaller key of its
 * own, so an animating light does not redraw the window picture and its dim. plan_render and
 * plan_mote hold the arithmetic and touch no painter.
 */
#include "widgets/update/update_backdrop.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "rules/floor_division.h"

namespace update_aura {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

}  // namespace

RenderPlan plan_render(const QRectF& rect, const QRectF& card, QPointF focus, const Look& look) {
  RenderPlan plan;
  // A panel 900 wide gives 150 pixels. The minimum of 8 keeps the image valid when the panel is
  // tiny or has no size yet.
  plan.w = std::max(8, static_cast<int>(rect.width() / SCALE));
  plan.h = std::max(8, static_cast<int>(rect.height() / SCALE));
  const double s = 1.0 / SCALE;
  const double cx = card.center().x() * s, cy = card.center().y() * s;
  const double span = std::max(plan.w, plan.h);
  // Reduced motion pins the pools at clock zero; the halo gets its steady value from breath.
  const double t = look.still ? 0.0 : look.t;
  const double fade = look.arrive * look.strength();
  for (std::size_t i = 0; i < POOLS.size(); ++i) {
    const PoolRow& p = POOLS[i];
    // The pools drift around resting offsets measured from the card's centre, with slightly
    // different rates for the two axes and the radius so the path does not look like a plain
    // circle.
    const double x = cx + plan.w * (p.ox + 0.06 * std::sin(TAU * p.rate * t + p.phase));
    const double y = cy + plan.h * (p.oy + 0.05 * std::cos(TAU * 0.8 * p.rate * t + 1.3 * p.phase));
    const double r = span * p.size * (0.92 + 0.08 * std::sin(TAU * 1.7 * p.rate * t + p.phase));
    const QColor colour = look.ring(static_cast<int>(i));
    plan.pools[i] = {QPointF(x, y), r,
                     stops({{0.0, tone(colour, p.alpha * fade)},
                            {0.45, tone(colour, p.alpha * 0.45 * fade)},
                            {1.0, tone(colour, 0)}})};
  }
  const double b = breath(look.t, look.still);
  const QColor lead = look.ring(0);
  plan.halo = {QPointF(focus.x() * s, focus.y() * s), std::max(card.width(), card.height()) * s * (0.92 + 0.05 * b),
               stops({{0.0, tone(lead, (90 + 34 * b) * fade)},
                      {0.6, tone(lead, (38 + 16 * b) * fade)},
                      {1.0, tone(lead, 0)}})};
  return plan;
}

MotePlan plan_mote(std::size_t n, const QRectF& rect, const QRectF& card, const Look& look) {
  const MoteRow& m = MOTES[n];
  const double W = rect.width(), H = rect.height(), T = look.t;
  const double speed = look.ambient ? 1.0 : 0.0;
  MotePlan plan;
  // Row 3 (phase 0.85, rise 0.022, depth 1) covers 0.0264 of its path a second, so after 10 s it
  // stands at 1.114, wrapped to 0.114. Without ambient the speed is zero and the mote only sways
  // at its table height.
  plan.travel = floor_division::floor_mod(m.phase + T * m.rise * speed * (0.6 + 0.6 * m.depth), 1.0);
  // Travel 0 is 20 px below the panel and 1 is 20 px above it, which hides the jump when the
  // travel wraps.
  plan.y = rect.bottom() + 20 - plan.travel * (H + 40);
  plan.x = rect.left() + W * m.fx + 18 * m.depth * std::sin(0.35 * T + 1.7 * static_cast<double>(n));
  const QRectF near = card.adjusted(-6, -6, 6, 6);
  if (near.contains(plan.x, plan.y)) {
    // A skipped plan returns early with its later fields still at their defaults, so callers must
    // look at `skip` before using the disc.
    plan.skip = MoteSkip::Card;
    return plan;
  }
  // Fades in over the first 15% of the rise and out over the last 15%: travel 0.075 gives 0.5.
  plan.edge = std::min({1.0, plan.travel / 0.15, (1.0 - plan.travel) / 0.15});
  plan.twinkle = 0.75 + 0.25 * std::sin(T * (0.9 + m.depth) + static_cast<double>(n));
  plan.alpha = 78 * m.depth * plan.edge * plan.twinkle * look.arrive * look.mote_level();
  if (plan.alpha < 2) {
    plan.skip = MoteSkip::Faint;
    return plan;
  }
  plan.r = 2.5 + 7.0 * m.depth;
  const QColor colour = mix(look.ring(m.ci % 3), WHITE, 0.2);
  plan.disc = {QPointF(plan.x, plan.y), plan.r,
               stops({{0.0, tone(colour, plan.alpha)}, {0.4, tone(colour, plan.alpha * 0.4)}, {1.0, tone(colour, 0)}})};
  return plan;
}

QPixmap Backdrop::_blank(const QSizeF& size, double ratio) {
  QPixmap pixmap(std::max(1, static_cast<int>(size.width() * ratio)), std::max(1, static_cast<int>(size.height() * ratio)));
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QImage Backdrop::_render(const QRectF& rect, const QRectF& card, QPointF focus, const Look& look) {
  const RenderPlan plan = plan_render(rect, card, focus, look);
  QImage image(plan.w, plan.h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (const Disc& pool : plan.pools) fill_disc(p, pool);
  fill_disc(p, plan.halo);
  return image;
}

void Backdrop::_motes(QPainter& painter, const QRectF& rect, const QRectF& card, const Look& look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (std::size_t n = 0; n < MOTES.size(); ++n) {
    const MotePlan mote = plan_mote(n, rect, card, look);
    if (mote.skip == MoteSkip::None) fill_disc(painter, mote.disc);
  }
  painter.restore();
}

void Backdrop::paint(QPainter& painter, const QRectF& rect, const QRectF& card, QPointF focus, const Look& look,
                     const QPixmap* base, QColor dim, double ratio) {
  // While the card arrives the picture has to follow every frame, so the coarse time slots start
  // only once it has landed.
  const bool moving = !look.still && look.arrive >= 1.0;
  const FloorKey floor_key{static_cast<int>(rect.width()), static_cast<int>(rect.height()), ratio,
                           base ? base->cacheKey() : 0, dim.rgba()};
  const QRect whole = card.toRect();
  // Rounding lets tiny changes share a picture: progress 0.371 and 0.374 both become 37.
  const auto hundredths = [](double x) { return std::llround(std::nearbyint(x * 100)); };
  // While moving, the time field counts slots of a fifth of a second: 3.27 s is slot 16, which
  // holds until 3.4 s. Otherwise it counts milliseconds. A new Look field that affects the pools
  // or halo must be added here, or the old picture stays up.
  const Key key{floor_key,
                whole.x(),
                whole.y(),
                whole.width(),
                whole.height(),
                moving ? static_cast<long long>(std::trunc(look.t * FPS)) : std::llround(std::nearbyint(look.t * 1000)),
                moving,
                hundredths(look.warmth),
                hundredths(look.progress),
                std::llround(std::nearbyint(look.arrive * 1000)),
                !look.success.has_value(),
                {look.colours[0].rgba(), look.colours[1].rgba(), look.colours[2].rgba()},
                look.muted.rgba(),
                look.done.rgba()};
  // The key is stored before the picture is first made, so reading it is valid whenever a picture
  // exists.
  if (!_picture || key != *_key) {
    _key = key;
    const QSizeF size(floor_key.w, floor_key.h);
    if (!_floor || floor_key != *_floor_key) {
      _floor_key = floor_key;
      _floor = _blank(size, ratio);
      QPainter p(&*_floor);
      if (base) p.drawPixmap(QPointF(0, 0), *base);
      p.fillRect(rect, dim);
      ++_floor_builds;
    }
    if (!_picture || _picture->size() != _floor->size()) _picture = _blank(size, ratio);
    QPainter p(&*_picture);
    // Source mode replaces the old pixels, alpha included, so the last composition cannot show
    // through and the pixmap can be reused without clearing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawPixmap(QPointF(0, 0), *_floor);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect, _render(rect, card, focus, look));
    ++_compositions;
  }
  painter.drawPixmap(QPointF(0, 0), *_picture);
  // Motes are drawn afresh on each paint, outside the cache, so they are not held to its five
  // steps a second.
  if (!look.still && look.mote_level() > 0.01) _motes(painter, rect, card, look);
}

}  // namespace update_aura
