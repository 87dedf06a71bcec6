/*
 * Turns a date range and two sets of exceptions into a short face text, and edits those sets in a
 * popup built for one opening. _open builds the popup and blocks until it closes. Meanwhile the
 * picker reports a change, and the field rewrites its text and then emits changed. The two sets
 * are public, and code that writes them directly has to get the text rewritten itself, for
 * instance through set_range.
 */
#include "widgets/forms/days_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "look/theme.h"
#include "rules/qt_dates.h"
#include "shell/guarded_connect.h"
#include "widgets/controls.h"
#include "widgets/forms/day_picker.h"
#include "widgets/plain.h"
#include "widgets/popup_menu.h"

using projects::Day;

namespace {

QString available_text(const DayPicker* picker) {
  return QStringLiteral("%1 of %2 days available").arg(picker->on_count()).arg(picker->total());
}

}  // namespace

// Starts as the one-day range of today, so both ends are real dates before set_range is called;
// the text stays empty until the first _refresh_text.
DaysField::DaysField(QWidget* parent)
    : PopupField(parent), first_(qt_dates::to_ymd(qt_dates::today())), last_(first_) {}

work_days::WorkDays DaysField::days() const {
  // The const is cast away because toggle_weekday edits the field's own sets through the object
  // returned here. Use that object at once and don't keep it beyond the field.
  auto* self = const_cast<DaysField*>(this);
  return {first_, last_, self->off_weekdays, self->flipped};
}

void DaysField::set_range(const Day& first, const Day& last) {
  first_ = first;
  // A reversed range shrinks to its first day: the 10th to the 5th becomes the 10th to the 10th.
  last_ = std::max(first, last);
  _refresh_text();
}

projects::DaySet DaysField::off_days() const { return projects::effective_off(first_, last_, off_weekdays, flipped); }

bool DaysField::weekday_in_range(int weekday) const { return days().weekday_in_range(weekday); }

bool DaysField::toggle_weekday(int weekday) {
  work_days::WorkDays d = days();
  if (!d.toggle_weekday(weekday)) return false;
  // The text is rewritten before the signal, so a listener that reads text_value gets the new one.
  _refresh_text();
  emit changed();
  return true;
}

void DaysField::_refresh_text() {
  const std::int64_t total = days().total();
  // The size is cast to signed before subtracting, so the difference can't wrap, and the count
  // shown is at least 1. Fourteen days with two full weekends off give 14 - 4 = 10.
  const std::int64_t on = std::max<std::int64_t>(1, total - static_cast<std::int64_t>(off_days().size()));
  // The named texts need an empty flipped set: one exception to a "Weekdays only" rule already
  // moves the text to the plain count.
  if (flipped.empty() && off_weekdays.empty()) {
    if (total > 1) text_ = QStringLiteral("Every day");
    else text_ = first_ == qt_dates::to_ymd(qt_dates::today()) ? QStringLiteral("Today only") : QStringLiteral("1 day");
  } else if (flipped.empty() && off_weekdays == std::set<int>{5, 6}) {
    text_ = QStringLiteral("Weekdays only  \u00B7  %1 of %2").arg(on).arg(total);
  } else {
    text_ = QStringLiteral("%1 of %2 days").arg(on).arg(total);
  }
  update();
}

void DaysField::_paint_icon(QPainter& painter, const QPen&) {
  // Four 5 px squares with 3 px gaps: in a 288 by 40 field they start at x 257 and 265, y 12 and
  // 20.
  for (const double left : {width() - 31.0, width() - 23.0})
    for (const double top : {height() / 2.0 - 8.0, height() / 2.0})
      painter.drawRoundedRect(QRectF(left, top, 5, 5), 1.6, 1.6);
}

QMenu* DaysField::_popup() {
  auto [menu, box] = fields::popup_menu(this, 14, 10);
  const theme::ColorVars& c = theme::colors();
  box->addWidget(plain::sheet_label(QStringLiteral("Days to work"),
                              QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(c.TEXT)));
  QLabel* hint = plain::sheet_label(QStringLiteral("Tap a day to skip it. Tap a weekday name to skip all of them."),
                              QStringLiteral("color: %1; font-size: 12px;").arg(c.TEXT_MUTED));
  hint->setWordWrap(true);
  box->addWidget(hint);

  auto* picker = new DayPicker(first_, last_, off_weekdays, flipped);
  auto* presets = new QHBoxLayout;
  presets->setSpacing(8);
  for (const auto& [text, preset] : {std::pair{QStringLiteral("Every day"), std::set<int>{}},
                                     std::pair{QStringLiteral("Weekdays only"), std::set<int>{5, 6}}}) {
    auto* chip = new ChipButton(text, nullptr, 32);
    chip->setCheckable(false);
    // The set is copied into the lambda, since the list being looped over is gone by the time a
    // chip is clicked.
    guarded::guarded_connect(chip, &QAbstractButton::clicked, picker,
                             [picker, preset = preset] { picker->set_preset(preset); });
    presets->addWidget(chip);
  }
  presets->addStretch(1);
  box->addLayout(presets);

  const int limit = 8 * DayPicker::CELL_H + DayPicker::HEADER_H;
  // Past eight rows of days the picker keeps its full size inside a scroll area, which takes
  // ownership of it; the extra 14 px of width leave room for the vertical bar.
  if (picker->height() > limit) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(picker);
    scroll->setFixedSize(picker->width() + 14, limit);
    box->addWidget(scroll);
  } else {
    box->addWidget(picker);
  }
  // The keyboard starts on the days; Tab reaches the presets.
  menu->set_first_stop(picker);
  QLabel* counter = plain::sheet_label(QString(),
                                 QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(c.TEXT_MUTED));
  box->addWidget(counter);
  guarded::guarded_connect(picker, &DayPicker::changed, this, [this, picker, counter] {
    counter->setText(available_text(picker));
    _refresh_text();
    emit changed();
  });
  // Filled once by hand, as the picker has not reported a change yet.
  counter->setText(available_text(picker));
  return menu;
}

void DaysField::_open() {
  // The menu runs a nested event loop in which the field, its parent, may be deleted along with
  // it. After exec only this local guarded pointer is touched, no member.
  QPointer<QMenu> menu = _popup();
  popup_ = menu;
  menu->exec(mapToGlobal(QPoint(0, height() + 6)));
  if (menu) menu->deleteLater();
}
