/*
 * Draws two sign-in marks, each fitted to the centred square of a rect's shorter side. One is
 * built from plain geometry: a ring of coloured arcs and a bar, both sized from that square. The
 * other is path text, which a small parser turns into a painter path that is then filled through a
 * transform from a 24-unit box to the square. Each painter saves and restores the state of the
 * QPainter it is given.
 */
#include "cloud/provider_marks.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "library_core.hpp"

namespace cloud::providers {

// Coordinates are in the 24-unit box that apple_mark_transform scales. Numbers may touch:
// "2.35.987" is read as 2.35 and .987.
const char APPLE_PATH[] =
    "M12.152 6.896c-.948 0-2.415-1.078-3.96-1.04-2.04.027-3.91 1.183-4.961 3.014-2.117 3.675-.546 9.103 1.519 "
    "12.09 1.013 1.454 2.208 3.09 3.792 3.039 1.52-.065 2.09-.987 3.935-.987 1.831 0 2.35.987 3.96.948 1.637-.026 "
    "2.676-1.48 3.676-2.948 1.156-1.688 1.636-3.325 1.662-3.415-.039-.013-3.182-1.221-3.22-4.857-.026-3.04 2.48-4.494 "
    "2.597-4.559-1.429-2.09-3.623-2.324-4.39-2.376-2-.156-3.675 1.09-4.61 1.09zM15.53 3.83c.843-1.012 1.4-2.427 "
    "1.245-3.83-1.207.052-2.662.805-3.532 1.818-.78.896-1.454 2.338-1.273 3.714 1.338.104 2.715-.688 3.559-1.701";

namespace {

double side_of(const QRectF& rect) { return std::min(rect.width(), rect.height()); }

// The colour is a reference, not a copy, so an Arc must not outlive the string it names.
struct Arc {
  const QString& color;
  int start;  // degrees counter-clockwise from three o'clock
  int span;
};

}  // namespace

// The radius runs to the middle of the stroke, so the ring's outer edge just touches the square.
// For a side of 100 the stroke is 20, the radius 40 and the outer edge 50 from the centre; the bar
// is 50 by 20, from the centre to that edge.
GoogleMark google_mark(const QRectF& rect) {
  const double side = side_of(rect);
  const QPointF centre = rect.center();
  const double stroke = side * 0.2;
  const double radius = side / 2.0 - stroke / 2.0;
  return {stroke, radius, QRectF(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius),
          QRectF(centre.x(), centre.y() - stroke / 2.0, radius + stroke / 2.0, stroke)};
}

void paint_google_mark(QPainter& painter, const QRectF& rect) {
  const GoogleMark g = google_mark(rect);
  // End to end round the ring; 0° to 42° stays open as the G's mouth.
  const std::array<Arc, 4> arcs{{{G_RED, 42, 108}, {G_YELLOW, 150, 72}, {G_GREEN, 222, 90}, {G_BLUE, 312, 48}}};
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const Arc& a : arcs) {
    QPen pen{QColor(a.color)};
    pen.setWidthF(g.stroke);
    // A square or round cap would run past the arc's ends into its neighbours and the mouth.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Qt counts angles in sixteenths of a degree: 42° is passed as 672.
    painter.drawArc(g.arc, a.start * 16, a.span * 16);
  }
  // Without this the last arc's thick pen would outline the bar and make it larger.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(G_BLUE));
  painter.drawRect(g.bar);
  painter.restore();
}

// Qt applies the later call to a point first, so points are scaled, then moved. For a 60 by 48
// rect at the origin the side is 48, the scale 2 and the offset (6, 0): box point (12, 12) lands
// on the rect's centre (30, 24).
QTransform apple_mark_transform(const QRectF& rect) {
  const double side = side_of(rect);
  QTransform t;
  t.translate(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0);
  t.scale(side / 24.0, side / 24.0);
  return t;
}

void fill_view_box_path(QPainter& painter, const QRectF& rect, QStringView data) {
  // Restored also when the data fails to read.
  struct Saved {
    QPainter& painter;
    explicit Saved(QPainter& p) : painter(p) { painter.save(); }
    ~Saved() { painter.restore(); }
  } saved(painter);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // True combines this with the painter's present transform, so an offset or scale set by the
  // caller still counts.
  painter.setTransform(apple_mark_transform(rect), true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0));
  painter.drawPath(_svg_path(data));
}

