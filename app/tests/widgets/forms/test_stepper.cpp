// The number field: its text, its value, its buttons and when it reports a change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/forms/step_button.h"
#include "widgets/forms/stepper.h"

using look_test::near_color;

namespace {

// Tests a number field made of a spin box between two round buttons, through its text, value,
// enabled buttons and valueChanged signal. Button clicks, setValue() and a lowered maximum act at
// once, whereas typed digits wait in the editor until Enter or loss of focus commits them.
// Whichever way the value moves, the unit's form and the buttons' enabled state are expected to
// follow it. Tests that involve focus need a shown and active window with a second widget to take
// the focus away.
class Steppers : public look_test::LookTest {};

// Singular first, then plural.
const std::pair<QString, QString> DAYS{QStringLiteral("day"), QStringLiteral("days")};

// The singular is used only for a value of exactly 1, even when it reads "1.00"; 0 and 1.5 take
// the plural. A unit wins over a suffix, and a suffix is added as it stands, so " h" brings its
// own space. Thousands get no separator.
TEST_F(Steppers, TextFollowsValueUnitAndSuffix) {
  struct Case {
    int decimals;
    std::optional<std::pair<QString, QString>> unit;
    const char* suffix;
    double value;
    const char* want;
  } cases[] = {
      {0, DAYS, "", 1, "1 day"},
      {0, DAYS, "", 2, "2 days"},
      {0, DAYS, "", 0, "0 days"},
      {2, DAYS, "", 1, "1.00 day"},
      {1, DAYS, "", 1.5, "1.5 days"},
      {0, DAYS, " h", 2, "2 days"},
      {2, std::nullopt, " h", 0.5, "0.50 h"},
      {0, std::nullopt, "x", 3, "3x"},
      {0, std::nullopt, "", 1234, "1234"},
  };
  for (const Case& c : cases) {
    Stepper s(0, 5000,
              {.decimals = c.decimals, .suffix = QString::fromLatin1(c.suffix), .unit = c.unit, .value = c.value});
    EXPECT_EQ(s.spin()->text(), QString::fromUtf8(c.want)) << c.want;
  }
  // The unit's form changes with the value.
  Stepper s(0, 10, {.unit = DAYS, .value = 1});
  // The text has to be rebuilt on a change from code too, or it would read "3 day".
  s.setValue(3);
  EXPECT_EQ(s.spin()->text(), QStringLiteral("3 days"));
}

TEST_F(Steppers, DefaultsAndWholeValues) {
  Stepper s(0, 10);
  EXPECT_EQ(s.spin()->singleStep(), 1.0);
  EXPECT_EQ(s.spin()->decimals(), 0);
  EXPECT_EQ(s.spin()->text(), QStringLiteral("0"));
  EXPECT_EQ(s.height(), 40);
  EXPECT_EQ(s.minimumWidth(), 288);
  EXPECT_EQ(s.spin()->buttonSymbols(), QAbstractSpinBox::NoButtons);
  // Without keyboard tracking the spin box holds its signal back until the typed text is
  // committed.
  EXPECT_FALSE(s.spin()->keyboardTracking());

  // No start value is given, and the default of 0 lies below the minimum of 2.
  Stepper above(2, 10);
  EXPECT_EQ(above.value(), 2.0) << "the range clamps the start";
  // 1.3 is not a multiple of the step and is kept as given. Plus adds the step to it rather than
  // snapping to a grid: 1.3 + 0.25 = 1.55.
  Stepper hours(0.25, 12, {.step = 0.25, .decimals = 2, .value = 1.3});
  EXPECT_DOUBLE_EQ(hours.value(), 1.3);
  QSignalSpy changed(&hours, &Stepper::valueChanged);
  hours.plus()->click();
  ASSERT_EQ(changed.count(), 1);
  EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), 1.55);
  hours.setValue(hours.value());
  EXPECT_EQ(changed.count(), 1) << "no change, no signal";
  EXPECT_EQ(hours.minimum(), 0.25);
  EXPECT_EQ(hours.maximum(), 12.0);
}

