/*
 * Restyles a calendar widget in place, taking the colours from the current tokens. Formats are set
 * by weekday, for the header and for one single date, and the month buttons then get icons painted
 * here into a pixmap. The calendar's selection and the month it shows are left alone.
 */
#include "widgets/forms/calendar_style.h"

#include <QCalendarWidget>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTextCharFormat>
#include <QToolButton>

#include "look/theme.h"
#include "rules/qt_dates.h"
#include "system/prefs.h"
#include "widgets/controls.h"

namespace fields {

namespace {

// Drawn on 40 × 40 and shown at 18 × 18; pointing left for a negative direction.
QIcon chevron(const theme::ThemeTokens& t, int direction) {
  QPixmap pixmap(40, 40);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(controls::_color(t.text));
  pen.setWidthF(3.4);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  // The two directions mirror each other about x = 20, the middle of the picture: a tip at 13 with
  // arms at 25 becomes a tip at 27 with arms at 15.
  const double tip = direction < 0 ? 13 : 27;
  const double arm = direction < 0 ? 25 : 15;
  const QPointF points[] = {{arm, 11}, {tip, 20}, {arm, 29}};
  p.drawPolyline(points, 3);
  // The painter has to let go of the pixmap before the icon takes it.
  p.end();
  return QIcon(pixmap);
}

}  // namespace

void style_calendar(QCalendarWidget* cal) {
  const theme::ThemeTokens& t = theme::current_tokens();
  cal->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  // The library's week, as the calendar page and the week's numbers count it.
  cal->setFirstDayOfWeek(prefs::first_weekday(prefs::current_week_start()) == 0 ? Qt::Monday : Qt::Sunday);

  QTextCharFormat weekday;
  weekday.setForeground(controls::_color(t.text));
  for (int day = Qt::Monday; day <= Qt::Sunday; ++day) cal->setWeekdayTextFormat(Qt::DayOfWeek(day), weekday);

  QTextCharFormat header;
  header.setForeground(controls::_color(t.text_muted));
  cal->setHeaderTextFormat(header);

  QTextCharFormat now;
  now.setForeground(controls::_color(t.accent));
  now.setFontWeight(QFont::Bold);
  cal->setDateTextFormat(qt_dates::today(), now);

  const std::pair<const char*, int> buttons[] = {{"qt_calendar_prevmonth", -1}, {"qt_calendar_nextmonth", 1}};
  for (const auto& [name, direction] : buttons) {
    // These are the object names Qt itself gives the month buttons; one that is not found keeps
    // its own look.
    auto* button = cal->findChild<QToolButton*>(QLatin1String(name));
    if (!button) continue;
    button->setIcon(chevron(t, direction));
    button->setIconSize(QSize(18, 18));
    button->setText(QString());
  }
}

}  // namespace fields
