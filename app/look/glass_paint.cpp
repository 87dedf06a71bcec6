/*
 * Paints the glass panels and the focus rings, and works out colours that stay legible on them. A
 * panel enters through paint_glass_panel, which asks layer_cache for a picture under a key of
 * everything that shapes it and otherwise has _paint_panel_layers draw it directly; that one hands
 * over to _paint_flat_panel when the theme's tahoe look is off. The painters read the theme's
 * current tokens at each call, while glass_ground and on_glass work from the tokens handed to
 * them. glass_ground repeats in arithmetic what the panel painter lays down, so a change to those
 * layers belongs in both.
 */
#include "look/glass_paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "look/layer_cache.h"
#include "look/theme.h"

namespace glass_paint {

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

QColor with_alpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

// The stripe's colour; a text that reads as no colour paints no stripe.
QColor stripe_color(const QString& accent) {
  if (accent.isEmpty()) return {};
  return QColor(accent);
}

QPainterPath rounded(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

// The pen is centred on the path, so half the width falls outside it. The panel painters lift
// their clip before calling this, or that outer half would be cut away.
void draw_edge(QPainter& painter, const QPainterPath& path, const QColor& color, double width) {
  painter.setPen(QPen(color, width));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

}  // namespace

// Hover 0.5 gives 29, 44, 25 and 67, fractions cut off. Muted fixes the first value at 8 whatever
// the hover and leaves the other three alone.
GlassAlphas _glass_alphas(double hover, bool muted) {
  hover = clamp01(hover);
  return GlassAlphas{
      muted ? 8 : static_cast<int>(18 + 22 * hover),
      static_cast<int>(36 + 16 * hover),
      // The shading is stronger at rest than under the pointer.
      static_cast<int>(22 + 6 * (1 - hover)),
      static_cast<int>(55 + 25 * hover),
  };
}

// Reads rgba() with a decimal alpha from 0 to 1, or else any text QColor itself understands. What
// neither reads becomes a faint white, so a caller gets a valid colour whatever the token holds.
QColor _parse_color(const QString& value) {
  static const QRegularExpression rgba(
      QStringLiteral(R"(^rgba\(\s*([0-9]+),\s*([0-9]+),\s*([0-9]+),\s*([0-9.]+)\s*\)$)"));
  const QString text = value.trimmed();
  QRegularExpressionMatch m = rgba.match(text);
  if (m.hasMatch()) {
    bool ok = false;
    // The pattern lets through any run of digits and dots, such as 1.2.3, so the conversion still
    // has to be checked.
    double a = m.captured(4).toDouble(&ok);
    // A channel above 255 is no colour, like a bad decimal: the theme never writes either.
    auto channel = [&m](int i) {
      bool fine = false;
      const int v = m.captured(i).toInt(&fine);
      return fine && v <= 255 ? v : -1;
    };
    const int r = channel(1), g = channel(2), b = channel(3);
    if (ok && r >= 0 && g >= 0 && b >= 0) {
      QColor c(r, g, b);
      c.setAlphaF(static_cast<float>(clamp01(a)));
      return c;
    }
  }
  QColor named(text);
  return named.isValid() ? named : QColor(255, 255, 255, 40);
}

QColor _mix(const QColor& a, const QColor& b, double t) {
  t = clamp01(t);
  auto ch = [t](int x, int y) { return static_cast<int>(x + (y - x) * t); };
  return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()), ch(a.alpha(), b.alpha()));
}

// Moves the left side in by the stripe's width and leaves the right side where it was. A rectangle
// 100 wide from 0 with radius 24 and stripe 4 gives 4 to 100, with corner radii 22.6 across and 24
// down. The floors of 1 keep the shape from vanishing on a very narrow panel.
AccentCut _accent_cut(const QRectF& rect, double radius, double width) {
  return AccentCut{QRectF(rect.left() + width, rect.top(), std::max(1.0, rect.width() - width), rect.height()),
                   std::max(1.0, radius - 0.35 * width), radius};
}

