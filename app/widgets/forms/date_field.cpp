#include "widgets/forms/date_field.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "look/theme.h"
#include "rules/qt_dates.h"
#include "shell/guarded_connect.h"
#include "system/prefs.h"
#include "widgets/forms/calendar_style.h"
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
  if (menu) menu->deleteLater();
}

QMenu* DateField::_popup() {
  auto [menu, box] = fields::popup_menu(this);

  auto* cal = new QCalendarWidget;
  cal->setGridVisible(false);
  cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  cal->setFixedSize(320, 244);
  cal->setAutoFillBackground(true);
  cal->setSelectedDate(value_.date());
  fields::style_calendar(cal);
  box->addWidget(cal, 0, Qt::AlignHCenter);  // the Time rows can be the wider

  TimeOfDayEdit* time_box = nullptr;
  QPushButton* done = nullptr;
  if (with_time_) {
    auto* time_row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Time"));
    label->setStyleSheet(QStringLiteral("color: ") + theme::colors().TEXT_MUTED +
                         QStringLiteral("; font-weight: 600;"));
    time_row->addWidget(label);
    time_box = new TimeOfDayEdit(value_.time());
    time_row->addWidget(time_box, 1);
    box->addLayout(time_row);

    // A quick time only fills the box; "Done" stores.
    auto* quick_row = new QHBoxLayout;
    quick_row->setSpacing(8);
    for (const auto& quick : time_of_day::QUICK_TIMES) {
      auto* chip = new ChipButton(QString::fromLatin1(quick.label), nullptr, 32);
      chip->setCheckable(false);
      QObject::connect(chip, &QAbstractButton::clicked, time_box,
                       [time_box, quick] { time_box->setTime(QTime(quick.hour, quick.minute)); });
      quick_row->addWidget(chip);
    }
    box->addLayout(quick_row);

    done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("primary"));
    done->setMinimumHeight(38);
    box->addWidget(done);
  }

  // The box's time() takes in text typed and not yet confirmed.
  auto commit = [this, cal, time_box, menu = menu] {
    const QTime time = time_box ? time_box->time() : value_.time();
    setDateTime(QDateTime(cal->selectedDate(), time));
    menu->close();
  };
  if (done) guarded::guarded_connect(done, &QAbstractButton::clicked, menu, commit);
  else guarded::guarded_connect(cal, &QCalendarWidget::clicked, menu, commit);
  return menu;
}
