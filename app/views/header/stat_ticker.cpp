/*
 * Builds the list of the day's numbers and shows one of them at a time in a capsule. set_items
 * replaces the list and advance moves index_ on, by timer or by click, keeping the item it leaves
 * in previous_. An animation then drives phase_ from 0 to 1, and paintEvent draws both items from
 * those three values. At rest phase_ is 1. The timer runs only while there are at least two items,
 * the widget is visible and the pointer is away; _sync_timer decides that after each change of
 * them.
 */
#include "views/header/stat_ticker.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>

#include "look/anim.h"
#include "look/layer_cache.h"
#include "look/theme.h"
#include "rules/timefmt.h"
#include "shell/guarded_connect.h"
#include "widgets/insights_marks.h"
#include "widgets/overview.h"
#include "widgets/plain.h"

using guarded::guarded_connect;

std::vector<TickerItem> ticker_items(const models::OverviewStats& stats, std::int64_t streak) {
  const theme::ColorVars& c = theme::colors();
  std::vector<TickerItem> items;
  if (const std::int64_t left = stats.remaining_today_minutes)
    items.push_back({QStringLiteral("left"), QString::fromStdString(timefmt::format_minutes_chip(left)),
                     QStringLiteral("left today"), c.TODAY});
  if (stats.due_today_count)
    items.push_back({QStringLiteral("due"), QString::number(stats.due_today_count), QStringLiteral("due today"), c.TEXT});
  if (stats.overdue_count)
    items.push_back({QStringLiteral("overdue"), QString::number(stats.overdue_count), QStringLiteral("overdue"), c.DANGER});
  if (streak)
    items.push_back({QStringLiteral("streak"), QString::number(streak), QStringLiteral("day streak"),
                     insights_marks::STREAK_COLOR});
  // Keeps the list from ever being empty, so a ticker fed from here has something to show.
  if (items.empty())
    items.push_back({QStringLiteral("clear"), QStringLiteral("All clear"), QStringLiteral("for today"), c.SUCCESS});
  return items;
}

StatTicker::StatTicker(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
  setFixedHeight(HEIGHT);
  setAttribute(Qt::WA_Hover, true);
  setCursor(Qt::PointingHandCursor);
  timer_->setInterval(INTERVAL);
  guarded_connect(timer_, &QTimer::timeout, this, [this] { advance(); });
}

std::optional<TickerItem> StatTicker::current() const {
  // index_ needs no check beyond this one: set_items puts it inside the new list and advance wraps
  // it.
  if (items_.empty()) return std::nullopt;
  return items_[static_cast<std::size_t>(index_)];
}

void StatTicker::set_items(const std::vector<TickerItem>& items) {
  if (items == items_) return;
  // The shown item is remembered by key, not by position or value. If "due" is on show and "left"
  // drops out of the list, "due" stays on show at its new index; a key that is gone falls back to
  // the first item.
  const std::optional<QString> shown_key = current() ? std::optional<QString>(current()->key) : std::nullopt;
  items_ = items;
  index_ = 0;
  if (shown_key) {
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const TickerItem& i) { return i.key == *shown_key; });
    if (it != items_.end()) index_ = static_cast<int>(it - items_.begin());
  }
  // A slide under way ends here: the item now on show is at rest at once.
  _stop_slide();
  _fit_width();
  QStringList lines;
  for (const TickerItem& item : items_) lines << _spoken(item);
  setToolTip(plain::plain_tooltip(lines.join(QLatin1Char('\n'))));
  // The tooltip holds the whole list, while the accessible name follows the item on show, so
  // advance sets it again.
  setAccessibleName(current() ? _spoken(*current()) : QString());
  _sync_timer();
  update();
}

void StatTicker::advance() {
  if (items_.size() < 2) return;
  // Taken before index_ moves, as current() reads it. With three items the index goes 0, 1, 2 and
  // back to 0.
  previous_ = current();
  index_ = (index_ + 1) % static_cast<int>(items_.size());
  setAccessibleName(_spoken(*current()));
  // Set before the animation's first step, so a repaint in between does not flash the new item at
  // its resting place.
  phase_ = 0.0;
  anim_ = anim::animate_variant(
      0.0, 1.0, SLIDE,
      [this](double v) {
        phase_ = v;
        update();
      },
      anim::VariantOptions{this, QPointer<QAbstractAnimation>(anim_.data()), QEasingCurve::OutCubic, {}});
}

bool StatTicker::is_running() const { return timer_->isActive(); }

void StatTicker::_sync_timer() {
  const bool run = items_.size() > 1 && isVisible() && !hovered_;
  // An active timer is left alone: starting it again would begin its interval anew, and frequent
  // updates of the list could then hold the turn back for good.
  if (run && !timer_->isActive()) timer_->start();
  else if (!run && timer_->isActive()) timer_->stop();
}