// What is left of the panel's outline once the shifted shape is taken out: a band down the left
// side that follows the corners. The shifted shape's narrower corners reach past the outline at
// the right, so no sliver stays there.
QPainterPath _accent_path(const QRectF& rect, double radius, double width) {
  const AccentCut cut = _accent_cut(rect, radius, width);
  QPainterPath inner;
  inner.addRoundedRect(cut.rect, cut.x_radius, cut.y_radius);
  return rounded(rect, radius).subtracted(inner);
}

// At rest the edge has 55 % of its alpha, and hover brings it up to the full hover colour. An
// opaque line starts at alpha 140, and halfway to an opaque hover colour it is at 197.
QColor _quiet_edge(const QColor& rest, const QColor& hover_color, double hover) {
  QColor faint = rest;
  faint.setAlpha(static_cast<int>(rest.alpha() * 0.55));
  return _mix(faint, hover_color, hover);
}

void _paint_flat_panel(QPainter& painter, const QRectF& rect, double radius, const PanelOptions& o) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const double hover = clamp01(o.hover);
  const QPainterPath path = rounded(rect, radius);

  // White at alpha 10 at rest and 18 under full hover, or 5 and 13 when muted. A drop target's
  // fill replaces this altogether, hover and muted included.
  QColor fill = o.drop_target ? _parse_color(t.drop_fill)
                              : QColor(255, 255, 255, static_cast<int>((o.muted ? 5 : 10) + 8 * hover));
  painter.fillPath(path, fill);

  const QColor accent = stripe_color(o.accent);
  if (accent.isValid()) {
    painter.save();
    painter.setClipPath(path);
    painter.fillPath(_accent_path(rect, radius, o.accent_width), accent);
    painter.restore();
  }

  QColor edge;
  // Drop target wins over quiet. Only a quiet edge blends with the hover; the plain one switches
  // at once when hover passes 0.45.
  if (o.drop_target) edge = QColor(t.accent);
  else if (o.quiet) edge = _quiet_edge(QColor(t.line), QColor(t.line_strong), hover);
  else edge = QColor(hover > 0.45 ? t.line_strong : t.line);
  draw_edge(painter, path, edge, o.drop_target ? 2.0 : 1.0);
}