void paint_apple_mark(QPainter& painter, const QRectF& rect) {
  fill_view_box_path(painter, rect, QString::fromLatin1(APPLE_PATH));
}

// Splits the text into letters and numbers, then consumes them group by group. The tokens are
// views into `data`, which must stay alive during the call; the returned path keeps none of them.
QPainterPath _svg_path(QStringView data) {
  static const QRegularExpression token(QStringLiteral(R"([MmCcSsLlHhVvZz]|-?\d*\.?\d+(?:e-?\d+)?)"));
  std::vector<QStringView> tokens;
  for (auto it = token.globalMatch(data); it.hasNext();) tokens.push_back(it.next().capturedView());
  // A number token starts with a digit, a point or a minus sign.
  auto is_command = [](QStringView t) { return t[0].isLetter(); };

  QPainterPath path;
  size_t i = 0;
  QChar cmd;
  QPointF at, start;
  // The last curve's second control point, in absolute coordinates; every command other than a
  // curve clears it.
  std::optional<QPointF> last_c2;
  const auto incomplete = [] {
    throw orvane_core::ValueError(ORVANE_ERR_VALUE, "path data with an incomplete parameter group");
  };
  // On failure neither `i` nor `out` changes, so a missing number can't swallow the next command.
  auto number = [&](double& out) {
    if (i >= tokens.size() || is_command(tokens[i])) return false;
    out = tokens[i++].toDouble();
    return true;
  };
  auto point = [&](const QPointF& origin, QPointF& out) {
    double x = 0, y = 0;
    if (!number(x) || !number(y)) return false;
    out = origin + QPointF(x, y);
    return true;
  };

  while (i < tokens.size()) {
    // A number here repeats the previous command with a new group. Each pass consumes a token or
    // throws, so the loop ends.
    if (is_command(tokens[i])) {
      cmd = tokens[i++][0];
      if (cmd.toUpper() == QLatin1Char('Z')) {
        path.closeSubpath();
        at = start;
        last_c2.reset();
        continue;
      }
    } else if (cmd.isNull() || cmd.toUpper() == QLatin1Char('Z')) {
      incomplete();  // a number no command takes: no group it could start
    }
    const bool rel = cmd.isLower();
    // A copy, so all three points of a relative curve are measured from where the curve began.
    const QPointF origin = rel ? at : QPointF();
    switch (cmd.toUpper().unicode()) {
      case 'M':
        if (!point(origin, at)) incomplete();
        path.moveTo(at);
        start = at;
        cmd = rel ? QLatin1Char('l') : QLatin1Char('L');  // further pairs are lines
        last_c2.reset();
        break;
      case 'L':
        if (!point(origin, at)) incomplete();
        path.lineTo(at);
        last_c2.reset();
        break;
      case 'H': {
        double x = 0;
        if (!number(x)) incomplete();
        // Only x changes: from (3, 5), "h4" leads to (7, 5) and "H4" to (4, 5).
        at.setX(origin.x() + x);
        path.lineTo(at);
        last_c2.reset();
        break;
      }
      case 'V': {
        double y = 0;
        if (!number(y)) incomplete();
        at.setY(origin.y() + y);
        path.lineTo(at);
        last_c2.reset();
        break;
      }
      case 'C':
      case 'S': {
        QPointF c1, c2, end;
        if (cmd.toUpper() == QLatin1Char('C')) {
          if (!point(origin, c1)) incomplete();
        } else {
          // With the current point (10, 10) and the last control (8, 7), this gives (12, 13),
          // which keeps the join smooth. With no curve just before, the current point itself
          // serves.
          c1 = last_c2 ? 2.0 * at - *last_c2 : at;  // the previous curve's control reflected
        }
        if (!point(origin, c2) || !point(origin, end)) incomplete();
        path.cubicTo(c1, c2, end);
        at = end;
        last_c2 = c2;
        break;
      }
      default: break;  // every command letter is one of the cases above
    }
  }
  return path;
}

}  // namespace cloud::providers
