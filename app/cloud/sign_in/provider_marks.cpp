/*
 * Paints the two provider marks as vectors, scaled to the square of the target's shorter side. The
 * G is computed by google_mark and drawn as four thick arcs and a bar. The apple goes from text to
 * tokens in _path_tokens, from tokens to a QPainterPath in _svg_path, and is then filled under the
 * transform that maps the 24-unit box onto the target. Both painters save the caller's painter
 * state first and restore it at the end.
 */
#include "cloud/sign_in/provider_marks.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "library_core.hpp"

namespace cloud::providers {

// The pieces join into one string with nothing between them, so the minus that opens the second
// piece is what separates its first number from the .9 before it.
const char APPLE_PATH[] =
    "M12 6.7c1.4-.8 3-1.2 4.6-1.1 1.8.1 3.1 1.5 3.8 2.8-2.2 1.6-2 7 1.4 8.2-.6 3.2-2.9 7.4-5.4 7.4-1.6 0-3-.9-4.4-.9"
    "-1.4 0-2.8.9-4.4.9-2.6 0-5.4-6.6-5.4-11.4 0-3.6 2.2-6.8 5.2-7 1.6-.1 3.2.3 4.6 1.1z"
    "M12 5.4c-.2-2.6 1.6-5 4-5.4.2 2.6-1.6 5-4 5.4z";

namespace {

double side_of(const QRectF& rect) { return std::min(rect.width(), rect.height()); }

struct Arc {
  const QString& color;
  int start;  // degrees counter-clockwise from three o'clock
  int span;
};

}  // namespace

// The pen straddles the circle it follows, so the radius is half a stroke short of the edge. For a
// side of 20 the stroke is 4 and the radius 8, and the ring reaches 8 + 2 = 10, half the side.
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
    // Flat caps end each arc exactly at its angle; other caps would run into the next colour and
    // the open mouth.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // QPainter takes sixteenths of a degree, so 42° is passed as 672.
    painter.drawArc(g.arc, a.start * 16, a.span * 16);
  }
  // Without this the last arc's wide pen would also outline the bar and thicken it.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(G_BLUE));
  painter.drawRect(g.bar);
  painter.restore();
}

QTransform apple_mark_transform(const QRectF& rect) {
  const double side = side_of(rect);
  QTransform t;
  // Qt applies the later scale to a point first, then the translation. In a 100 × 48 rect at the
  // origin the side is 48, the scale 2 and the offset (26, 0), so (12, 12) lands on the centre
  // (50, 24).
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
  // Combined with the transform already set, so a caller's own offset or scaling still holds.
  painter.setTransform(apple_mark_transform(rect), true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0));
  painter.drawPath(_svg_path(data));
}

void paint_apple_mark(QPainter& painter, const QRectF& rect) {
  // The temporary string lives until the call returns, which keeps the view into it valid.
  fill_view_box_path(painter, rect, QString::fromLatin1(APPLE_PATH));
}

namespace {

// A number token's value; its characters are ASCII (QStringView::toDouble would cost more than
// the painting).
double number_value(QStringView token) {
  char text[64];
  if (token.size() > static_cast<qsizetype>(sizeof text)) return token.toDouble();
  const qsizetype n = std::min<qsizetype>(token.size(), sizeof text);
  for (qsizetype k = 0; k < n; ++k) text[k] = static_cast<char>(token[k].unicode());
  double value = 0.0;
  std::from_chars(text, text + n, value);
  return value;
}

}  // namespace

// The tokens are views into `data` and hold no copy, so they must not outlive its characters.
std::vector<QStringView> _path_tokens(QStringView data) {
  const auto digit = [&](qsizetype at) { return at < data.size() && data[at] >= u'0' && data[at] <= u'9'; };
  const auto digits_from = [&](qsizetype at) {
    while (digit(at)) ++at;
    return at;
  };
  std::vector<QStringView> out;
  qsizetype p = 0;
  while (p < data.size()) {
    const char16_t c = data[p].unicode();
    // strchr also finds the terminating zero, hence the test for c != 0; the bound of 128 keeps
    // the narrowing cast from turning another character into a command letter.
    if (c < 128 && std::strchr("MmCcSsLlHhVvZz", static_cast<char>(c)) != nullptr && c != 0) {
      out.push_back(data.sliced(p, 1));
      ++p;
      continue;
    }
    // -?\d*\.?\d+(?:e-?\d+)? at p, as the expression's backtracking reads it: digits, then a
    // point only when digits follow it; a minus only before such a number.
    const qsizetype start = p;
    qsizetype q = c == u'-' ? p + 1 : p;
    const qsizetype whole_end = digits_from(q);
    qsizetype end = -1;
    // Compact data splits here: "1.5.5" gives "1.5" and ".5", since the second point can't belong
    // to the first number. In "5." the point has no digit after it and is left as a separator.
    if (whole_end < data.size() && data[whole_end] == u'.' && digit(whole_end + 1)) {
      end = digits_from(whole_end + 1);
    } else if (whole_end > q) {
      end = whole_end;
    }
    if (end < 0) {
      ++p;  // no token starts here: a separator
      continue;
    }
    if (end < data.size() && data[end] == u'e') {
      const qsizetype exponent = end + 1 < data.size() && data[end + 1] == u'-' ? end + 2 : end + 1;
      // An "e" without digits is not taken: "1e" yields "1", and the letter is then skipped.
      if (digit(exponent)) end = digits_from(exponent);
    }
    out.push_back(data.sliced(start, end - start));
    p = end;
  }
  return out;
}

QPainterPath _svg_path(QStringView data) {
  const std::vector<QStringView> tokens = _path_tokens(data);
  // A number token starts with a digit, a point or a minus sign.
  auto is_command = [](QStringView t) { return t[0].isLetter(); };

  QPainterPath path;
  size_t i = 0;
  QChar cmd;
  QPointF at, start;
  // The second control point of the curve just drawn, for S to reflect; each command other than a
  // curve clears it.
  std::optional<QPointF> last_c2;
  const auto incomplete = [] {
    throw orvane_core::ValueError(ORVANE_ERR_VALUE, "path data with an incomplete parameter group");
  };
  auto number = [&](double& out) {
    if (i >= tokens.size() || is_command(tokens[i])) return false;
    out = number_value(tokens[i++]);
    return true;
  };
  auto point = [&](const QPointF& origin, QPointF& out) {
    double x = 0, y = 0;
    if (!number(x) || !number(y)) return false;
    out = origin + QPointF(x, y);
    return true;
  };

  while (i < tokens.size()) {
    if (is_command(tokens[i])) {
      cmd = tokens[i++][0];
      if (cmd.toUpper() == QLatin1Char('Z')) {
        path.closeSubpath();
        // Closing moves the current point back to the subpath's start, where a relative command
        // after Z must begin.
        at = start;
        last_c2.reset();
        continue;
      }
    } else if (cmd.isNull() || cmd.toUpper() == QLatin1Char('Z')) {
      incomplete();  // a number no command takes: no group it could start
    }
    const bool rel = cmd.isLower();
    // A copy taken before the group is read, so all points of a relative curve count from the
    // curve's start, not from one another. Absolute commands add to (0, 0).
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
          // With the current point at (10, 0) and the last control at (8, 3), the reflection is
          // (12, -3), which keeps the join smooth. Without a curve before it, the current point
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