// The order is what shows: fill, wash, sheen, depth, rim, accent stripe, and last the edge over
// them all. Each later layer is translucent or narrow, so the ones below still count.
void _paint_panel_layers(QPainter& painter, const QRectF& rect, const PanelOptions& o) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double radius = theme::corner(o.radius);
  if (!theme::tahoe()) {
    _paint_flat_panel(painter, rect, radius, o);
    return;
  }

  // One path serves the fill, the clip and the edge.
  const QPainterPath path = rounded(rect, radius);
  const theme::ThemeTokens& t = theme::current_tokens();
  const double hover = clamp01(o.hover);
  const QColor tint(t.tint);
  const GlassAlphas alpha = _glass_alphas(hover, o.muted);
  const QColor accent = stripe_color(o.accent);

  QColor fill;
  // Drop target comes before muted, and a muted panel keeps one fill whatever the hover.
  if (o.drop_target) fill = _parse_color(t.drop_fill);
  else if (o.muted) fill = _parse_color(t.panel_muted);
  else fill = _mix(_parse_color(t.panel), _parse_color(t.panel_strong), hover);
  painter.fillPath(path, fill);

  painter.save();
  // The washes and gradients below are plain rectangles; this clip alone gives them the panel's
  // round corners.
  painter.setClipPath(path);
  painter.fillRect(rect, with_alpha(tint, alpha.wash));

  if (o.quiet) {
    // Shown by the dozen: no gradient at all.
    if (accent.isValid()) painter.fillPath(_accent_path(rect, radius, o.accent_width), accent);
    // This branch returns early, so it needs its own restore to match the save, and needs it
    // before the edge is stroked.
    painter.restore();
    if (o.drop_target) draw_edge(painter, path, QColor(t.accent), 2.0);
    else draw_edge(painter, path, _quiet_edge(_parse_color(t.border), _parse_color(t.border_strong), hover), 1.0);
    return;
  }

  const double left = rect.left();
  const double top = rect.top();
  // A panel 60 high gets a sheen of 24; from a height of 90 on it stays at 36.
  const double sheen_h = std::min(36.0, 0.4 * rect.height());
  QLinearGradient sheen(left, top, left, top + sheen_h);
  sheen.setColorAt(0.0, with_alpha(tint, alpha.sheen));
  sheen.setColorAt(1.0, with_alpha(tint, 0));
  painter.fillRect(QRectF(left, top, rect.width(), sheen_h), sheen);

  QLinearGradient depth(left, top, left, rect.bottom());
  depth.setColorAt(0.0, QColor(0, 0, 0, 0));
  depth.setColorAt(1.0, QColor(0, 0, 0, alpha.depth));
  painter.fillRect(rect, depth);

  QLinearGradient rim(left, top, rect.right(), top);
  rim.setColorAt(0.0, with_alpha(tint, 0));
  rim.setColorAt(0.5, with_alpha(tint, alpha.rim));
  rim.setColorAt(1.0, with_alpha(tint, 0));
  // A hairline at the top that starts and ends 0.35 of the radius in, clear of most of the
  // corner's curve: 200 wide with radius 20 runs from 7 to 193. The gradient spans the full width,
  // so it is brightest at the middle.
  painter.fillRect(QRectF(left + 0.35 * radius, top, rect.width() - 0.7 * radius, 1.2), rim);

  if (accent.isValid()) {
    QLinearGradient stripe(left, top, left + o.accent_width, top);
    stripe.setColorAt(0.0, accent);
    stripe.setColorAt(1.0, with_alpha(accent, 200));
    painter.fillPath(_accent_path(rect, radius, o.accent_width), stripe);
  }
  painter.restore();

  QColor edge;
  if (o.drop_target) {
    draw_edge(painter, path, QColor(t.accent), 2.0);
    return;
  }
  edge = _parse_color(hover > 0.45 ? t.border_strong : t.border);
  // Lifts a translucent edge a little so it holds against the layers beneath: alpha 40 becomes 64,
  // and 240 stops at 255.
  if (edge.alpha() < 255) edge.setAlpha(std::min(255, edge.alpha() + 24));
  draw_edge(painter, path, edge, 1.0);
}

