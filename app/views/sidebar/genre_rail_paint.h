// What the sidebar's painted items share: the item data roles and sizes of its rows, the
// entrance and arrival timings, the entrance pop every row and button applies to its painter,
// the arrival a new list's row wears, and the pill, wash, count and grid glyph that rows and
// destination buttons draw alike. Everything reads its colours as arguments or from the current
// theme; nothing is kept between paints.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <Qt>

#include "look/theme.h"

class QPainter;

namespace genre_rail {

inline constexpr int ROLE_ID = Qt::UserRole;         // a row's list id (text)
inline constexpr int ROLE_COLOR = Qt::UserRole + 1;  // its colour text
inline constexpr int ROLE_COUNT = Qt::UserRole + 2;  // its open tasks (int)
inline constexpr int ROW_HEIGHT = 34;                // a row at rest and a destination button
inline constexpr double PILL = 8.0;                  // corner radius of every pill of the sidebar
inline constexpr int ARRIVAL_MS = 900;               // a new list's arrival
inline constexpr int ENTRANCE_STAGGER_MS = 14;       // at most between two items' starts
inline constexpr int ENTRANCE_MS = 200;              // one item's pop-in
inline constexpr int ENTRANCE_MAX_MS = 320;          // the whole entrance at most

// Applies an item's entrance step (0 hidden, 1 and more drawn as always) to the painter: fades
// it and grows it from 60 % about (rect.left + 18, rect.centre.y), slightly past full size and
// back. Nothing is undone; the caller saves the painter or ends it.
void begin_pop(QPainter& painter, const QRectF& rect, double pop);

// A new list's arrival at progress p (0..1) under its row's dot and name: a ripple leaving the
// dot, then a band of the list's colour sweeping across the row. The painter is left as it was.
void _paint_arrival(QPainter& painter, const QRectF& rect, const QPointF& dot, const QColor& colour, double p);

using theme::list_color;

// The eased selection pill: a fill and a 1 px outline of `accent` at the given alphas × level,
// only above a level of 0.01.
void paint_pill(QPainter& painter, const QRectF& rect, const QColor& accent, double level, double fill_alpha,
                double line_alpha);
// The white hover wash, 20 × hover × (1 − selection) of 255, only while hover > 0.01 and the
// selection < 0.99.
void paint_wash(QPainter& painter, const QRectF& rect, double hover, double selection);
// White at 18 × level of 255 over the pill (the New List row's wash).
void paint_white(QPainter& painter, const QRectF& rect, int alpha);
// An alpha out of 255 as the painters round it: halves go to the even neighbour.
int alpha_255(double value);
// Four 4.5 px rounded squares with 1 px gaps centred on `centre`.
void paint_grid_glyph(QPainter& painter, const QPointF& centre, const QColor& ink);
// A count right-aligned at `right` in `rect`'s height (12 px, medium); answers where the label
// must end (8 px before the count), or `right` itself for a count of 0.
double paint_count(QPainter& painter, const QFont& base, const QRectF& rect, double right, long long count,
                   const QColor& ink);
// The room paint_count takes from the label, the 8 px before it included; 0 for a count of 0.
double count_room(const QFont& base, long long count);
// `base` at `pixels` and `weight`.
QFont sized(const QFont& base, int pixels, QFont::Weight weight);

}  // namespace genre_rail
