// The body the due-date popups share (a date field's and the composer's Date chip's): the month
// calendar with the keyboard's ring and, with a time, the Time box and the quick times. The
// keys: the calendar takes the arrows (a day, a week), Page Up and Down (a month), and Return
// stores, as the popup's own button does; a time typed in the box is taken by that button.
#pragma once

#include <QDate>
#include <QSize>
#include <QTime>

#include <functional>
#include <optional>

class QCalendarWidget;
class QVBoxLayout;
class TimeOfDayEdit;

namespace fields {

class WidgetMenu;

struct DateParts {
  QCalendarWidget* calendar;
  TimeOfDayEdit* time_box;  // nullptr without a time
};

struct DatePartsOptions {
  QSize calendar_size;      // a width of 0 stretches the calendar across the popup
  std::optional<QTime> time;  // none: a date alone
  int chip_height = 32;
};

// Adds the parts to `box` of `menu`, the keyboard starting on the calendar.
DateParts add_date_parts(WidgetMenu* menu, QVBoxLayout* box, const QDate& date, const DatePartsOptions& options);
// `store` runs for Return on the calendar or in the Time box (the popup's default).
void store_on_return(WidgetMenu* menu, const DateParts& parts, std::function<void()> store);

}  // namespace fields
