/*
 * Shows a date, with or without its time, and edits it through a popup built anew at each opening.
 * The popup's widgets hold the pending choice, and value_ stays untouched until the commit step
 * reads them. Commit, setDate and outside callers all go through setDateTime, which stores,
 * repaints and emits changed.
 */
#include "widgets/forms/date_field.h"

#include <QCalendarWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "rules/qt_dates.h"
#include "shell/guarded_connect.h"
#include "system/prefs.h"
#include "widgets/forms/date_popup.h"
#include "widgets/forms/time_of_day_box.h"
#include "widgets/popup_menu.h"

namespace {

QDateTime today_at_due_time() {
  const auto [hour, minute] = prefs::current_due_time();
  return QDateTime(qt_dates::today(), QTime(hour, minute));
}

}  // namespace

DateField::DateField(const QDateTime& value, Options options)
    : PopupField(options.parent),
      value_(value.isValid() ? value : today_at_due_time()),
      with_time_(options.with_time) {}

// Stores what it is given, a null value too; the fallback to today belongs to the constructor.
void DateField::setDateTime(const QDateTime& value) {
  value_ = value;
  update();
  emit changed();
}

void DateField::setDate(const QDate& value) { setDateTime(QDateTime(value, value_.time())); }

QString DateField::text_value() const {
  // The rules' formatter, never QLocale: names stay English on every desktop.
  const char* pattern = with_time_ ? "%b %-d, %Y  \xc2\xb7  %-I:%M %p" : "%a, %b %-d, %Y";
  return QString::fromStdString(timefmt::strftime(qt_dates::wall_clock(value_.date(), value_.time()), pattern));
}

void DateField::_paint_icon(QPainter& painter, const QPen&) {
  // The icon's box ends 18 px from the right edge: in a field 200 wide it runs from x = 167 to
  // 182.
  const double left = width() - 33.0;
  const double top = height() / 2.0 - 7.0;
  const QRectF r(left, top, 15.0, 14.0);
  painter.drawRoundedRect(r, 3.5, 3.5);
  painter.drawLine(QPointF(r.left(), top + 4.5), QPointF(r.right(), top + 4.5));
  painter.drawLine(QPointF(left + 4.0, top - 2.0), QPointF(left + 4.0, top + 1.5));
  painter.drawLine(QPointF(r.right() - 4.0, top - 2.0), QPointF(r.right() - 4.0, top + 1.5));
}

void DateField::_open() {
  QPointer<QMenu> menu = _popup();
  menu->exec(mapToGlobal(QPoint(0, height() + 6)));
  // exec() runs its own event loop, in which the field can be destroyed and its child menu with
  // it. The guarded pointer is then null; otherwise the menu is deleted here, or each opening
  // would leave one behind.
  if (menu) menu->deleteLater();
}

QMenu* DateField::_popup() {
  auto [menu, box] = fields::popup_menu(this);
  const fields::DateParts parts =
      fields::add_date_parts(menu, box, value_.date(),
                             {.calendar_size = QSize(320, 244),
                              .time = with_time_ ? std::optional<QTime>(value_.time()) : std::nullopt});

  QPushButton* done = nullptr;
  if (with_time_) {
    done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("primary"));
    done->setMinimumHeight(38);
    box->addWidget(done);
  }

  // The box's time() takes in text typed and not yet confirmed.
  auto commit = [this, parts, menu = menu] {
    // Without a Time box the time comes from value_, so picking another day in a date-only field
    // keeps the hidden time of day.
    const QTime time = parts.time_box ? parts.time_box->time() : value_.time();
    setDateTime(QDateTime(parts.calendar->selectedDate(), time));
    menu->close();
  };
  // With a time, a day click just selects, since the time may still be changed; without one, the
  // click itself commits.
  if (done) guarded::guarded_connect(done, &QAbstractButton::clicked, menu, commit);
  else guarded::guarded_connect(parts.calendar, &QCalendarWidget::clicked, menu, commit);
  fields::store_on_return(menu, parts, commit);
  return menu;
}
