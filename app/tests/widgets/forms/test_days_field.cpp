// The days field: its summary texts, the weekday rule it shares with the bar, and the popup it
// opens with the day picker over its own sets.
#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>

#include "tests/widgets/forms/plan_days_support.h"
#include "widgets/controls.h"
#include "widgets/forms/day_picker.h"
#include "widgets/forms/days_field.h"

namespace {

using plan_days_testing::day;

// The inherited clock stands on Monday 2 March 2026, which decides when a range reads as today and
// where a field without a range begins.
class DaysFieldTest : public plan_days_testing::PlanDaysTest {};

// Finds the popup's counter by the end of its text, as the number in front changes with each tap.
// Returns null when no label ends so, hence the ASSERT before its first use.
QLabel* counter_of(QMenu* menu) {
  for (QLabel* label : menu->findChildren<QLabel*>())
    if (label->text().endsWith(QStringLiteral("days available"))) return label;
  return nullptr;
}

TEST_F(DaysFieldTest, SummaryTexts) {
  struct Case {
    const char* what;
    const char* first;
    const char* last;
    std::set<int> off;
    std::vector<const char*> flipped;
    QString text;
  };
  // Weekdays count from Monday as 0, so {5, 6} is the weekend: two weeks less four days gives 10
  // of 14. A flipped date goes against its weekday's rule: Wednesday 4 March drops out and leaves
  // 9, Saturday 7 March comes in and makes 11. A flipped date outside the range leaves the count
  // at 14, yet the text no longer says "Every day". A last day before the first counts as a range
  // of one day.
  const std::vector<Case> cases = {
      {"weekends off", "2026-03-02", "2026-03-15", {5, 6}, {}, QStringLiteral("Weekdays only  \u00B7  10 of 14")},
      {"a weekday flipped", "2026-03-02", "2026-03-15", {5, 6}, {"2026-03-04"}, QStringLiteral("9 of 14 days")},
      {"a Saturday flipped", "2026-03-02", "2026-03-15", {5, 6}, {"2026-03-07"}, QStringLiteral("11 of 14 days")},
      {"only Sunday", "2026-03-02", "2026-03-15", {6}, {}, QStringLiteral("12 of 14 days")},
      {"a flipped date outside", "2026-03-02", "2026-03-15", {}, {"2026-04-01"}, QStringLiteral("14 of 14 days")},
      {"every day", "2026-03-02", "2026-03-15", {}, {}, QStringLiteral("Every day")},
      {"today alone", "2026-03-02", "2026-03-02", {}, {}, QStringLiteral("Today only")},
      {"another day alone", "2026-03-05", "2026-03-05", {}, {}, QStringLiteral("1 day")},
      {"last before first", "2026-03-05", "2026-03-01", {}, {}, QStringLiteral("1 day")},
      {"every day of the range off",
       "2026-03-07",
       "2026-03-07",
       {5, 6},
       {},
       QStringLiteral("Weekdays only  \u00B7  1 of 1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DaysField field;
    field.off_weekdays = c.off;
    for (const char* f : c.flipped) field.flipped.insert(day(f));
    QSignalSpy changed(&field, &DaysField::changed);
    // Moving the range is silent: changed stays at zero here, while a toggle or a tap in the popup
    // emits it.
    field.set_range(day(c.first), day(c.last));
    EXPECT_EQ(field.text_value(), c.text);
    EXPECT_EQ(changed.count(), 0);
  }
  // Until a range is set the text is empty, although first() and last() already give the clock's
  // day.
  DaysField fresh;
  EXPECT_TRUE(fresh.text_value().isEmpty());
  EXPECT_EQ(fresh.first(), day("2026-03-02"));
  EXPECT_EQ(fresh.last(), day("2026-03-02"));
  EXPECT_TRUE(fresh.off_days().empty());

  // Every day off after the range moved: the field says 1, the popup's counter 0.
  DaysField moved;
  // 7 March is a Saturday, so the weekend rule takes the only day of the range.
  moved.off_weekdays = {5, 6};
  moved.set_range(day("2026-03-07"), day("2026-03-07"));
  // The menu is built without being opened, and the test deletes each one it gets.
  QMenu* menu = moved._popup();
  ASSERT_NE(counter_of(menu), nullptr);
  EXPECT_EQ(counter_of(menu)->text(), QStringLiteral("0 of 1 days available"));
  delete menu;
}

TEST_F(DaysFieldTest, WeekdayInRangeLooksAtOneWeekAtMost) {
  DaysField field;
  field.set_range(day("2026-03-02"), day("2026-03-04"));  // Monday to Wednesday
  // Runs one step past both ends of 0 to 6: -1 and 7 must be refused, not wrapped round to Sunday
  // and Monday.
  for (int w = -1; w <= 7; ++w) EXPECT_EQ(field.weekday_in_range(w), w >= 0 && w <= 2) << w;
  // A range of a year holds every weekday, so the answer is yes for all seven.
  field.set_range(day("2026-03-02"), day("2027-03-02"));
  for (int w = 0; w < 7; ++w) EXPECT_TRUE(field.weekday_in_range(w)) << w;
  EXPECT_FALSE(field.weekday_in_range(7));
  EXPECT_FALSE(field.weekday_in_range(-1));
}

TEST_F(DaysFieldTest, ToggleWeekdayKeepsOneWorkingDayAndOutsideExceptions) {
  DaysField field;
  field.set_range(day("2026-03-02"), day("2026-03-15"));
  field.off_weekdays = {2};
  // With Wednesday off by rule, the flipped 4 and 11 March are working days. 6 May is also a
  // Wednesday but lies outside the range, and 5 March is a Thursday taken off.
  field.flipped = {day("2026-03-04"), day("2026-03-11"), day("2026-05-06"), day("2026-03-05")};
  QSignalSpy changed(&field, &DaysField::changed);
  EXPECT_TRUE(field.toggle_weekday(2));  // Wednesday back
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(field.off_weekdays, std::set<int>{});
  // The range's Wednesdays are no exceptions now; the one outside and the Thursday stay.
  EXPECT_EQ(field.flipped, (projects::DaySet{day("2026-03-05"), day("2026-05-06")}));
  // Only Thursday 5 March is off, so 14 less 1. Had 4 and 11 March stayed flipped, they would have
  // turned into days off under the new rule and left 11.
  EXPECT_EQ(field.text_value(), QStringLiteral("13 of 14 days"));

  // Only Tuesdays left working: skipping Tuesday is refused, and nothing changes.
  DaysField tight;
  tight.set_range(day("2026-03-02"), day("2026-03-08"));
  tight.off_weekdays = {0, 2, 3, 4, 5, 6};
  // off_weekdays is a plain set, so writing to it tells the field nothing; the same range is set
  // again before the text is read.
  tight.set_range(tight.first(), tight.last());
  const QString before = tight.text_value();
  QSignalSpy quiet(&tight, &DaysField::changed);
  // False reports the refusal: Tuesday 3 March is the one working day between 2 and 8 March, and
  // without it none would be left.
  EXPECT_FALSE(tight.toggle_weekday(1));
  EXPECT_EQ(quiet.count(), 0);
  EXPECT_EQ(tight.text_value(), before);
  EXPECT_EQ(tight.off_weekdays, (std::set<int>{0, 2, 3, 4, 5, 6}));
  // Once a Monday works again, the same tap skips Tuesday.
  tight.flipped.insert(day("2026-03-02"));
  // Monday 2 March is off by rule but flipped back to working, so one working day remains once
  // Tuesday goes.
  EXPECT_TRUE(tight.toggle_weekday(1));
  EXPECT_EQ(quiet.count(), 1);
}

TEST_F(DaysFieldTest, ThePopupHoldsThePickerOverTheFieldsOwnSets) {
  DaysField field;
  field.set_range(day("2026-03-02"), day("2026-03-08"));
  // Written after set_range and before the popup is built, which takes the sets as they are then:
  // seven days less the weekend gives the counter's 5.
  field.off_weekdays = {5, 6};
  QMenu* menu = field._popup();
  std::vector<QString> texts;
  for (QLabel* label : menu->findChildren<QLabel*>()) texts.push_back(label->text());
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], QStringLiteral("Days to work"));
  EXPECT_EQ(texts[1], QStringLiteral("Tap a day to skip it. Tap a weekday name to skip all of them."));
  EXPECT_EQ(counter_of(menu)->text(), QStringLiteral("5 of 7 days available"));
  std::vector<QString> chips;
  for (ChipButton* chip : menu->findChildren<ChipButton*>()) {
    chips.push_back(chip->text());
    // The presets are commands, not states, so neither chip can stay pressed.
    EXPECT_FALSE(chip->isCheckable());
  }
  EXPECT_EQ(chips, (std::vector<QString>{"Every day", "Weekdays only"}));
  EXPECT_EQ(menu->findChild<QScrollArea*>(), nullptr);

  auto* picker = menu->findChild<DayPicker*>();
  ASSERT_NE(picker, nullptr);
  QSignalSpy changed(&field, &DaysField::changed);
  // The picker works on the field's own sets, so one tap shows in three places: the field's
  // flipped dates, the popup's counter and the field's text, each down from 5 to 4.
  picker->_toggle_day(day("2026-03-03"));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(field.flipped, projects::DaySet{day("2026-03-03")});
  EXPECT_EQ(counter_of(menu)->text(), QStringLiteral("4 of 7 days available"));
  EXPECT_EQ(field.text_value(), QStringLiteral("4 of 7 days"));
  // The preset clears the weekday rule and the exceptions together. If 3 March stayed flipped, it
  // would still be off and the text would count 6 of 7.
  menu->findChildren<ChipButton*>()[0]->click();  // Every day
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(field.text_value(), QStringLiteral("Every day"));
  delete menu;

  // Over eight rows the picker scrolls in a 302 px area.
  field.set_range(day("2026-03-02"), day("2026-04-26"));  // eight weeks
  menu = field._popup();
  EXPECT_EQ(menu->findChild<QScrollArea*>(), nullptr);
  delete menu;
  // One day more than before: 27 April is a Monday and opens a ninth row, which is where the
  // scroll area comes in.
  field.set_range(day("2026-03-02"), day("2026-04-27"));  // nine
  menu = field._popup();
  auto* scroll = menu->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  // The width is the seven columns and 14 px more, so nothing needs to move sideways and the
  // horizontal bar can stay off.
  EXPECT_EQ(scroll->size(), QSize(7 * DayPicker::CELL_W + 14, 302));
  EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // The picker keeps its own size inside the area; a resizable one would fit it to the viewport.
  EXPECT_FALSE(scroll->widgetResizable());
  delete menu;
}

// Saturday and Sunday are the whole range, so taking {5, 6} as given would leave no working day.
// The preset ends with an empty rule instead, drops the exceptions both inside the range and
// outside it (1 June), and still emits once.
TEST_F(DaysFieldTest, WeekdaysOnlyOverAWeekendLeavesEveryDayWorking) {
  DaysField field;
  field.set_range(day("2026-03-07"), day("2026-03-08"));
  field.flipped = {day("2026-03-07"), day("2026-06-01")};
  QMenu* menu = field._popup();
  auto* picker = menu->findChild<DayPicker*>();
  QSignalSpy changed(picker, &DayPicker::changed);
  picker->set_preset({5, 6});
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(field.off_weekdays.empty());
  EXPECT_TRUE(field.flipped.empty());
  EXPECT_EQ(field.text_value(), QStringLiteral("Every day"));
  delete menu;
}

}  // namespace
