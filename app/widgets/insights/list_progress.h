// Each list's week: a dot and the name, the percent done at the right, a bar that fills to it
// and a plain-language line with the overdue count at its right end. The bars grow in when the
// rows change.
#pragma once

#include <QFontMetrics>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "rules/insights.h"
#include "widgets/charts.h"

namespace list_progress {

// Where one row's parts lie and what they read.
struct Row {
  QRectF dot, name, percent, track;
  std::optional<QRectF> fill;
  QString percent_text;
  QString line;
  QRectF line_box;
  QString overdue;       // empty without overdue tasks
  QRectF overdue_box;
};

// `small` measures the overdue note in the line's font.
Row row_layout(const insights::ListRow& row, int index, double width, double eased, const QFontMetrics& small);
QString line_text(const insights::ListRow& row);

}  // namespace list_progress

class ListProgress : public Animated {
  Q_OBJECT

 public:
  static constexpr int ROW = 64;

  explicit ListProgress(QWidget* parent = nullptr);

  // Another count, order, id or figure eases in again (at once without `animate`); another
  // name or colour only repaints.
  void set_rows(const std::vector<insights::ListRow>& rows, bool animate = true);
  const std::vector<insights::ListRow>& rows() const { return rows_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<insights::ListRow> rows_;
};
