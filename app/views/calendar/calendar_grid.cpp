/*
 * Lays day cells out in seven equal columns and paints what lies behind them: the glass panel, the
 * weekday names and the hairlines between days. Row 0 of the layout is kept for the names, which
 * only a grid of several rows has, so the cells start at row 1. The lines are taken from the
 * cells' own geometry at paint time and follow the layout at any size.
 */
#include "views/calendar/calendar_grid.h"

#include <QGridLayout>
#include <QPainter>
#include <QSpacerItem>

#include "look/glass_paint.h"
#include "look/theme.h"
#include "views/calendar/calendar_day_cell.h"
#include "widgets/controls.h"

namespace {

// A header name's margins: left 12, top 6, bottom 4.
constexpr int NAME_LEFT = 12;
constexpr int NAME_TOP = 6;
constexpr int NAME_BOTTOM = 4;
constexpr int LINE_INSET = 6;

}  // namespace

CalendarGrid::CalendarGrid(const QStringList& labels, int rows, QWidget* parent) : QWidget(parent), rows_(rows) {
  setProperty(glass_paint::PANEL_PROPERTY, true);
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(8, 6, 8, 8);
  grid_->setHorizontalSpacing(0);
  grid_->setVerticalSpacing(0);
  if (rows_ > 1) {
    // A font 14 px high makes the row 14 + 6 + 4 = 24 tall, and header_rect takes the same margins
    // off again.
    const int height = QFontMetrics(header_font()).height() + NAME_TOP + NAME_BOTTOM;
    for (int column = 0; column < labels.size(); ++column) {
      header_.push_back(labels.at(column).toUpper());
      // Holds the header row's height; the name itself is painted.
      grid_->addItem(new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, column);
    }
  }
  for (int c = 0; c < 7; ++c) grid_->setColumnStretch(c, 1);
  for (int r = 1; r <= rows_; ++r) grid_->setRowStretch(r, 1);
}

QFont CalendarGrid::header_font() const {
  QFont f = font();
  f.setPixelSize(11);
  f.setWeight(QFont::Bold);
  return f;
}

// Index 9 goes to row 2, column 2. paintEvent finds the start of a row at cells_[r * 7], so cells
// must be added in index order from 0, without gaps.
void CalendarGrid::add(DayCell* cell, int index) {
  cells_.push_back(cell);
  grid_->addWidget(cell, index / 7 + 1, index % 7);
}

QSize CalendarGrid::sizeHint() const { return grid_->sizeHint(); }

QRect CalendarGrid::header_rect(int column) const {
  QLayoutItem* item = grid_->itemAtPosition(0, column);
  // A grid of one row has no spacers in row 0, so the rectangle is empty.
  if (!item) return QRect();
  return item->geometry().adjusted(NAME_LEFT, NAME_TOP, 0, -NAME_BOTTOM);
}

void CalendarGrid::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  glass_paint::PanelOptions panel;
  panel.radius = 18;
  glass_paint::paint_glass_panel(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), panel);
  if (!header_.isEmpty()) {
    p.setFont(header_font());
    p.setPen(controls::_color(t.text_dim));
    for (int c = 0; c < header_.size(); ++c) p.drawText(header_rect(c), Qt::AlignLeft | Qt::AlignVCenter, header_.at(c));
  }
  // front() and back() below need at least one cell.
  if (cells_.empty()) return;
  p.setPen(QPen(controls::_color(t.line), 1.0));
  p.setBrush(Qt::NoBrush);
  const QRect first = cells_.front()->geometry();
  const QRect last = cells_.back()->geometry();
  const double top = first.top() + LINE_INSET;
  const double bottom = last.bottom() - LINE_INSET;
  for (std::size_t i = 1; i < std::min<std::size_t>(7, cells_.size()); ++i) {
    const double x = cells_[i]->geometry().left() + 0.5;
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
  }
  // Only lines whose row has its first cell.
  for (int r = 1; r < rows_; ++r) {
    const std::size_t index = static_cast<std::size_t>(r) * 7;
    if (index >= cells_.size()) break;
    const double y = cells_[index]->geometry().top() + 0.5;
    p.drawLine(QPointF(first.left() + LINE_INSET, y), QPointF(last.right() - LINE_INSET, y));
  }
}