void paint_glass_panel(QPainter& painter, const QRectF& rect, const PanelOptions& o) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Everything the layers read besides the rectangle: the look, the options and the tokens.
  const theme::ThemeTokens& t = theme::current_tokens();
  // Whatever _paint_panel_layers reads has to be in this key, or a panel could show a picture made
  // for other values. Hover goes in clamped as the layers use it, so 1.0 and 1.3 share one
  // picture. The easing fields stay out, as they don't change the layers.
  const auto key_of = [&t](const PanelOptions& x) {
    layer_cache::Key key("glass panel");
    key.add(theme::tahoe()).add(x.radius).add(clamp01(x.hover)).add(x.muted).add(x.accent).add(x.accent_width);
    key.add(x.drop_target).add(x.quiet);
    for (const QString* token : {&t.tint, &t.panel, &t.panel_strong, &t.panel_muted, &t.drop_fill, &t.border,
                                 &t.border_strong, &t.line, &t.line_strong, &t.accent})
      key.add(*token);
    return key;
  };
  const auto layers_of = [&rect](const PanelOptions& x) {
    // The options are copied but the rectangle is held by reference, so the returned painter is
    // good only until this call ends.
    return [&rect, x](QPainter& p) { _paint_panel_layers(p, rect, x); };
  };
  if (o.easing) {
    // A frame of a hover ease: the pictures of its two ends, mixed as far as it has come. A
    // picture of each frame would be drawn, copied once and push the resting ones out.
    PanelOptions rest = o, hovered = o;
    rest.hover = 0.0;
    hovered.hover = clamp01(o.hover_top);
    // With easing off and hover at an end, these are the options of a panel at rest or fully
    // hovered, so their keys match those of panels painted that way.
    rest.easing = hovered.easing = false;
    // How far along the ease is, relative to its own top: hover 0.3 with a top of 0.6 mixes the
    // two pictures half and half. A top of 0 shows the resting one and avoids dividing by zero.
    const double t = hovered.hover > 0.0 ? clamp01(clamp01(o.hover) / hovered.hover) : 0.0;
    if (!layer_cache::paint_between(painter, rect, key_of(rest), layers_of(rest), key_of(hovered),
                                    layers_of(hovered), t))
      _paint_panel_layers(painter, rect, o);
    return;
  }
  if (!layer_cache::paint(painter, rect, key_of(o), layers_of(o))) _paint_panel_layers(painter, rect, o);
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black and white, the same in either
// order. Alpha is ignored, so a translucent colour has to be laid over its ground first.
double contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// Channel by channel, `t` of the way from `from` to `to`, halves to the even neighbour.
QColor mix(const QColor& from, const QColor& to, double t) {
  // Unlike _mix this rounds: halfway from 10 to 21 is 16 here and 15 there.
  auto ch = [t](int x, int y) { return static_cast<int>(std::nearbyint(x + (y - x) * t)); };
  return QColor(ch(from.red(), to.red()), ch(from.green(), to.green()), ch(from.blue(), to.blue()),
                ch(from.alpha(), to.alpha()));
}

}  // namespace

// Goes from the ink toward the text colour in steps of 1/64 and takes the first that reaches the
// ratio, so the ink keeps as much of its hue as it can. Where even the text colour falls short,
// that is still the answer.
QColor readable(const QColor& ink, const QColor& ground, const QColor& text, double ratio) {
  if (contrast(ink, ground) >= ratio) return ink;
  for (int step = 1; step <= 64; ++step) {
    const QColor mixed = mix(ink, text, step / 64.0);
    if (contrast(mixed, ground) >= ratio) return mixed;
  }
  return text;
}

// Keeps the ink and darkens what lies behind it instead. No value means the ink already reads on
// the bare ground; otherwise the ground moves toward a dark shade of the ink's hue, stopping at
// the first step that reaches the ratio, or at that shade if none does.
std::optional<QColor> chip_fill(const QColor& ink, const QColor& ground, double ratio) {
  if (contrast(ink, ground) >= ratio) return std::nullopt;
  // A grey has no hue and Qt reports -1 for it, which fromHslF would refuse; 0 stands in, and
  // without saturation the hue makes no difference.
  const QColor deep = QColor::fromHslF(std::max(0.0f, ink.hslHueF()), ink.hslSaturationF(), 0.12f);
  for (int step = 1; step <= 64; ++step) {
    const QColor fill = mix(ground, deep, step / 64.0);
    if (contrast(ink, fill) >= ratio) return fill;
  }
  return deep;
}

QColor glass_ground(const theme::ThemeTokens& t, int panels) {
  // The layers _paint_panel_layers lays over the whole panel, then the sheen of the topmost
  // one at half its top strength: a panel's first line of text sits in the lower half of the
  // sheen's band. The depth shading only darkens toward the bottom.
  const GlassAlphas rest = _glass_alphas(0.0, false);
  const QColor fill = _parse_color(t.panel);
  const QColor wash = with_alpha(QColor(t.tint), rest.wash);
  const QColor sheen = with_alpha(QColor(t.tint), rest.sheen / 2);
  double r = QColor(t.bg).redF(), g = QColor(t.bg).greenF(), b = QColor(t.bg).blueF();
  // Ordinary alpha blending over an opaque ground: 1.0 at alpha 0.25 over 0.2 gives 0.4. The sums
  // stay in doubles, so stacked panels don't gather rounding errors.
  auto over = [&r, &g, &b](const QColor& c) {
    const double a = c.alphaF();
    r = c.redF() * a + r * (1 - a);
    g = c.greenF() * a + g * (1 - a);
    b = c.blueF() * a + b * (1 - a);
  };
  for (int i = 0; i < panels; ++i) {
    over(fill);
    over(wash);
  }
  // Added once, after the loop, for the topmost panel only. With no panels the background comes
  // back as it is.
  if (panels > 0) over(sheen);
  return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}

