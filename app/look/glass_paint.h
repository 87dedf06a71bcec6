// Painting of cards and panels: frosted glass in the Tahoe look, a flat lift in the minimal
// look, a calm "quiet" variant for things shown by the dozen, and the focus ring an item wears
// while its menu is open. Every call reads the theme and look afresh; a panel is copied from a
// picture of its layers kept under a key of the look, the options and the token values it reads.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <initializer_list>
#include <optional>

class QPainter;

namespace theme {
struct ThemeTokens;
}

namespace glass_paint {

// Set true on a widget that paints a glass panel behind what it holds, so an ink painted on it
// or on a child can tell how much glass lies under it (controls::glass_ink).
inline constexpr const char* PANEL_PROPERTY = "glassPanel";

struct PanelOptions {
  double radius = 20.0;       // as designed; passed through theme::corner
  double hover = 0.0;         // 0 at rest to 1 fully hovered; clamped
  bool muted = false;         // completed tasks, work sessions
  QString accent;             // colour of the left stripe; empty or unreadable paints none
  double accent_width = 4.0;  // the stripe's width in px
  bool drop_target = false;   // drop fill and accent outline in place of the edge
  bool quiet = false;         // no sheen, depth or rim; a solid stripe; a faint edge at rest
  bool easing = false;        // a frame of a hover ease: its two ends' pictures mixed, none of its own kept
  double hover_top = 1.0;     // the level the ease moves toward from 0, or back from
};

// Paints a whole panel. Leaves antialiasing on, the edge pen and no brush; the rest of the
// painter's state as it was. Callers pass the widget's rectangle inset by half a pixel.
void paint_glass_panel(QPainter& painter, const QRectF& rect, const PanelOptions& options = {});
// The accent wash and 1.8 px accent line inside `rect`; the painter is left unchanged.
void paint_focus_ring(QPainter& painter, const QRectF& rect, double radius);
// The ring on a shape filled with `fill`: paint_focus_ring, but on a fill the accent hardly
// shows on (a primary button, a chosen segment on its pill) a 1.8 px line of `ink`, the fill's
// text colour, 2.5 px inside the edge. The painter is left unchanged.
void paint_focus_ring_over(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& ink);
// That ring's line alone, with no wash: 1.8 px of `ink`, 2.5 px inside `rect`. The painter is
// left unchanged.
void paint_focus_line(QPainter& painter, const QRectF& rect, double radius, const QColor& ink);
// The ink of a ring beside a choice shown in the `choices` colours (a chosen tile's accent edge),
// which the ring must never read as: the theme's text colour, or its muted text where the text
// is as light as one of them (Graphite's near-white accent).
QColor ring_ink_apart(std::initializer_list<QColor> choices);

// ---- Text on glass ----------------------------------------------------------------------

// The contrast ratio of two opaque colours, from their relative luminance (1 to 21).
double contrast(const QColor& a, const QColor& b);
// `ink` as text on the opaque `ground`: mixed toward `text` in 64ths just enough to reach
// `ratio`, or `ink` itself when it already does.
QColor readable(const QColor& ink, const QColor& ground, const QColor& text, double ratio = 3.0);
// What the eye meets behind text on `panels` glass panels of the Tahoe look laid one over the
// other on the window's background: each panel's fill and tint wash at rest and the top one's
// sheen where a first line of text sits, composited, opaque.
QColor glass_ground(const theme::ThemeTokens& t, int panels);
// A secondary ink (muted, dim, danger, a list colour) painted on `panels` glass panels: in the
// Tahoe look mixed toward the text colour until it reads 3:1 on their composited fill; in the
// minimal look, or on no glass at all, `ink` as it is.
QColor on_glass(const QColor& ink, const theme::ThemeTokens& t, bool tahoe_look, int panels);
// The fill of a chip under `ink` on `ground` that keeps the ink as it is: `ground` deepened in
// 64ths toward a dark shade of the ink's own hue just enough for `ink` to read `ratio`; nothing
// when it reads there already. For an ink whose colour says something (overdue's red), which
// mixing toward the text colour would wash out.
std::optional<QColor> chip_fill(const QColor& ink, const QColor& ground, double ratio = 3.0);

// ---- Parts, open to the tests ---------------------------------------------------------------

// Alphas (0..255) the Tahoe look derives from a clamped hover level, truncated.
struct GlassAlphas {
  int wash;   // tint over the whole panel
  int sheen;  // top of the sheen gradient
  int depth;  // bottom of the black depth gradient
  int rim;    // middle of the rim light
};
GlassAlphas _glass_alphas(double hover, bool muted);

// A token's colour text, rgba(...) or a Qt colour name; white at alpha 40 when neither reads.
QColor _parse_color(const QString& value);
// Per-channel blend, alpha included, t clamped to 0..1, truncated.
QColor _mix(const QColor& a, const QColor& b, double t);
// The inner rounded rectangle the stripe is cut with: its left edge moved right by `width`,
// its horizontal corner radius tighter, so nothing is left on the right side.
struct AccentCut {
  QRectF rect;
  double x_radius;
  double y_radius;
};
AccentCut _accent_cut(const QRectF& rect, double radius, double width);
// The left stripe: the rounded panel less the inner cut.
QPainterPath _accent_path(const QRectF& rect, double radius, double width);
// A quiet panel's edge: a little over half strength at rest, `hover_color` at full hover.
QColor _quiet_edge(const QColor& rest, const QColor& hover_color, double hover);
// The whole panel painted directly, layer by layer: what the kept picture is drawn from.
void _paint_panel_layers(QPainter& painter, const QRectF& rect, const PanelOptions& options);
// The minimal look; `radius` already through theme::corner, `options.hover` unclamped.
void _paint_flat_panel(QPainter& painter, const QRectF& rect, double radius, const PanelOptions& options);

}  // namespace glass_paint