void StatTicker::_stop_slide() {
  anim::_stop(QPointer<QAbstractAnimation>(anim_.data()));
  anim_ = nullptr;
  // Phase 1 without a previous item is the rest state: paintEvent then draws the current item
  // alone, in place and opaque.
  phase_ = 1.0;
  previous_.reset();
}

std::pair<QFont, QFont> StatTicker::_fonts() const {
  return {overview::_font(13, QFont::Bold, font()), overview::_font(12, QFont::DemiBold, font())};
}

double StatTicker::_dots_width() const {
  // 7 px for each dot and 5 px before them: three items take 26 px, a single one takes none.
  return items_.size() < 2 ? 0.0 : 7.0 * static_cast<double>(items_.size()) + 5.0;
}

// Fits the widest item, not the one on show, so the header's row does not shift at each turn. The
// 26 px are 13 on either side, and the 5 px are the gap that _paint_item leaves between value and
// caption. An empty list is measured as one blank item.
void StatTicker::_fit_width() {
  const auto [value_font, caption_font] = _fonts();
  const QFontMetrics vm(value_font), cm(caption_font);
  const std::vector<TickerItem> measured = items_.empty() ? std::vector<TickerItem>{TickerItem{}} : items_;
  int widest = 0;
  for (const TickerItem& item : measured)
    widest = std::max(widest, vm.horizontalAdvance(item.value) + 5 + cm.horizontalAdvance(item.caption));
  setFixedWidth(static_cast<int>(widest + 26 + _dots_width()));
}

void StatTicker::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _sync_timer();
}

void StatTicker::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Stopped along with the slide, so a hidden ticker neither turns nor animates; showEvent starts
  // the timer again.
  timer_->stop();
  _stop_slide();
}

void StatTicker::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  _sync_timer();
  QWidget::enterEvent(event);
}

void StatTicker::leaveEvent(QEvent* event) {
  hovered_ = false;
  _sync_timer();
  QWidget::leaveEvent(event);
}

void StatTicker::mouseReleaseEvent(QMouseEvent* event) {
  // A press that is dragged off the chip and released outside turns nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) advance();
  QWidget::mouseReleaseEvent(event);
}

void StatTicker::_paint_item(QPainter& p, const TickerItem& item, const QRectF& rect, double offset,
                             double opacity) const {
  if (opacity <= 0.01) return;
  const auto [value_font, caption_font] = _fonts();
  p.setOpacity(opacity);
  const double x = rect.left() + 13;
  const double y = rect.top() + offset;
  p.setFont(value_font);
  p.setPen(overview::_qc(item.color));
  const int value_width = QFontMetrics(value_font).horizontalAdvance(item.value);
  p.drawText(QRectF(x, y, value_width + 2, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, item.value);
  p.setFont(caption_font);
  p.setPen(overview::_qc(theme::current_tokens().text_muted));
  p.drawText(QRectF(x + value_width + 5, y, rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
             item.caption);
  // The dots are drawn later with the same painter and would otherwise fade with the item.
  p.setOpacity(1.0);
}

void StatTicker::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF chip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
  // The capsule is the same picture at every step of a slide: kept, keyed by its tokens.
  const auto capsule = [&](QPainter& q) {
    q.fillPath(path, overview::_qc(t.chip));
    q.setPen(QPen(overview::_qc(hovered_ ? t.border_strong : t.border), 1.0));
    q.setBrush(Qt::NoBrush);
    q.drawPath(path);
  };
  layer_cache::Key key("ticker capsule");
  // What the capsule's colours depend on must be in the key; a value left out would let an old
  // picture be drawn after it changed.
  key.add(hovered_).add(t.chip).add(hovered_ ? t.border_strong : t.border);
  if (!layer_cache::paint(p, QRectF(rect()), key, capsule)) capsule(p);
  p.setClipPath(path);
  if (const std::optional<TickerItem> shown = current()) {
    // On a 28 px chip the travel is 18.9 px. At phase 0.25 the old item is 4.7 px above its place
    // at opacity 0.75, and the new one 14.2 px below at 0.25.
    const double travel = chip.height() * 0.7;
    const double ph = phase_;
    if (previous_ && ph < 1.0) _paint_item(p, *previous_, chip, -travel * ph, 1.0 - ph);
    _paint_item(p, *shown, chip, travel * (1.0 - ph), previous_ ? ph : 1.0);
  }
  if (items_.size() > 1) {
    p.setPen(Qt::NoPen);
    const int count = static_cast<int>(items_.size());
    const double right = chip.right() - 11;
    const double cy = chip.center().y();
    QColor other = overview::_qc(t.text_dim);
    other.setAlphaF(0.55);
    for (int i = 0; i < count; ++i) {
      // Counted back from the right end: three dots sit 14, 7 and 0 px left of it.
      const QPointF centre(right - (count - 1 - i) * 7.0, cy);
      p.setBrush(i == index_ ? overview::_qc(items_[static_cast<std::size_t>(index_)].color) : other);
      p.drawEllipse(QRectF(centre.x() - 2, centre.y() - 2, 4, 4));
    }
  }
}
