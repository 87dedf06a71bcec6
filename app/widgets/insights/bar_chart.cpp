/*
 * Turns a list of days into columns of finished and planned minutes and paints them, with a hover
 * backdrop and a tooltip. `set_days` stores the list and starts the grow-in when its figures
 * changed; each paint then eases the current progress, has `layout` compute the geometry anew, and
 * draws column i for day i. Mouse moves use the same equal slots to find the day. The free
 * functions hold no state and need no widget.
 */
#include "widgets/insights/bar_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "look/theme.h"
#include "rules/timefmt.h"
#include "widgets/controls.h"

namespace bar_chart {

namespace {

constexpr double kValueH = 20.0;

// What decides whether the bars grow in again.
struct Key {
  // Label, finished count and the today and future flags are left out: a change in those alone
  // repaints without replaying the growth.
  date::year_month_day day;
  std::int64_t done;
  std::int64_t planned;
  bool operator==(const Key&) const = default;
};

std::vector<Key> keys(const std::vector<insights::DayBar>& days) {
  std::vector<Key> out;
  out.reserve(days.size());
  for (const auto& d : days) out.push_back({d.day, d.done_minutes, d.planned_minutes});
  return out;
}

QString chip(std::int64_t minutes) { return QString::fromStdString(timefmt::format_minutes_chip(minutes)); }

}  // namespace

// Fast at first, slow at the end: 0 gives 0, 0.5 gives 0.875, 1 gives 1.
double ease(double progress) { return 1.0 - std::pow(1.0 - progress, 3); }

// At height 190 the plot runs from y = 24 to the base line at 166, so 142 px. With a biggest total
// of 120 minutes, a day with 60 done and 60 planned gets 71 px for each, and its stack ends
// exactly at 24.
Layout layout(const std::vector<insights::DayBar>& days, double width, double height, double eased) {
  Layout l;
  l.plot_top = kValueH + 4;
  l.base_y = height - 24.0;
  l.plot_h = std::max(10.0, l.base_y - l.plot_top);
  // Starting at 60 keeps the scale above zero and small days small: a lone 15 minutes fills a
  // quarter of the plot, not all of it.
  std::int64_t biggest = 60;
  for (const auto& d : days) biggest = std::max({biggest, d.done_minutes, d.done_minutes + d.planned_minutes});
  l.scale = static_cast<double>(biggest);
  // Has to come before the division by the number of days; the result then has no columns.
  if (days.empty()) return l;
  l.slot_w = width / static_cast<double>(days.size());
  // About half the slot, but at most 38 px: a 50 px slot gives 26, a 100 px slot gives 38.
  l.bar_w = std::min(38.0, l.slot_w * 0.52);
  l.radius = std::min(8.0, l.bar_w / 2);
  for (std::size_t i = 0; i < days.size(); ++i) {
    const auto& d = days[i];
    Column c;
    const double left = l.slot_w * static_cast<double>(i);
    const double cx = left + l.slot_w / 2;
    c.backdrop = QRectF(left + 3, 0, l.slot_w - 6, height);
    // A finished bar is drawn at least radius × 1.4 high, so its rounded top shows; what stands
    // on it (the dashed box, the figure) stands on that height, not the scaled one.
    const double done_h =
        d.done_minutes > 0 ? std::max(l.plot_h * static_cast<double>(d.done_minutes) / l.scale * eased, l.radius * 1.4)
                           : 0.0;
    // Never above the plot, where the figure over it would leave the chart.
    const double plan_h = std::min(l.plot_h * static_cast<double>(d.planned_minutes) / l.scale,
                                   std::max(0.0, l.base_y - done_h - l.plot_top));
    const double x = cx - l.bar_w / 2;
    // The box stands on the drawn bar and rises with it during the growth. With 10 done and 590
    // planned on a 142 px plot, the bar is lifted from 2.4 to 11.2 px, so the box is cut from
    // 139.6 to 130.8 to stay inside.
    if (d.planned_minutes > 0) c.planned = QRectF(x, l.base_y - done_h - plan_h, l.bar_w, plan_h);
    // A day has either a bar or a stub, never both; a day with only planned minutes gets the stub
    // inside its dashed box.
    if (d.done_minutes > 0)
      c.done = QRectF(x, l.base_y - done_h, l.bar_w, done_h);
    else
      c.stub = QRectF(cx - 8, l.base_y - 4, 16, 4);
    const double top = l.base_y - done_h - plan_h;
    c.figure = QRectF(left, top - kValueH - 1, l.slot_w, kValueH);
    c.name = QRectF(left, l.base_y + 4, l.slot_w, 20.0);
    l.columns.push_back(c);
  }
  return l;
}

int hover_index(double x, double width, int count) {
  if (count <= 0) return -1;
  const double w = width / count;
  // At width 700 with seven days, x = 250 gives 2, and x = 700 gives 7, held to 6. The range tests
  // run on the double, so the infinity or NaN of a zero width never reaches the integer cast.
  const double at = std::floor(x / w);
  if (!(at >= 0)) return 0;
  return at >= count ? count - 1 : static_cast<int>(at);
}

// Gives two or three lines: the date, what was finished, and the planned rest if there is some.
QStringList tooltip_lines(const insights::DayBar& day) {
  QStringList lines{QString::fromStdString(timefmt::strftime(day.day, "%A, %b %-d"))};
  if (day.done_minutes != 0)
    lines << QStringLiteral("%1 task%2 · %3 done")
                 .arg(day.done_count)
                 .arg(day.done_count == 1 ? QString() : QStringLiteral("s"), chip(day.done_minutes));
  else
    lines << QStringLiteral("Nothing finished");
  if (day.planned_minutes != 0) lines << chip(day.planned_minutes) + QStringLiteral(" still planned");
  return lines;
}

}  // namespace bar_chart

