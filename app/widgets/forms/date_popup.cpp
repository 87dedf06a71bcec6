#include "widgets/forms/date_popup.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "widgets/controls.h"
#include "widgets/forms/calendar_style.h"
#include "widgets/forms/time_of_day_box.h"
#include "widgets/key_focus.h"
#include "widgets/popup_menu.h"

namespace fields {

DateParts add_date_parts(WidgetMenu* menu, QVBoxLayout* box, const QDate& date, const DatePartsOptions& options) {
  auto* cal = new QCalendarWidget;
  cal->setGridVisible(false);
  cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  if (options.calendar_size.width() > 0) cal->setFixedSize(options.calendar_size);
  else cal->setFixedHeight(options.calendar_size.height());
  cal->setAutoFillBackground(true);
  cal->setSelectedDate(date);
  style_calendar(cal);
  // The Time rows can be the wider.
  if (options.calendar_size.width() > 0) box->addWidget(cal, 0, Qt::AlignHCenter);
  else box->addWidget(cal);
  // Its days take the keys; the ring goes round the whole month.
  key_focus::ring_over(cal, {.radius = 14.0, .outset = 3});
  menu->set_first_stop(cal);

  DateParts parts{cal, nullptr};
  if (!options.time) return parts;
  auto* time_row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("Time"));
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QStringLiteral("color: ") + theme::colors().TEXT_MUTED + QStringLiteral("; font-weight: 600;"));
  time_row->addWidget(label);
  auto* time_box = new TimeOfDayEdit(*options.time);
  time_row->addWidget(time_box, 1);
  box->addLayout(time_row);
  parts.time_box = time_box;

  // A quick time only fills the box; the popup's button stores.
  auto* quick_row = new QHBoxLayout;
  quick_row->setSpacing(8);
  for (const auto& quick : time_of_day::QUICK_TIMES) {
    auto* chip = new ChipButton(QString::fromLatin1(quick.label), nullptr, options.chip_height);
    chip->setCheckable(false);
    QObject::connect(chip, &QAbstractButton::clicked, time_box,
                     [time_box, quick] { time_box->setTime(QTime(quick.hour, quick.minute)); });
    quick_row->addWidget(chip);
  }
  box->addLayout(quick_row);
  return parts;
}

void store_on_return(WidgetMenu* menu, const DateParts& parts, std::function<void()> store) {
  // Return on a day (or a double click on one) is the calendar's activation.
  guarded::guarded_connect(parts.calendar, &QCalendarWidget::activated, menu, store);
  menu->set_default(std::move(store));
}

}  // namespace fields
