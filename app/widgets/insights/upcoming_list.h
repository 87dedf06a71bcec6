// The next few deadlines, soonest first, overdue in red: a dot in the list's colour, the title
// cut to fit and the due text flush right.
#pragma once

#include <QFontMetrics>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "rules/insights.h"

namespace upcoming_list {

struct Row {
  std::optional<double> separator_y;  // none on the first row
  QRectF dot;
  int room = 0;  // the title's width, unclamped
  QString title;  // elided to `room`
  QRectF title_box;
  QRectF due_box;
};

Row row_layout(const insights::UpcomingItem& item, int index, int width, const QFontMetrics& title_font,
               const QFontMetrics& due_font);

}  // namespace upcoming_list

class UpcomingList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int ROW = 38;

  explicit UpcomingList(QWidget* parent = nullptr);

  void set_items(const std::vector<insights::UpcomingItem>& items);
  const std::vector<insights::UpcomingItem>& items() const { return items_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<insights::UpcomingItem> items_;
};
