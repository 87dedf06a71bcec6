// The form field for a due date, or a due date with a time of day. Its face reads
// "Tue, Mar 3, 2026" or "Mar 3, 2026  ·  9:05 PM"; a click opens a month calendar and, with
// time, the Time box, the quick times and "Done". Only "Done", or a day click in a date-only
// field, stores; any other way out of the popup keeps the value. A date-only field still
// carries its time of day and gives it back.
#pragma once

#include <QDateTime>

#include "widgets/forms/popup_field.h"

class QMenu;

// Named at the call: DateField(value, {.with_time = true, .parent = dialog}).
struct DateFieldOptions {
  bool with_time = false;
  QWidget* parent = nullptr;
};

class DateField : public PopupField {
  Q_OBJECT
 public:
  using Options = DateFieldOptions;
  // A null value is today (the injected clock's) at the library's preferred due time.
  explicit DateField(const QDateTime& value = QDateTime(), Options options = {});

  QDateTime dateTime() const { return value_; }
  // Emits changed every time, also for the value already held.
  void setDateTime(const QDateTime& value);
  QDate date() const { return value_.date(); }
  // Keeps the time of day.
  void setDate(const QDate& value);
  bool with_time() const { return with_time_; }

  QString text_value() const override;
  // A new popup from the value at this moment, a child of the field; the caller shows it.
  QMenu* _popup();

 signals:
  void changed();

 protected:
  void _open() override;
  void _paint_icon(QPainter& painter, const QPen& pen) override;

 private:
  QDateTime value_;
  bool with_time_;
};
