/*
 * Draws the stored cells as a seven-column grid of fixed size. Setting cells replaces the data and
 * schedules a repaint, and painting takes geometry, blend and outline from static helpers that
 * hold no state. Week start and theme colours are read again at each paint, so a change of either
 * needs only a repaint.
 */
#include "widgets/insights/heat_grid.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>

#include "look/theme.h"
#include "system/prefs.h"
#include "widgets/charts.h"
#include "widgets/controls.h"

HeatGrid::HeatGrid(QWidget* parent) : QWidget(parent) {
  // Gives 204 by 162 px, room for five rows; a sixth week of cells would be cut off.
  setFixedSize(7 * CELL + 6 * GAP, HEADER + 5 * CELL + 4 * GAP);
}

void HeatGrid::set_cells(const std::vector<std::optional<std::int64_t>>& cells) {
  cells_ = cells;
  update();
}

QString HeatGrid::letters() {
  return prefs::first_weekday(prefs::current_week_start()) == 0 ? QStringLiteral("MTWTFSS")
                                                                 : QStringLiteral("SMTWTFS");
}

QRectF HeatGrid::cell_rect(std::size_t i) {
  // Integer division comes before the cast: cell 9 is row 1, column 2, at x 60, y 48.
  const auto row = static_cast<double>(i / 7), column = static_cast<double>(i % 7);
  return QRectF(column * (CELL + GAP), HEADER + row * (CELL + GAP), CELL, CELL);
}

// Count 1 gives 0.38, 2 gives 0.58, and 5 or more is capped at 1.0; paintEvent keeps counts of 0
// and below away from here.
double HeatGrid::shade(std::int64_t count) { return std::min(1.0, 0.38 + 0.2 * static_cast<double>(count - 1)); }

int HeatGrid::today_index(const std::vector<std::optional<std::int64_t>>& cells) {
  // Testing before decrementing keeps the unsigned index from wrapping, also for an empty vector.
  for (std::size_t i = cells.size(); i-- > 0;)
    if (cells[i]) return static_cast<int>(i);
  return -1;
}

void HeatGrid::paintEvent(QPaintEvent*) {
  using controls::_color;
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(charts::_font(font(), 10, QFont::DemiBold));
  const QString row = letters();
  for (int i = 0; i < row.size(); ++i) {
    p.setPen(_color(t.text_dim));
    p.drawText(QRectF(i * (CELL + GAP), 0, CELL, HEADER), Qt::AlignCenter, row.mid(i, 1));
  }
  const QColor accent = _color(t.accent);
  const QColor empty = _color(t.surface_2);
  const int today = today_index(cells_);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    QPainterPath square;
    square.addRoundedRect(cell_rect(i), 7, 7);
    const auto& v = cells_[i];
    if (!v) {
      p.setPen(QPen(_color(t.line), 1.0));
      p.setBrush(Qt::NoBrush);
      p.drawPath(square);
      continue;
    }
    p.fillPath(square, *v <= 0 ? empty : controls::_lerp(empty, accent, shade(*v)));
    if (static_cast<int>(i) == today) {
      p.setPen(QPen(_color(t.text, 0.85), 1.4));
      p.setBrush(Qt::NoBrush);
      p.drawPath(square);
    }
  }
}
