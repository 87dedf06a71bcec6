/*
 * Paints seven weekday pills from a days field's set of blacked-out weekdays and sends toggles
 * back to it. The mouse finds its pill through `_index_at`, the keyboard through `key_`; both end
 * in the field's `toggle_weekday`, whose `changed` signal repaints the bar. The same index, 0 to
 * 6, picks the cell, the name and the field's weekday, so all of them must keep one order.
 */
#include "widgets/forms/weekday_bar.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "widgets/controls.h"
#include "widgets/forms/days_field.h"
#include "widgets/forms/field_chrome.h"
#include "widgets/key_focus.h"

using controls::_color;

// The bar borrows `field` and reads it at every paint, so the field must be there as long as the
// bar is painted or pressed.
WeekdayBar::WeekdayBar(DaysField* field, QWidget* parent) : QWidget(parent), field_(field) {
  setFixedSize(fields::FIELD_WIDTH, fields::FIELD_HEIGHT);
  // Without tracking, moves would arrive only with a button held and no pill would light on hover.
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  key_focus::wear_ring(this);
  setAccessibleName(QStringLiteral("Work on"));
  connect(field, &DaysField::changed, this, qOverload<>(&QWidget::update));
}

bool WeekdayBar::focusNextPrevChild(bool next) {
  // From pill to pill while the keyboard is in the bar; past the ends on along the road.
  if (hasFocus() && (next ? key_ < 6 : key_ > 0)) {
    // Returning true keeps the focus here. From pill 6 forward or pill 0 backward the base class
    // moves it to the neighbouring widget instead.
    key_ += next ? 1 : -1;
    update();
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

void WeekdayBar::focusInEvent(QFocusEvent* event) {
  // Tab enters at the first pill and Backtab at the last, so either direction walks all seven. Any
  // other reason, such as the window becoming active again, keeps the pill.
  if (event->reason() == Qt::TabFocusReason) key_ = 0;
  else if (event->reason() == Qt::BacktabFocusReason) key_ = 6;
  QWidget::focusInEvent(event);
}

void WeekdayBar::keyPressEvent(QKeyEvent* event) {
  // The keypad flag is masked out before the test; Space with Shift, Ctrl or Alt goes to the base
  // class.
  if (event->key() == Qt::Key_Space && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    guarded::run([&] { field_->toggle_weekday(key_); });
    return;
  }
  QWidget::keyPressEvent(event);
}

QRectF WeekdayBar::_cell(int index) const {
  // Seven pills share what six gaps leave: 304 px wide gives (304 - 24) / 7 = 40 each, and pill 1
  // starts at 44.
  const double w = (width() - 6.0 * GAP) / 7.0;
  return QRectF(index * (w + GAP), 0, w, height());
}

int WeekdayBar::_index_at(const QPointF& pos) const {
  for (int i = 0; i < 7; ++i)
    if (_cell(i).contains(pos)) return i;
  return -1;
}

void WeekdayBar::mouseMoveEvent(QMouseEvent* event) {
  const int at = _index_at(event->position());
  // Repaints only when the pointer crosses into another pill or a gap, not on every move.
  if (at == hover_) return;
  hover_ = at;
  update();
}

void WeekdayBar::leaveEvent(QEvent*) {
  hover_ = -1;
  update();
}

void WeekdayBar::mousePressEvent(QMouseEvent* event) {
  guarded::run([&] {
    const int at = _index_at(event->position());
    if (at >= 0 && event->button() == Qt::LeftButton) field_->toggle_weekday(at);
  });
}

void WeekdayBar::paintEvent(QPaintEvent*) {
  guarded::run([&] {
    const theme::ThemeTokens& t = theme::current_tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    const QFontMetricsF metrics(f);
    for (int i = 0; i < 7; ++i) {
      const QString label = QString::fromLatin1(fields::WEEKDAY_NAMES[i]);
      const bool lit = !field_->off_weekdays.count(i);
      const QRectF r = _cell(i);
      QPainterPath path;
      path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
      QColor ink;
      p.setBrush(Qt::NoBrush);
      if (lit) {
        p.fillPath(path, _color(t.chip_active));
        p.setPen(QPen(_color(t.accent, 0.55), 1));
        p.drawPath(path);
        ink = _color(t.accent);
      } else {
        if (i == hover_) p.fillPath(path, _color(t.glass_hover));
        p.setPen(QPen(_color(t.line), 1));
        p.drawPath(path);
        ink = _color(t.text_dim);
      }
      // A weekday outside the field's range stays clickable; only its name fades, to 0.6 of its
      // alpha.
      if (!field_->weekday_in_range(i)) ink.setAlphaF(ink.alphaF() * 0.6f);
      p.setPen(ink);
      p.drawText(r, Qt::AlignCenter, label);
      if (!lit) {
        QPen strike(_color(t.text_dim, 0.8), 1.2);
        strike.setCapStyle(Qt::RoundCap);
        p.setPen(strike);
        // The strike is as wide as the name, not the pill, and lies 1 px below the centre.
        const double half = metrics.horizontalAdvance(label) / 2.0;
        const QPointF c = r.center();
        p.drawLine(QPointF(c.x() - half, c.y() + 1), QPointF(c.x() + half, c.y() + 1));
      }
    }
    key_focus::paint_ring(p, *this, _cell(key_), 10);
  });
}
