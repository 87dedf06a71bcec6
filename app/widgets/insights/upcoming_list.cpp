/*
 * Lays out and paints one fixed-height row per deadline, in the order the items were given.
 * set_items stores them and updates the height, and paintEvent asks row_layout for each row's
 * boxes and elided title at the current width, so a resize elides afresh. Nothing is sorted or
 * filtered here.
 */
#include "widgets/insights/upcoming_list.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

#include "look/theme.h"
#include "widgets/charts.h"
#include "widgets/controls.h"

namespace upcoming_list {

Row row_layout(const insights::UpcomingItem& item, int index, int width, const QFontMetrics& title_font,
               const QFontMetrics& due_font) {
  const double y = static_cast<double>(index) * UpcomingList::ROW;
  Row r;
  // The half pixel centres the 1 px line on a pixel row, keeping it sharp under antialiasing: row
  // 1 draws at 38.5.
  if (index >= 1) r.separator_y = y + 0.5;
  r.dot = QRectF(2, y + UpcomingList::ROW / 2.0 - 4, 8, 8);
  const int ww = due_font.horizontalAdvance(QString::fromStdString(item.when));
  // The due text is measured first and the title gets what is left. At width 280 with a 60 px due
  // text the room is 184: the title spans 20 to 204 and the due text starts at 220.
  r.room = width - 24 - ww - 12;
  r.title = title_font.elidedText(QString::fromStdString(item.title), Qt::ElideRight, r.room);
  r.title_box = QRectF(20, y, r.room, UpcomingList::ROW);
  r.due_box = QRectF(width - ww, y, ww, UpcomingList::ROW);
  return r;
}

}  // namespace upcoming_list

UpcomingList::UpcomingList(QWidget* parent) : QWidget(parent) { setMinimumHeight(ROW); }

QSize UpcomingList::sizeHint() const { return QSize(280, std::max<int>(ROW, ROW * static_cast<int>(items_.size()))); }

void UpcomingList::set_items(const std::vector<insights::UpcomingItem>& items) {
  items_ = items;
  setMinimumHeight(std::max<int>(ROW, ROW * static_cast<int>(items_.size())));
  // sizeHint depends on the item count, so the parent layout has to be told to ask again.
  updateGeometry();
  update();
}

void UpcomingList::paintEvent(QPaintEvent*) {
  using controls::_color;
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont title_font = charts::_font(font(), 13, QFont::Medium);
  // The message uses the one row of height that the minimum keeps for an empty list.
  if (items_.empty()) {
    p.setFont(title_font);
    p.setPen(_color(t.text_muted));
    p.drawText(QRectF(0, 0, width(), ROW), Qt::AlignVCenter, QStringLiteral("No deadlines on the horizon."));
    return;
  }
  const QFont due_font = charts::_font(font(), 12, QFont::DemiBold);
  // Both metrics come from the fonts used for drawing, so eliding and right alignment match the
  // painted text.
  const QFontMetrics title_metrics(title_font, this), due_metrics(due_font, this);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    const auto r = upcoming_list::row_layout(item, static_cast<int>(i), width(), title_metrics, due_metrics);
    if (r.separator_y) {
      p.setPen(QPen(_color(t.line, 0.8), 1.0));
      p.drawLine(QPointF(0, *r.separator_y), QPointF(width(), *r.separator_y));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(_color(QString::fromStdString(item.color)));
    p.drawEllipse(r.dot);
    p.setFont(title_font);
    p.setPen(_color(t.text));
    p.drawText(r.title_box, Qt::AlignVCenter, r.title);
    p.setFont(due_font);
    p.setPen(_color(item.overdue ? t.danger : t.text_muted));
    p.drawText(r.due_box, Qt::AlignVCenter | Qt::AlignRight, QString::fromStdString(item.when));
  }
}