// A button is off when the value sits on its bound, so a range of one value, 5 to 5, turns both
// off.
TEST_F(Steppers, ButtonsFollowTheBounds) {
  struct Case {
    double min, max, value;
    int decimals;
    bool minus, plus;
  } cases[] = {
      {0, 10, 0, 0, false, true}, {0, 10, 10, 0, true, false},      {0, 10, 5, 0, true, true},
      {5, 5, 5, 0, false, false}, {0.25, 12, 0.25, 2, false, true}, {0.25, 12, 12, 2, true, false},
  };
  for (const Case& c : cases) {
    Stepper s(c.min, c.max, {.decimals = c.decimals, .value = c.value});
    EXPECT_EQ(s.minus()->isEnabled(), c.minus) << c.min << ".." << c.max << " at " << c.value;
    EXPECT_EQ(s.plus()->isEnabled(), c.plus) << c.min << ".." << c.max << " at " << c.value;
  }

  // Starts one step below the maximum: plus reaches 3 and turns itself off, minus returns to 2 and
  // frees it again.
  Stepper s(0, 3, {.value = 2});
  QSignalSpy changed(&s, &Stepper::valueChanged);
  s.plus()->click();
  EXPECT_FALSE(s.plus()->isEnabled());
  EXPECT_TRUE(s.minus()->isEnabled());
  s.minus()->click();
  EXPECT_TRUE(s.plus()->isEnabled());
  EXPECT_EQ(changed.count(), 2);

  // Minus is already off at 0 before the whole field is disabled. Enabling the field again must
  // work the buttons out from the bounds, not simply switch both on.
  s.setValue(0);
  s.setEnabled(false);
  EXPECT_FALSE(s.minus()->isEnabled());
  EXPECT_FALSE(s.plus()->isEnabled());
  s.setEnabled(true);
  EXPECT_FALSE(s.minus()->isEnabled());
  EXPECT_TRUE(s.plus()->isEnabled());
}

TEST_F(Steppers, MaximumBelowTheValueMovesIt) {
  Stepper s(1, 30, {.unit = DAYS, .value = 8});
  QSignalSpy changed(&s, &Stepper::valueChanged);
  // 8 no longer fits, so the value is clamped to 5. That counts as a change and is reported once,
  // like any other.
  s.setMaximum(5);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toDouble(), 5.0);
  EXPECT_EQ(s.value(), 5.0);
  EXPECT_EQ(s.spin()->text(), QStringLiteral("5 days"));
  EXPECT_FALSE(s.plus()->isEnabled());
  // A larger maximum moves nothing but frees plus.
  s.setMaximum(9);
  // 5 lies within 1 to 9, so only the button state is refreshed.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(s.plus()->isEnabled());
}

TEST_F(Steppers, TypedNumberCommitsOnEnterOrFocusOut) {
  QWidget window;
  auto* s = new Stepper(1, 30, {.unit = DAYS, .value = 3, .parent = &window});
  auto* other = new QLineEdit(&window);
  other->move(0, 50);
  window.resize(320, 90);
  window.show();
  QApplication::setActiveWindow(&window);
  // Focus only moves between widgets of an active window, and the second half of this test commits
  // by moving it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QSignalSpy changed(s, &Stepper::valueChanged);

  s->spin()->setFocus();
  s->spin()->selectAll();
  // Typing 12 passes through 1, so reporting per keystroke would send a 1 that nobody meant.
  QTest::keyClicks(s->spin(), QStringLiteral("12"));
  EXPECT_EQ(changed.count(), 0) << "not per keystroke";
  QTest::keyClick(s->spin(), Qt::Key_Return);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toDouble(), 12.0);
  EXPECT_EQ(s->spin()->text(), QStringLiteral("12 days"));

  s->spin()->selectAll();
  QTest::keyClicks(s->spin(), QStringLiteral("7"));
  EXPECT_EQ(changed.count(), 1);
  // The 7 was still pending, with the count at 1; taking the focus away commits it without Enter.
  other->setFocus();
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(s->value(), 7.0);
}

