// The time-of-day box: loose typing, the 12-hour display, quarter-hour steps and its signal.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "rules/timefmt.h"
#include "tests/widgets/widget_event_support.h"
#include "widgets/forms/time_of_day_box.h"

namespace {

using time_of_day::format_time_of_day;

// Types over the whole text, as a person selecting it first would.
void type(TimeOfDayEdit& box, const QString& text) {
  box.selectAll();
  // keyClicks() with an empty string sends no key at all, so Backspace is used to clear the
  // selection and mark the box as modified.
  if (text.isEmpty()) QTest::keyClick(&box, Qt::Key_Backspace);
  else QTest::keyClicks(&box, text);
  ASSERT_TRUE(box.isModified());
}

// Midnight and noon both show as 12, told apart by AM and PM. Seconds are dropped, not rounded, so
// 23:59:30 shows as 11:59 PM and reads back as 23:59.
TEST(TimeOfDayBox, DisplayFormReadsBack) {
  struct Case {
    QTime time;
    const char* text;
  } cases[] = {
      {QTime(0, 0), "12:00 AM"}, {QTime(0, 5), "12:05 AM"},   {QTime(9, 0), "9:00 AM"},
      {QTime(9, 5), "9:05 AM"},  {QTime(11, 59), "11:59 AM"}, {QTime(12, 0), "12:00 PM"},
      {QTime(13, 5), "1:05 PM"}, {QTime(18, 0), "6:00 PM"},   {QTime(23, 59, 30), "11:59 PM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_time_of_day(c.time), QString::fromUtf8(c.text));
    EXPECT_EQ(timefmt::parse_time_of_day(c.text), (timefmt::TimeOfDay{c.time.hour(), c.time.minute()})) << c.text;
  }
}

TEST(TimeOfDayBox, BuiltForThePickers) {
  TimeOfDayEdit box;
  EXPECT_EQ(box.objectName(), "TimeOfDay");
  EXPECT_EQ(box.accessibleName(), "Time");
  EXPECT_EQ(box.placeholderText(), "3pm, 15:30, noon");
  EXPECT_EQ(box.maxLength(), 16);
  EXPECT_EQ(box.text(), "9:00 AM");
  EXPECT_FALSE(box.isModified());
  // QTime(25, 0) is not a valid time, so the box falls back to 9:00.
  EXPECT_EQ(TimeOfDayEdit(QTime(25, 0)).time(), QTime(9, 0));  // invalid: the morning default

  // One text for each quick time, in the table's order. The loop runs over the table's size, so an
  // entry added there needs one here too.
  const char* shown[] = {"9:00 AM", "12:00 PM", "6:00 PM", "11:59 PM"};
  for (std::size_t i = 0; i < time_of_day::QUICK_TIMES.size(); ++i) {
    const auto& quick = time_of_day::QUICK_TIMES[i];
    EXPECT_EQ(format_time_of_day(QTime(quick.hour, quick.minute)), shown[i]) << quick.label;
  }
}

// Three or four bare digits end in the minutes, so "930" is 9:30, and a bare "12" is noon.
// "midnight" means the last minute of the day, 23:59, while "12am" is 0:00. An hour of 24, 13 with
// pm, a single minute digit or empty text is refused, and the box returns to the time it had.
TEST(TimeOfDayBox, CommitsReadableTextAndRestoresTheRest) {
  struct Case {
    const char* typed;
    QTime stored;  // invalid: unchanged, no signal
    const char* shown;
  } cases[] = {
      {"3pm", QTime(15, 0), "3:00 PM"},
      {"3 p.m.", QTime(15, 0), "3:00 PM"},
      {"3.30p", QTime(15, 30), "3:30 PM"},
      {"1530", QTime(15, 30), "3:30 PM"},
      {"930", QTime(9, 30), "9:30 AM"},
      {"noon", QTime(12, 0), "12:00 PM"},
      {"midnight", QTime(23, 59), "11:59 PM"},
      {"end of day", QTime(23, 59), "11:59 PM"},
      {"12am", QTime(0, 0), "12:00 AM"},
      {"12", QTime(12, 0), "12:00 PM"},
      {"24", QTime(), "8:10 AM"},
      {"13pm", QTime(), "8:10 AM"},
      {"9:5", QTime(), "8:10 AM"},
      {"12 noon", QTime(), "8:10 AM"},
      {"", QTime(), "8:10 AM"},
  };
  for (const auto& c : cases) {
    // None of the readable texts means 8:10, so each of them must change the time and send exactly
    // one signal.
    TimeOfDayEdit box(QTime(8, 10));
    QSignalSpy changed(&box, &TimeOfDayEdit::timeChanged);
    type(box, QString::fromUtf8(c.typed));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.text(), QString::fromUtf8(c.shown)) << c.typed;
    EXPECT_FALSE(box.isModified()) << c.typed;
    // An invalid QTime in the table marks text that can't be read, where silence is expected.
    if (c.stored.isValid()) {
      ASSERT_EQ(changed.count(), 1) << c.typed;
      EXPECT_EQ(changed.at(0).at(0).value<QTime>(), c.stored) << c.typed;
    } else {
      EXPECT_EQ(changed.count(), 0) << c.typed;
    }
    // time() commits a pending edit by itself, so it is read only after the checks on what Return
    // did.
    EXPECT_EQ(box.time(), c.stored.isValid() ? c.stored : QTime(8, 10)) << c.typed;
  }
}

// "15:00" is the time already held, so only the wording changes, to the 12-hour form.
TEST(TimeOfDayBox, SameTimeTypedEmitsNothingButTidiesTheText) {
  TimeOfDayEdit box(QTime(15, 0));
  QSignalSpy changed(&box, &TimeOfDayEdit::timeChanged);
  type(box, "15:00");
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(box.text(), "3:00 PM");
  EXPECT_EQ(changed.count(), 0);
}

TEST(TimeOfDayBox, ReadingTheTimeCommitsTheEdit) {
  TimeOfDayEdit box(QTime(9, 0));
  QSignalSpy changed(&box, &TimeOfDayEdit::timeChanged);
  type(box, "6pm");
  // Reading the time has a side effect: the pending "6pm" is committed, the text rewritten and the
  // signal sent before the value comes back.
  EXPECT_EQ(box.time(), QTime(18, 0));
  EXPECT_EQ(box.text(), "6:00 PM");
  EXPECT_EQ(changed.count(), 1);
}

// Off a quarter, the first step goes to the next quarter in its direction and the others are 15
// minutes each: 9:07 by 3 passes 9:15 and 9:30 to reach 9:45, and by -3 passes 9:00 and 8:45 to
// reach 8:30. Zero steps round 9:07 up to 9:15 but leave 9:15 alone. A day has 96 quarters, so -97
// from midnight goes once round and one further, to 23:45.
TEST(TimeOfDayBox, StepsSnapToTheQuarterAndWrapRoundMidnight) {
  struct Case {
    QTime from;
    int steps;
    QTime to;
  } cases[] = {
      {QTime(9, 0), 1, QTime(9, 15)},    {QTime(9, 0), -1, QTime(8, 45)},    {QTime(9, 7), 1, QTime(9, 15)},
      {QTime(9, 7), -1, QTime(9, 0)},    {QTime(12, 0), -1, QTime(11, 45)},  {QTime(23, 45), 1, QTime(0, 0)},
      {QTime(23, 59), 1, QTime(0, 0)},   {QTime(23, 59), -1, QTime(23, 45)}, {QTime(0, 0), 1, QTime(0, 15)},
      {QTime(0, 0), -1, QTime(23, 45)},  {QTime(0, 5), -1, QTime(0, 0)},     {QTime(9, 7), 3, QTime(9, 45)},
      {QTime(9, 7), -3, QTime(8, 30)},   {QTime(9, 7), 0, QTime(9, 15)},     {QTime(9, 15), 0, QTime(9, 15)},
      {QTime(0, 0), -97, QTime(23, 45)},
  };
  for (const auto& c : cases) {
    TimeOfDayEdit box(c.from);
    box.step_by(c.steps);
    EXPECT_EQ(box.time(), c.to) << c.from.toString().toStdString() << " by " << c.steps;
  }
}

// Each key press or wheel event is one step, whatever its size: 480 is four notches and -15 a
// fraction of one, yet both move a single quarter. Shift makes no difference.
TEST(TimeOfDayBox, ArrowsAndWheelStepOncePerEvent) {
  TimeOfDayEdit box(QTime(23, 59));
  QTest::keyClick(&box, Qt::Key_Up);
  EXPECT_EQ(box.text(), "12:00 AM");
  QTest::keyClick(&box, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(box.text(), "11:45 PM");
  EXPECT_TRUE(widget_test::send_wheel(&box, {0, 480}));
  EXPECT_EQ(box.text(), "12:00 AM");
  EXPECT_TRUE(widget_test::send_wheel(&box, {0, -15}));
  EXPECT_EQ(box.text(), "11:45 PM");

  QSignalSpy changed(&box, &TimeOfDayEdit::timeChanged);
  EXPECT_TRUE(widget_test::send_wheel(&box, {120, 0}));  // horizontal only: consumed, nothing moves
  EXPECT_EQ(box.text(), "11:45 PM");
  EXPECT_EQ(changed.count(), 0);
}

// The typed 9:07 is stored and reported first, then the step to 9:15, so listeners hear both.
// Stepping from the old 8:00 would have given 8:15.
TEST(TimeOfDayBox, UpCommitsTypedTextBeforeTheStep) {
  TimeOfDayEdit box(QTime(8, 0));
  QSignalSpy changed(&box, &TimeOfDayEdit::timeChanged);
  type(box, "9:07");
  QTest::keyClick(&box, Qt::Key_Up);
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(0).at(0).value<QTime>(), QTime(9, 7));
  EXPECT_EQ(changed.at(1).at(0).value<QTime>(), QTime(9, 15));
  EXPECT_EQ(box.text(), "9:15 AM");
}

TEST(TimeOfDayBox, EscapeDropsAnEditOrGoesOn) {
  widget_test::KeyRecorder popup;
  auto* box = new TimeOfDayEdit(QTime(10, 30), &popup);
  QSignalSpy changed(box, &TimeOfDayEdit::timeChanged);
  type(*box, "4pm");
  // With an edit pending, Escape only restores the old text and the popup sees no key. Pressed
  // again with nothing to drop, it reaches the popup.
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(box->text(), "10:30 AM");
  EXPECT_FALSE(box->isModified());
  EXPECT_TRUE(popup.keys.empty());
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(popup.keys, std::vector<int>{Qt::Key_Escape});
  EXPECT_EQ(changed.count(), 0);
}

TEST(TimeOfDayBox, SetTimeKeepsMinutesAndDropsAnEdit) {
  TimeOfDayEdit box(QTime(9, 0, 30));
  EXPECT_EQ(box.time(), QTime(9, 0, 30));  // the built time is kept whole until something sets one
  QSignalSpy changed(&box, &TimeOfDayEdit::timeChanged);

  type(box, "5pm");
  // The given time is cut to 9:00, which differs from the stored 9:00:30, so one signal goes out.
  // The typed "5pm" is thrown away and never reported.
  box.setTime(QTime(9, 0, 30));
  EXPECT_EQ(box.text(), "9:00 AM");
  EXPECT_FALSE(box.isModified());
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).value<QTime>(), QTime(9, 0));

  type(box, "5pm");
  box.setTime(QTime(9, 0, 45));  // the same minute: the edit goes, nothing is emitted
  EXPECT_EQ(box.text(), "9:00 AM");
  EXPECT_EQ(changed.count(), 1);

  // An invalid time is ignored: the stored 9:00 stays and nothing is sent.
  box.setTime(QTime());
  EXPECT_EQ(box.time(), QTime(9, 0));
  EXPECT_EQ(changed.count(), 1);
}

}  // namespace