BarChart::BarChart(QWidget* parent) : Animated(parent) {
  setMinimumHeight(190);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BarChart::set_days(const std::vector<insights::DayBar>& days, bool animate) {
  // Compared before `days_` is overwritten; afterwards the two lists would always match.
  const bool changed = bar_chart::keys(days) != bar_chart::keys(days_);
  days_ = days;
  if (changed)
    _play(animate);
  else
    update();
}

void BarChart::mouseMoveEvent(QMouseEvent* event) {
  // Past this check `hover_index` returns a valid index, which the tooltip uses directly.
  if (days_.empty()) return;
  const int at = bar_chart::hover_index(event->position().x(), width(), static_cast<int>(days_.size()));
  if (at != hover_) {
    hover_ = at;
    update();
  }
  QToolTip::showText(event->globalPosition().toPoint(),
                     bar_chart::tooltip_lines(days_[static_cast<std::size_t>(at)]).join(QLatin1Char('\n')), this);
}

void BarChart::leaveEvent(QEvent*) {
  hover_ = -1;
  update();
}

void BarChart::paintEvent(QPaintEvent*) {
  using controls::_color;
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (days_.empty()) return;
  const double eased = bar_chart::ease(progress());
  const bar_chart::Layout l = bar_chart::layout(days_, width(), height(), eased);
  const QColor accent = _color(t.accent);
  const QColor other = controls::_lerp(accent, _color(t.panel_strong), 0.28);
  QColor backdrop = _color(t.glass_hover);
  backdrop.setAlphaF(backdrop.alphaF() * 0.6);
  QPen dashed(_color(t.text_dim, 0.9), 1.2, Qt::CustomDashLine);
  dashed.setDashPattern({3, 3});
  const QFont figure_font = charts::_font(font(), 11, QFont::DemiBold);
  const QFont name_font = charts::_font(font(), 12, QFont::Medium);
  const QFont today_font = charts::_font(font(), 12, QFont::Bold);
  // Everything above the base line; cutting each bar with it leaves a square foot under a rounded
  // top.
  QPainterPath above_base;
  above_base.addRect(QRectF(0, 0, width(), l.base_y));

  p.setPen(QPen(_color(t.line), 1.0));
  p.drawLine(QPointF(0, l.base_y + 0.5), QPointF(width(), l.base_y + 0.5));
  for (std::size_t i = 0; i < days_.size(); ++i) {
    const auto& d = days_[i];
    const auto& c = l.columns[i];
    if (static_cast<int>(i) == hover_) {
      p.setPen(Qt::NoPen);
      p.setBrush(backdrop);
      p.drawRoundedRect(c.backdrop, 12, 12);
    }
    if (c.planned) {
      p.setPen(dashed);
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(c.planned->adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    // Clears the pen left by the dashed box or the previous column's text, which would outline the
    // stub.
    p.setPen(Qt::NoPen);
    if (c.done) {
      QPainterPath bar;
      // Extended one radius below the base line so that the lower rounded corners fall in the part
      // cut away.
      bar.addRoundedRect(c.done->adjusted(0, 0, 0, l.radius), l.radius, l.radius);
      p.fillPath(bar.intersected(above_base), d.is_today ? accent : other);
    } else if (c.stub) {
      p.setBrush(_color(t.text_dim, d.is_future ? 0.35 : 0.6));
      p.drawRoundedRect(*c.stub, 2, 2);
    }
    // The figure waits until the bar is nearly grown: at progress 0.6 the eased height is already
    // 0.936.
    if (d.done_minutes > 0 && progress() > 0.6) {
      p.setFont(figure_font);
      p.setPen(_color(d.is_today ? t.text : t.text_muted));
      p.drawText(c.figure, Qt::AlignHCenter | Qt::AlignBottom,
                 QString::fromStdString(timefmt::format_minutes_chip(d.done_minutes)));
    }
    p.setFont(d.is_today ? today_font : name_font);
    p.setPen(_color(d.is_today ? t.accent : d.is_future ? t.text_dim : t.text_muted));
    p.drawText(c.name, Qt::AlignCenter, QString::fromStdString(d.label));
  }
}
