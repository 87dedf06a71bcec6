#include "widgets/forms/weekday_bar.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "widgets/controls.h"
#include "widgets/forms/days_field.h"
#include "widgets/forms/field_chrome.h"

using controls::_color;

WeekdayBar::WeekdayBar(DaysField* field, QWidget* parent) : QWidget(parent), field_(field) {
  setFixedSize(fields::FIELD_WIDTH, fields::FIELD_HEIGHT);
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  connect(field, &DaysField::changed, this, qOverload<>(&QWidget::update));
}

QRectF WeekdayBar::_cell(int index) const {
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
      if (!field_->weekday_in_range(i)) ink.setAlphaF(ink.alphaF() * 0.6f);
      p.setPen(ink);
      p.drawText(r, Qt::AlignCenter, label);
      if (!lit) {
        QPen strike(_color(t.text_dim, 0.8), 1.2);
        strike.setCapStyle(Qt::RoundCap);
        p.setPen(strike);
        const double half = metrics.horizontalAdvance(label) / 2.0;
        const QPointF c = r.center();
        p.drawLine(QPointF(c.x() - half, c.y() + 1), QPointF(c.x() + half, c.y() + 1));
      }
    }
  });
}