TEST_F(Steppers, FocusedCapsuleAndVisibleEditor) {
  QWidget window;
  auto* s = new Stepper(0, 10, {.value = 4, .parent = &window});
  s->resize(288, 40);
  auto* other = new QLineEdit(&window);
  other->move(0, 50);
  window.resize(320, 90);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Puts the focus elsewhere first, so the first edge reading is surely that of an unfocused
  // field.
  other->setFocus();
  EXPECT_GT(s->editor()->width(), 100) << "the editor spans the space between the buttons";
  EXPECT_EQ(s->minus()->geometry().left(), 5);
  // QRect::right() is the last column inside, so width - 6 leaves 5 free columns on the right, the
  // same as on the left. With 30 px buttons, 5 px above and below also fill the height of 40.
  EXPECT_EQ(s->plus()->geometry().right(), s->width() - 6);
  EXPECT_EQ(s->minus()->geometry().top(), 5);

  const QColor line = controls::_color(theme::current_tokens().line);
  const QColor accent = controls::_color(theme::current_tokens().accent);
  // Column 144 is the middle of the 288 px width and row 0 the top edge, where the outline is
  // straight and its colour unblended.
  auto edge = [s] { return widget_test::paint(*s).pixelColor(144, 0); };
  EXPECT_TRUE(near_color(edge(), line, 0));
  s->spin()->setFocus();
  // Stepping keeps the focus, so the capsule stays outlined in the accent.
  QTest::mouseClick(s->plus(), Qt::LeftButton);
  EXPECT_EQ(s->value(), 5.0);
  EXPECT_TRUE(s->spin()->hasFocus());
  EXPECT_TRUE(near_color(edge(), accent, 0));
  other->setFocus();
  EXPECT_TRUE(near_color(edge(), line, 0));
}

// The editor's style sheet is written when the field is shown, not when the theme changes. A field
// built under one theme and shown under another must pick up the later colours.
TEST_F(Steppers, EditorStyleTakesTheThemeAtEachShow) {
  Stepper s(0, 10);
  theme::apply_theme(qApp, QStringLiteral("ember"));
  const QString accent = theme::current_tokens().accent;
  // The new accent must be absent before show(), or finding it afterwards would prove nothing.
  ASSERT_FALSE(s.spin()->styleSheet().contains(accent));
  s.show();
  EXPECT_TRUE(s.spin()->styleSheet().contains(QStringLiteral("selection-background-color: ") + accent));
  EXPECT_EQ(s.editor()->palette().color(QPalette::Text), controls::_color(theme::current_tokens().text));

  // Disabled, the number keeps the text ink, #F5F5F7 in every theme.
  auto inked = [&s](const QString& token) {
    const QImage img = widget_test::paint(s);
    int n = 0;
    // Rows 10 to 29 and columns 60 to 227 cover the number but neither the buttons nor the
    // outline.
    for (int y = 10; y < 30; ++y)
      for (int x = 60; x < 228; ++x) n += near_color(img.pixelColor(x, y), controls::_color(token), 8) ? 1 : 0;
    return n;
  };
  const theme::ThemeTokens& t = theme::current_tokens();
  // Makes sure there is ink at all, since half of nothing would be an empty bound for the disabled
  // check.
  EXPECT_GT(inked(t.text), 0);
  const int enabled_ink = inked(t.text);
  s.setEnabled(false);
  EXPECT_EQ(QColor(t.text), QColor(QStringLiteral("#F5F5F7")));
  EXPECT_GT(inked(t.text), enabled_ink / 2);  // the faded capsule moves only the glyphs' edges
  // The number must not switch to the muted ink when disabled, which is where this field differs
  // from the duration field.
  EXPECT_EQ(inked(t.text_muted), 0);
}

}  // namespace