QColor on_glass(const QColor& ink, const theme::ThemeTokens& t, bool tahoe_look, int panels) {
  if (!tahoe_look || panels <= 0) return ink;
  // Asked for every chip at every paint: the answer is kept under all that decides it.
  using Key = std::tuple<QRgb, int, QString, QString, QString, QString>;
  static std::map<Key, QColor> kept;
  // Besides the ink and the panel count, these are the tokens glass_ground reads plus the text
  // colour readable moves toward. A token newly used in either place belongs here too, or a theme
  // change would bring back old answers.
  const Key key{ink.rgba(), panels, t.bg, t.panel, t.tint, t.text};
  if (const auto found = kept.find(key); found != kept.end()) return found->second;
  // Themes and inks come and go, so the map is emptied whole once it holds more than 512 answers,
  // and refills as chips are painted.
  if (kept.size() > 512) kept.clear();
  return kept[key] = readable(ink, glass_ground(t, panels), QColor(t.text));
}

void paint_focus_ring(QPainter& painter, const QRectF& rect, double radius) {
  const QColor accent(theme::current_tokens().accent);
  QColor wash = accent;
  wash.setAlphaF(0.08f);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(wash);
  painter.drawRoundedRect(rect, radius, radius);
  // Moved in by half the line so the line lies wholly inside the rectangle.
  const double inner = std::max(0.0, radius - 0.9);
  painter.setPen(QPen(accent, 1.8));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(rect.adjusted(0.9, 0.9, -0.9, -0.9), inner, inner);
  painter.restore();
}

void paint_focus_ring_over(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& ink) {
  const QColor accent(theme::current_tokens().accent);
  // Below this the line would read as the fill's own edge.
  constexpr double LEAST_CONTRAST = 1.8;
  QColor opaque = fill;
  opaque.setAlpha(255);
  // A fully clear fill has no colour of its own to clash with, so it gets the accent ring. A
  // button filled with the accent itself has a contrast of 1 and gets the line in its ink instead.
  if (fill.alpha() == 0 || contrast(opaque, accent) >= LEAST_CONTRAST) {
    paint_focus_ring(painter, rect, radius);
    return;
  }
  paint_focus_line(painter, rect, radius, ink);
}

// The 1.8 px line is centred 2.5 px in, so it covers 1.6 to 3.4 px from the edge and a rim of the
// fill stays visible outside it.
void paint_focus_line(QPainter& painter, const QRectF& rect, double radius, const QColor& ink) {
  constexpr double INSET = 2.5;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(ink, 1.8));
  painter.setBrush(Qt::NoBrush);
  const double inner = std::max(0.0, radius - INSET);
  painter.drawRoundedRect(rect.adjusted(INSET, INSET, -INSET, -INSET), inner, inner);
  painter.restore();
}

QColor ring_ink_apart(std::initializer_list<QColor> choices) {
  // Below this two opaque inks of like hue read as one: the text colour and Graphite's accent
  // stand 1.1 apart, every other accent at least 1.48.
  constexpr double LEAST_CONTRAST = 1.25;
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor text(t.text);
  // One choice too close to the text colour is enough to turn to the muted text; an empty list
  // gives the text colour.
  for (const QColor& choice : choices)
    if (contrast(text, choice) < LEAST_CONTRAST) return QColor(t.text_muted);
  return text;
}

}  // namespace glass_paint
