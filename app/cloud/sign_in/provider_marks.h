// The marks painted on the sign-in buttons: Google's four-colour G drawn from arcs and an
// apple filled from SVG path data, both vectors made at paint time, so no image ships and each
// is crisp at any size. They keep no state and leave the painter as they found it.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <QTransform>
#include <vector>

class QPainter;

namespace cloud::providers {

inline const QString G_RED = QStringLiteral("#EA4335");     // the top arc
inline const QString G_YELLOW = QStringLiteral("#FBBC05");  // the left arc
inline const QString G_GREEN = QStringLiteral("#34A853");   // the bottom arc
inline const QString G_BLUE = QStringLiteral("#4285F4");    // the lower right arc and the bar

// An apple of this program's own drawing in a 24 × 24 view box (y down), full height and
// centred across (2.2 to 21.8): the body with a bite out of its right side, then the leaf, each
// closed. Only M, c and z, numbers in compact form.
extern const char APPLE_PATH[];

// The G in the square of `rect`'s shorter side, centred: arcs of pen width `stroke` whose
// centre line is a circle of `radius` in the box `arc` (the ring's outer edge is the square),
// and the bar from the centre to the ring's outer edge.
struct GoogleMark {
  double stroke;
  double radius;
  QRectF arc;
  QRectF bar;
};
GoogleMark google_mark(const QRectF& rect);
void paint_google_mark(QPainter& painter, const QRectF& rect);

// Maps the 24-unit view box onto the square of `rect`'s shorter side, centred: a translation
// to the square's top left, then a uniform scale.
QTransform apple_mark_transform(const QRectF& rect);
// Fills the path `data` (in the 24-unit view box) in black, mapped as above; the painter is
// restored also when the data fails to read (the failure then reaches the caller).
void fill_view_box_path(QPainter& painter, const QRectF& rect, QStringView data);
// The Apple mark: APPLE_PATH read at every paint and filled. The built-in data always reads.
void paint_apple_mark(QPainter& painter, const QRectF& rect);

// Reads SVG path data of the commands M, L, H, V, C, S and Z, absolute and relative; any other
// character only separates numbers, so the numbers after an unknown command continue the one in
// force. A parameter group cut short (the data ends, or a command letter stands where a number
// is due) raises orvane_core::ValueError, and so does a number where no command takes it
// (before the first, after Z): it starts no group.
QPainterPath _svg_path(QStringView data);
// The tokens of path data: the successive matches of
// "[MmCcSsLlHhVvZz]|-?\d*\.?\d+(?:e-?\d+)?" (ASCII digits), read by hand: a regular
// expression's match objects cost ten times the painting of the mark.
std::vector<QStringView> _path_tokens(QStringView data);

}  // namespace cloud::providers
