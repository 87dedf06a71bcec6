// The week step (Sunday or Monday first, over this week's sliding day chips) and the due step
// (the Settings due-time dropdown beside a calendar page that flips to the pick).
#include <QComboBox>

#include "shell/guarded_connect.h"
#include "views/onboarding/onboarding_sheet.h"
#include "widgets/forms/default_combos.h"
#include "widgets/forms/round_combo.h"
#include "widgets/onboarding/day_strip.h"
#include "widgets/onboarding/due_preview.h"
#include "widgets/onboarding/onboarding_segmented.h"

namespace views {

namespace ob = widgets::onboarding;
using guarded::guarded_connect;

// The note is created empty, and nothing here picks a day: _show_values() sets the choice, strip
// and note from _week_start, and _pick_week() keeps them in step after that.
ObPage* OnboardingSheet::_build_week() {
  ObPage* page = _choice_page(ob::WEEK, QStringLiteral("When does your week start?"),
                              QStringLiteral("The Calendar, your weekly rings, Insights and the weekly Wrap all begin "
                                             "on this day."));
  week_choice = new ob::Segmented({{QStringLiteral("Sunday"), QStringLiteral("sun")},
                                   {QStringLiteral("Monday"), QStringLiteral("mon")}},
                                  nullptr, {.min_segment = 110});
  // The variant carries the second string of a segment, "sun" or "mon", which is also the form
  // _show_values() passes to set_value().
  guarded_connect(week_choice, &ob::Segmented::changed, this,
                  [this](const QVariant& value) { _pick_week(value.toString()); });
  page->add(week_choice, 16);
  week_strip = new ob::DayStrip;
  page->add(week_strip, 16);
  week_note = _centred_label(QString(), QStringLiteral("obNote"));
  page->add(week_note, 10, false);
  page->_layout->addStretch(1);
  return page;
}

ObPage* OnboardingSheet::_build_due() {
  ObPage* page = _choice_page(ob::DUE, QStringLiteral("A default due time"),
                              QStringLiteral("When you pick only a day for a task, it gets this time. Pick one or "
                                             "type your own."));
  due_combo = default_combos::due_time_combo(prefs::DUE_TIME_DEFAULT);
  due_combo->setFixedWidth(200);
  // Qt emits currentIndexChanged for changes made in code as well as by the person, so _pick_due()
  // has to tell a real change from a repeat of _due.
  guarded_connect(due_combo, &QComboBox::currentIndexChanged, this, [this](int) { _pick_due(due_combo->currentData()); });
  page->add(due_combo, 16);
  due_preview = new ob::DuePreview;
  page->add(due_preview, 14);
  page->_layout->addStretch(1);
  return page;
}

// Anything other than "mon" reads as a Sunday start, the same fallback _show_summary() uses.
void OnboardingSheet::_show_week_note(const QString& day) {
  week_note->setText(day == QLatin1String("mon") ? QStringLiteral("Your week runs Monday to Sunday.")
                                                 : QStringLiteral("Your week runs Sunday to Saturday."));
}

// _week_start may hold more than the day: the day is the part before any '@'.
// week_start_with_day() therefore builds the new value from the old one, and the comparison below
// is between whole values, not days.
void OnboardingSheet::_pick_week(const QString& day) {
  const std::string value = prefs::week_start_with_day(_week_start, day.toStdString());
  week_strip->set_first(day, {.animate = true});
  _show_week_note(day);
  if (value != _week_start) {
    // A touched step is skipped by load(), so a later refresh from the store can't overwrite this
    // pick. The field is set before the signal, so a slot that calls values() already gets the new
    // day.
    touched.insert(std::string(ob::WEEK));
    _week_start = value;
    emit week_start_changed(QString::fromStdString(value));
  }
  _show_summary();
}

void OnboardingSheet::_pick_due(const QVariant& data) {
  // With no current entry, currentData() is an invalid variant. Without this check value() would
  // return a default-constructed HourMinute, which would be stored as if it had been picked.
  if (data.metaType() != QMetaType::fromType<default_combos::HourMinute>()) return;
  const auto item = data.value<default_combos::HourMinute>();
  const prefs::TimeOfDay hm{item.hour, item.minute};
  due_preview->set_time(hm, true);
  // load() sets _due before the dropdown is moved to it, so a selection that merely shows the
  // stored time neither marks the step touched nor emits.
  if (hm != _due) {
    touched.insert(std::string(ob::DUE));
    _due = hm;
    emit due_time_changed(hm);
  }
  _show_summary();
}

}  // namespace views
