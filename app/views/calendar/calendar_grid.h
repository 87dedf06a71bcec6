// The calendar's frosted panel: in the month the weekday names across the top, then the days in
// rows of seven, with hairlines between them. It knows nothing of tasks or dates: it is given
// the names and the number of rows, then each day's cell. The names and lines are painted.
#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class DayCell;
class QGridLayout;

class CalendarGrid : public QWidget {
  Q_OBJECT
 public:
  // `labels` name the columns; a grid of one row (a week) shows none of them.
  CalendarGrid(const QStringList& labels, int rows, QWidget* parent = nullptr);

  int rows() const { return rows_; }
  QGridLayout* grid() const { return grid_; }
  // The weekday names the header paints, upper-cased; empty for a week.
  const QStringList& header_labels() const { return header_; }
  const std::vector<DayCell*>& cells() const { return cells_; }
  // Places the cell of day `index` (0 is the top left) in its row and column.
  void add(DayCell* cell, int index);
  // Where the header's name of `column` sits.
  QRect header_rect(int column) const;
  // The layout's own hint, its days' hints side by side, without asking their height at the
  // hint's width again: a week's days taller than a screen measure their cards only at the
  // width they show.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont header_font() const;

  int rows_;
  QGridLayout* grid_;
  QStringList header_;
  std::vector<DayCell*> cells_;
};
