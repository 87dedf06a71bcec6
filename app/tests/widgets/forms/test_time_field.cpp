// The duration field: its spin-box interface, typing and committing, the keys, the wheel, the
// step buttons' bound rule and what screen readers hear.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <vector>

#include "tests/widgets/widget_event_support.h"
#include "tests/widgets/widget_test_support.h"
#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/forms/step_button.h"
#include "widgets/forms/time_field.h"

namespace {

// Tests a duration field that holds whole minutes, shows them as text such as "1h 30m" and reads
// typed lengths back. Typed text stays pending, marked by the text box's modified flag, until
// something commits or reverts it. Return, leaving the box, the arrow keys and the wheel commit
// first; the page keys and step buttons work on the committed value and leave the text waiting.
// The expected signals are compared as a whole list, which fixes their order and number as well as
// the last value.
std::vector<int> emitted(const QSignalSpy& spy) {
  std::vector<int> values;
  for (const auto& args : spy) values.push_back(args.at(0).toInt());
  return values;
}

// Simulated keys set the text box's modified flag, which setText() would clear, and that flag is
// what marks an edit as pending. A failed ASSERT here leaves only this helper; the calling test
// goes on.
void type(TimeField& field, const QString& text) {
  field.edit()->selectAll();
  QTest::keyClicks(field.edit(), text);
  ASSERT_TRUE(field.edit()->isModified());
}

// A shown, active window whose field's text box holds the focus; `other` can take it away.
struct FocusedField {
  // Must stay the first member: the two below take it as their parent while they are being built.
  // It also owns and deletes them, so the struct needs no destructor.
  QWidget window;
  TimeField* field = new TimeField(30, QStringLiteral("Effort"), false, &window);
  QLineEdit* other = new QLineEdit(&window);
  FocusedField() {
    other->move(0, 44);
    window.resize(300, 80);
    window.show();
    QApplication::setActiveWindow(&window);
    // The ASSERT macros return from the function and can't be used in a constructor, so a failure
    // here is only recorded.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    field->edit()->setFocus();
    EXPECT_TRUE(field->edit()->hasFocus());
  }
};

TEST(TimeField, BuiltLikeASpinBox) {
  TimeField field;
  EXPECT_EQ(field.value(), 30);
  EXPECT_EQ(field.edit()->text(), "30m");
  EXPECT_EQ(field.text(), "30m");
  EXPECT_EQ(field.minimum(), 1);
  EXPECT_EQ(field.maximum(), 1000000);
  EXPECT_EQ(field.height(), 40);
  EXPECT_EQ(field.minimumWidth(), 200);
  // The outer widget refuses focus; the text box inside it is what takes the keyboard.
  EXPECT_EQ(field.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(field.edit()->maxLength(), 24);
  EXPECT_EQ(field.accessibleName(), "Time");
  EXPECT_EQ(field.edit()->accessibleName(), "Time");
  EXPECT_EQ(field.minus()->accessibleName(), "Less time");
  EXPECT_EQ(field.plus()->accessibleName(), "More time");
  EXPECT_EQ(field.edit()->accessibleDescription(), "30 minutes");

  TimeField effort(90, QStringLiteral("Total effort"));
  // The label's first letter is lowered after "More", and the description spells the value out in
  // words.
  EXPECT_EQ(effort.plus()->accessibleName(), "More total effort");
  EXPECT_EQ(effort.edit()->accessibleDescription(), "1 hour 30 minutes");

  TimeField zero(0);
  EXPECT_EQ(zero.value(), 1);
  EXPECT_EQ(zero.edit()->text(), "1m");
}

// From 50: setting 50 is silent, 2,000,000 is cut to 1,000,000, -4 is raised to 1, and the new
// range of 10 to 10 lifts 1 to 10. That makes three signals for four calls.
TEST(TimeField, SetValueAndRangeClampAndEmitOnlyOnAChange) {
  TimeField field(50);
  QSignalSpy changed(&field, &TimeField::valueChanged);
  field.setValue(50);
  field.setValue(2'000'000);
  field.setValue(-4);
  field.setRange(10, 5);  // the maximum is raised to the minimum, the value clamped to it
  EXPECT_EQ(field.maximum(), 10);
  EXPECT_EQ(field.value(), 10);
  EXPECT_EQ(emitted(changed), (std::vector<int>{1000000, 1, 10}));
  EXPECT_FALSE(field.minus()->isEnabled());
  EXPECT_FALSE(field.plus()->isEnabled());
}

// A bare number means minutes, but with bare_hours set a small one such as "3" means hours, 180
// minutes. The box cuts the forty nines to its 24 characters, which is still far more than an int
// holds, so reading must end at the maximum and not overflow.
TEST(TimeField, TypedTextCommitsOnReturn) {
  struct Case {
    const char* typed;
    bool bare_hours;
    int value;  // from 50
    std::vector<int> emits;
  } cases[] = {
      {"90", false, 90, {90}},
      {"3", false, 3, {3}},
      {"3", true, 180, {180}},
      {"1.5", false, 50, {}},  // unreadable without bare hours: the value stays
      {"0", false, 1, {1}},    // zero reads, and clamps to the minimum
      {"9999999999999999999999999999999999999999", false, 1000000, {1000000}},
      {"50m", false, 50, {}},
  };
  for (const auto& c : cases) {
    TimeField field(50, QStringLiteral("Time"), c.bare_hours);
    QSignalSpy changed(&field, &TimeField::valueChanged);
    type(field, QString::fromUtf8(c.typed));
    QTest::keyClick(field.edit(), Qt::Key_Return);
    EXPECT_EQ(field.value(), c.value) << c.typed;
    // Whatever was typed, Return leaves the field's own wording in the box and the modified flag
    // cleared, for unreadable text as well.
    EXPECT_EQ(field.edit()->text(), field.text()) << c.typed;
    EXPECT_FALSE(field.edit()->isModified()) << c.typed;
    EXPECT_EQ(emitted(changed), c.emits) << c.typed;
  }
  TimeField field(50);
  type(field, "90");
  QTest::keyClick(field.edit(), Qt::Key_Return);
  EXPECT_EQ(field.edit()->text(), "1h 30m");
}

TEST(TimeField, LeavingTheBoxCommitsAndUnreadableTextGoesBack) {
  FocusedField f;
  QSignalSpy changed(f.field, &TimeField::valueChanged);
  type(*f.field, "soon");
  // Losing the focus tries to commit "soon", can't read it, and restores the old text without a
  // signal.
  f.other->setFocus();
  EXPECT_EQ(f.field->edit()->text(), "30m");
  EXPECT_EQ(changed.count(), 0);

  // The box must have the focus again before it can lose it a second time.
  f.field->edit()->setFocus();
  type(*f.field, "2h");
  f.other->setFocus();
  EXPECT_EQ(f.field->edit()->text(), "2h");
  EXPECT_EQ(emitted(changed), std::vector<int>{120});
}

// Up first commits "2h" as 120 and then steps to 135, which gives two signals. The new text is
// left selected, so typing replaces it.
TEST(TimeField, ArrowsCommitThenWalkTheLadder) {
  TimeField field(50);
  QSignalSpy changed(&field, &TimeField::valueChanged);
  type(field, "2h");
  QTest::keyClick(field.edit(), Qt::Key_Up);
  EXPECT_EQ(emitted(changed), (std::vector<int>{120, 135}));
  EXPECT_EQ(field.edit()->text(), "2h 15m");
  EXPECT_EQ(field.edit()->selectedText(), "2h 15m");
  QTest::keyClick(field.edit(), Qt::Key_Down, Qt::ControlModifier);  // modifiers are not looked at
  EXPECT_EQ(field.value(), 120);
}

// The page keys add or take 60 minutes flat: 50 becomes 110, where no step of the ladder lands,
// and 30 - 60 is clamped to 1.
TEST(TimeField, PageKeysMoveAnHourOffTheLadder) {
  TimeField field(50);
  QTest::keyClick(field.edit(), Qt::Key_PageUp);
  EXPECT_EQ(field.value(), 110);
  field.setValue(30);
  QTest::keyClick(field.edit(), Qt::Key_PageDown);
  EXPECT_EQ(field.value(), 1);
}

TEST(TimeField, PageUpLeavesTypedTextForLater) {
  FocusedField f;
  f.field->setValue(50);
  QSignalSpy changed(f.field, &TimeField::valueChanged);
  type(*f.field, "2h");
  QTest::keyClick(f.field->edit(), Qt::Key_PageUp);
  // The hour is added to the committed 50, not to the typed "2h", giving 110 and not 180.
  EXPECT_EQ(emitted(changed), std::vector<int>{110});
  EXPECT_EQ(f.field->edit()->text(), "2h");
  EXPECT_EQ(f.field->edit()->selectedText(), "2h");
  // A button click takes no focus and steps the committed value too.
  QTest::mouseClick(f.field->plus(), Qt::LeftButton);
  // Plus goes from 110 to the next rung of the ladder, 120, and still leaves the typed text alone.
  EXPECT_EQ(f.field->value(), 120);
  EXPECT_EQ(f.field->edit()->text(), "2h");
  QTest::keyClick(f.field->edit(), Qt::Key_Return);
  EXPECT_EQ(emitted(changed), (std::vector<int>{110, 120}));  // "2h" is 120: no further signal
  EXPECT_EQ(f.field->edit()->text(), "2h");
}

// The rungs are 5 minutes apart up to an hour and 15 after it, so three steps up from 50 pass 55
// and 60 and end on 75. However many steps are asked for, one signal carries the final value. The
// smallest int has no positive counterpart, so that case rules out negating the count, and it must
// stop at the minimum.
TEST(TimeField, StepByWalksAndEmitsOnce) {
  struct Case {
    int from, steps, to;
    std::vector<int> emits;
  } cases[] = {
      {50, 3, 75, {75}},
      {50, -3, 35, {35}},
      {1, -1, 1, {}},
      {50, 0, 50, {}},
      {999990, 2, 1000000, {1000000}},
      {30, std::numeric_limits<int>::min(), 1, {1}},
  };
  for (const auto& c : cases) {
    TimeField field(c.from);
    QSignalSpy changed(&field, &TimeField::valueChanged);
    field.step_by(c.steps);
    EXPECT_EQ(field.value(), c.to) << c.from << " by " << c.steps;
    EXPECT_EQ(emitted(changed), c.emits) << c.from << " by " << c.steps;
  }
}

TEST(TimeField, EscapeRevertsAnEditOrGoesOn) {
  // Stands in for a dialog around the field and records the keys that the field lets through.
  widget_test::KeyRecorder dialog;
  auto* field = new TimeField(45, QStringLiteral("Time"), false, &dialog);
  QSignalSpy changed(field, &TimeField::valueChanged);
  type(*field, "2h");
  // The first Escape is used up by dropping the edit; with nothing pending, the second travels on
  // to the parent.
  QTest::keyClick(field->edit(), Qt::Key_Escape);
  EXPECT_EQ(field->edit()->text(), "45m");
  EXPECT_FALSE(field->edit()->isModified());
  EXPECT_TRUE(dialog.keys.empty());
  QTest::keyClick(field->edit(), Qt::Key_Escape);
  EXPECT_EQ(dialog.keys, std::vector<int>{Qt::Key_Escape});
  EXPECT_EQ(changed.count(), 0);
}

// Only the sign of the wheel's delta counts: 960, eight notches of 120, moves one step up, and -1
// moves one step down. A delta of 0 moves nothing but is still accepted, so it doesn't scroll
// whatever lies behind.
TEST(TimeField, WheelStepsOncePerEventAndIsAlwaysTaken) {
  TimeField field(50);
  QSignalSpy changed(&field, &TimeField::valueChanged);
  EXPECT_TRUE(widget_test::send_wheel(field.edit(), {0, 0}));
  EXPECT_TRUE(changed.isEmpty());
  EXPECT_TRUE(widget_test::send_wheel(field.edit(), {0, 960}));
  EXPECT_EQ(field.value(), 55);
  EXPECT_TRUE(widget_test::send_wheel(&field, {0, -1}));  // over the margins and buttons
  EXPECT_EQ(field.value(), 50);

  type(field, "90");
  // The wheel commits the typed 90 before it steps to 105, so both values are reported.
  EXPECT_TRUE(widget_test::send_wheel(field.edit(), {0, 120}));
  EXPECT_EQ(emitted(changed), (std::vector<int>{55, 50, 90, 105}));

  field.setEnabled(false);
  // Even a disabled field takes the wheel event, but its value stays put.
  EXPECT_TRUE(widget_test::send_wheel(&field, {0, 120}));
  EXPECT_EQ(field.value(), 105);
}

TEST(TimeField, ButtonsFollowTheBoundsAndTheEnabledState) {
  TimeField field(1);
  field.setRange(1, 60);
  EXPECT_FALSE(field.minus()->isEnabled());
  EXPECT_TRUE(field.plus()->isEnabled());
  // The first step from 1 lands on the rung at 5, not on 6.
  QTest::mouseClick(field.plus(), Qt::LeftButton);
  EXPECT_EQ(field.value(), 5);
  EXPECT_TRUE(field.minus()->isEnabled());

  // 5 lies inside the range, so both buttons were on and it is the field's own state that turns
  // them off, then on again.
  field.setEnabled(false);
  EXPECT_FALSE(field.minus()->isEnabled());
  EXPECT_FALSE(field.plus()->isEnabled());
  field.setEnabled(true);
  EXPECT_TRUE(field.minus()->isEnabled());

  field.setValue(60);
  EXPECT_FALSE(field.plus()->isEnabled());
  EXPECT_EQ(field.edit()->accessibleDescription(), "1 hour");
}

TEST(TimeField, ADisabledLengthIsMuted) {
  TimeField field(45);
  field.resize(288, 40);
  auto inked = [&field](const QString& token) {
    const QImage img = widget_test::paint(field);
    int n = 0;
    // This band lies between the two buttons at a width of 288, so only the length's own ink is
    // counted.
    for (int y = 10; y < 30; ++y)
      for (int x = 60; x < 228; ++x)
        n += look_test::near_color(img.pixelColor(x, y), controls::_color(token), 8) ? 1 : 0;
    return n;
  };
  const theme::ThemeTokens& t = theme::current_tokens();
  EXPECT_GT(inked(t.text), 0);
  field.setEnabled(false);
  // Disabled, the text ink must vanish altogether and the muted ink take its place.
  EXPECT_EQ(inked(t.text), 0);
  EXPECT_GT(inked(t.text_muted), 0);
}

}  // namespace
