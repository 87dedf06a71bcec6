/*
 * Turns each list's weekly figures into a row of fixed height and paints it. set_rows stores the
 * rows, then either starts the base's animation or just repaints; each paint reads the animation's
 * progress, eases it with the bar chart's curve and passes it to row_layout. That function holds
 * the geometry and texts and draws nothing, so paintEvent only adds fonts and colours.
 */
#include "widgets/insights/list_progress.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>

#include "look/theme.h"
#include "rules/timefmt.h"
#include "widgets/controls.h"
#include "widgets/insights/bar_chart.h"

namespace list_progress {

namespace {

// Holds what decides whether the bars grow in again; comparing vectors of it also catches a
// changed row count or order.
struct Key {
  std::string genre_id;
  std::int64_t done, todo, open, overdue;
  bool operator==(const Key&) const = default;
};

std::vector<Key> keys(const std::vector<insights::ListRow>& rows) {
  std::vector<Key> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back({r.genre_id, r.done_minutes, r.todo_minutes, r.open_count, r.overdue_count});
  return out;
}

QString chip(std::int64_t minutes) { return QString::fromStdString(timefmt::format_minutes_chip(minutes)); }

}  // namespace

QString line_text(const insights::ListRow& row) {
  QStringList parts;
  // With minutes finished and none left the line reads "all clear"; only when both are zero does
  // it say nothing was planned. The open count follows in either case.
  if (row.done_minutes != 0 || row.todo_minutes != 0) {
    parts << chip(row.done_minutes) + QStringLiteral(" done");
    parts << (row.todo_minutes != 0 ? chip(row.todo_minutes) + QStringLiteral(" to go") : QStringLiteral("all clear"));
  } else {
    parts << QStringLiteral("Nothing planned this week");
  }
  parts << QString::number(row.open_count) + QStringLiteral(" open");
  return parts.join(QStringLiteral("  ·  "));
}

Row row_layout(const insights::ListRow& row, int index, double width, double eased, const QFontMetrics& small) {
  const double y = static_cast<double>(index) * ListProgress::ROW;
  Row r;
  r.dot = QRectF(2, y + 9, 10, 10);
  r.name = QRectF(22, y + 2, width - 80, 24);
  r.percent = QRectF(width - 58, y + 2, 58, 24);
  r.track = QRectF(2, y + 31, width - 4, 7);
  r.line_box = QRectF(2, y + 41, width - 4, 18);
  // A missing percent reads "-" and a real zero reads "0%"; neither gets a fill.
  const auto pct = row.percent();
  r.percent_text = pct ? QString::number(*pct) + QLatin1Char('%') : QStringLiteral("-");
  // At width 320 the track is 316 px, so 50% fills 158 px when fully eased and 79 px at an eased
  // value of 0.5. The minimum of 7 px equals the track's height, so even the first frame has room
  // for both 3.5 px rounded ends.
  if (pct && *pct != 0)
    r.fill = QRectF(r.track.left(), r.track.top(),
                    std::max(7.0, r.track.width() * static_cast<double>(*pct) / 100 * eased), r.track.height());
  r.line = line_text(row);
  if (row.overdue_count != 0) {
    r.overdue = QString::number(row.overdue_count) + QStringLiteral(" overdue");
    // The box is exactly as wide as the text and ends 2 px from the right edge, in line with the
    // track.
    const int tw = small.horizontalAdvance(r.overdue);
    r.overdue_box = QRectF(width - tw - 2, y + 41, tw, 18);
  }
  return r;
}

}  // namespace list_progress

ListProgress::ListProgress(QWidget* parent) : Animated(parent) { setMinimumHeight(ROW); }

QSize ListProgress::sizeHint() const {
  // An empty list still asks for the height of one row.
  return QSize(320, std::max<int>(ROW, ROW * static_cast<int>(rows_.size())));
}

void ListProgress::set_rows(const std::vector<insights::ListRow>& rows, bool animate) {
  // Must run before rows_ is overwritten, or the new rows would be compared with themselves and
  // never animate.
  const bool changed = list_progress::keys(rows) != list_progress::keys(rows_);
  rows_ = rows;
  setMinimumHeight(std::max<int>(ROW, ROW * static_cast<int>(rows_.size())));
  updateGeometry();
  if (changed)
    _play(animate);
  else
    update();
}

void ListProgress::paintEvent(QPaintEvent*) {
  using controls::_color;
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double eased = bar_chart::ease(progress());
  const QFont name_font = charts::_font(font(), 14, QFont::DemiBold);
  const QFont pct_font = charts::_font(font(), 14, QFont::Bold);
  const QFont line_font = charts::_font(font(), 12, QFont::Medium);
  // Built from the font that later draws the note, so the measured width fits the painted text.
  const QFontMetrics small(line_font, this);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const auto& row = rows_[i];
    const auto r = list_progress::row_layout(row, static_cast<int>(i), width(), eased, small);
    const QColor c = _color(QString::fromStdString(row.color));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r.dot);
    p.setFont(name_font);
    p.setPen(_color(t.text));
    // Save and restore confine the clip to the name; without them the percent and the track would
    // be cut by it too.
    p.save();
    p.setClipRect(r.name.toAlignedRect());  // a long name is cut at its box (whole pixels clip fastest)
    p.drawText(r.name, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(row.name));
    p.restore();
    p.setFont(pct_font);
    p.setPen(row.percent() ? c : _color(t.text_dim));
    p.drawText(r.percent, Qt::AlignRight | Qt::AlignVCenter, r.percent_text);
    // A copy is made translucent, so the fill drawn over the track keeps the list's full colour.
    QColor track = c;
    track.setAlpha(36);
    QPainterPath track_path;
    track_path.addRoundedRect(r.track, 3.5, 3.5);
    p.fillPath(track_path, track);
    if (r.fill) {
      QPainterPath fill;
      fill.addRoundedRect(*r.fill, 3.5, 3.5);
      p.fillPath(fill, c);
    }
    p.setFont(line_font);
    p.setPen(_color(t.text_muted));
    p.save();
    p.setClipRect(r.line_box.toAlignedRect());
    p.drawText(r.line_box, Qt::AlignLeft | Qt::AlignVCenter, r.line);
    p.restore();
    if (!r.overdue.isEmpty()) {
      p.setPen(_color(t.danger));
      p.drawText(r.overdue_box, Qt::AlignRight | Qt::AlignVCenter, r.overdue);
    }
  }
}
