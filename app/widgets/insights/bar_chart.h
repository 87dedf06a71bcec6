// The week chart: a column per day with the finished minutes as a solid bar on a base line, the
// minutes still planned as a dashed box on top, the figure above and the day's name below. The
// bars grow in when the data changes; the column under the pointer gets a backdrop and a tooltip.
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "rules/insights.h"
#include "widgets/charts.h"

namespace bar_chart {

// Where one column's parts lie.
struct Column {
  QRectF backdrop;                // drawn only under the pointer
  std::optional<QRectF> planned;  // the dashed box, before its half-pixel inset
  std::optional<QRectF> done;     // the finished bar above the base line
  std::optional<QRectF> stub;     // the small mark of a day with nothing finished
  QRectF figure;
  QRectF name;
};

struct Layout {
  double base_y = 0, plot_top = 0, plot_h = 0, scale = 0, slot_w = 0, bar_w = 0, radius = 0;
  std::vector<Column> columns;
};

// The ease-out the paint puts on top of the base's progress.
double ease(double progress);
Layout layout(const std::vector<insights::DayBar>& days, double width, double height, double eased);
// The column under x, clamped to the chart; -1 for no days.
int hover_index(double x, double width, int count);
QStringList tooltip_lines(const insights::DayBar& day);

}  // namespace bar_chart

class BarChart : public Animated {
  Q_OBJECT

 public:
  explicit BarChart(QWidget* parent = nullptr);

  // A change of any date, finished or planned minutes, or of the count, eases in again (or shows
  // at once without `animate`); other fields only repaint.
  void set_days(const std::vector<insights::DayBar>& days, bool animate = true);

  const std::vector<insights::DayBar>& days() const { return days_; }
  int hover() const { return hover_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::vector<insights::DayBar> days_;
  int hover_ = -1;
};
