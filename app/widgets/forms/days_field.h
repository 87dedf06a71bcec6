// The form field that says on which days of a range work may land: "Every day", "Today only",
// "Weekdays only  ·  10 of 14", "9 of 14 days". It owns the two sets the weekday bar and the
// day picker of its popup change: the weekdays skipped by rule and the single dates that are
// exceptions to their weekday's rule. A range change keeps both.
#pragma once

#include <QMenu>
#include <QPointer>
#include <set>

#include "rules/projects.h"
#include "rules/work_days.h"
#include "widgets/forms/popup_field.h"

class DayPicker;
class QLabel;

class DaysField : public PopupField {
  Q_OBJECT
 public:
  explicit DaysField(QWidget* parent = nullptr);

  // Stores (first, the later of first and last) and rewrites the text; emits nothing.
  void set_range(const projects::Day& first, const projects::Day& last);
  const projects::Day& first() const { return first_; }
  const projects::Day& last() const { return last_; }
  // The off dates of the range, by the core's rule.
  projects::DaySet off_days() const;
  bool weekday_in_range(int weekday) const;
  // Skips or brings back a whole weekday; false, changing nothing, when refused.
  bool toggle_weekday(int weekday);

  QString text_value() const override { return text_; }

  std::set<int> off_weekdays;
  projects::DaySet flipped;

  // The popup of the last opening while it is up; built anew on every opening.
  QPointer<QMenu> popup() const { return popup_; }
  // Builds the popup from the field's range and sets, a child of the field; the caller shows it.
  QMenu* _popup();

 signals:
  void changed();

 protected:
  void _open() override;
  void _paint_icon(QPainter& painter, const QPen& pen) override;

 private:
  void _refresh_text();
  work_days::WorkDays days() const;

  projects::Day first_;
  projects::Day last_;
  QString text_;
  QPointer<QMenu> popup_;
};
