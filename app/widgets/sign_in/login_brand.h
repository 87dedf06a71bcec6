// The sign-in look: a fixed dark palette and the backdrop behind the sign-in and gate pages.
// It never follows the theme or the look, since it is the first thing anyone sees, often before
// a theme was chosen. The backdrop is a function of the page's clock: still but for a dark veil
// that lifts while the page's intro is younger than LIGHTS_UP.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <optional>

class QPainter;
class QWidget;

namespace login_brand {

// Opaque colours as "#RRGGBB" texts: the pages build colours from them and use them in sheets.
inline const QString BLUE = QStringLiteral("#4A9FFF");
inline const QString BLUE_LIGHT = QStringLiteral("#9CCBFF");
inline const QString BLUE_DEEP = QStringLiteral("#1F5FD6");
inline const QString PINK = QStringLiteral("#FF6B8A");
inline const QString AMBER = QStringLiteral("#FFB74D");
inline const QString GREEN = QStringLiteral("#5EE0A0");      // success: the rings fold into it
inline const QString DANGER = QStringLiteral("#FF7A8A");     // the problem notice's mark
inline const QString NAVY_TOP = QStringLiteral("#0A0A0C");   // the gradient's top and the veil
inline const QString NAVY_BOTTOM = QStringLiteral("#151518");
inline const QString INK = QStringLiteral("#F5F5F7");        // titles, body text, text buttons
inline const QString INK_MUTED = QStringLiteral("#9B9BA3");  // taglines, captions
inline const QString EDGE = QStringLiteral("#FFFFFF");       // the faint light behind the logo

// Seconds over which the veil lifts after a page's intro starts.
inline constexpr double LIGHTS_UP = 0.6;

// The veil's alpha (0..255) at `age` seconds into the intro: 235 at 0 and before, falling along
// the cubic ease out; nothing from LIGHTS_UP on (0.59 still gives a fill, of alpha 0).
std::optional<int> veil_alpha(double age);

// The faint light's radius: 0.45 × the longer side of `rect`.
double light_radius(const QRectF& rect);

// Fills `rect` with the backdrop: a near-black gradient downward, a faint white light of
// light_radius around `centre` (clipped to rect wherever centre lies), then the veil.
// Leaves antialiasing on; pen, brush and transform stay the caller's. The picture depends on
// rect, centre and age alone: the page clock `t` and the page's `cache` are not read, and
// nothing is kept between calls.
void paint_scene(QPainter& painter, const QRectF& rect, double t, const QVariantMap& cache, QPointF centre, double age);

// Gives `widget` a font of `px` pixels, fractions kept: a style sheet's font-size takes whole
// pixels only and drops "11.5px". Set as a point size (px × 72 / the widget's logical dpi), so
// a later sheet on the widget without a font-size leaves it alone.
void set_font_px(QWidget* widget, double px);

}  // namespace login_brand
