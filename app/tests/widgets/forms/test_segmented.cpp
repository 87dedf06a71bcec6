// The segmented choice: its pill, its hit-testing, its keys and what it reports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/forms/segmented.h"

using controls::_color;
using fields::Segmented;
using look_test::near_color;
using widget_test::paint;

namespace {

class Segments : public look_test::LookTest {};

// The order matters: a new control starts on index 0, so "end" is the initial value and "now" is
// one step to the right.
QList<Segmented::Option> schedule() {
  return {{QStringLiteral("Finish on due date"), QStringLiteral("end")},
          {QStringLiteral("Start today"), QStringLiteral("now")}};
}

// Waits for the slide to end, so the pill rests.
void settle(Segmented& s) { QTRY_VERIFY_WITH_TIMEOUT(s.animation().isNull(), 2000); }

// sendEvent() delivers before it returns, so the event can be asked afterwards whether the control
// took it. The control has no parent here, so an ignored key ends with this event and its flag
// tells the whole story.
bool key(Segmented& s, Qt::Key k) {
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
  QApplication::sendEvent(&s, &press);
  return press.isAccepted();
}

TEST_F(Segments, Settings) {
  Segmented s(schedule());
  EXPECT_EQ(s.height(), 40);
  EXPECT_EQ(s.minimumWidth(), 288);
  EXPECT_EQ(s.focusPolicy(), Qt::TabFocus);
  EXPECT_EQ(s.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(s.currentData(), QVariant(QStringLiteral("end")));
  EXPECT_EQ(s.pill_pos(), 0.0);
}

// At 300 px the 3 px margins leave 294, or 147 for each of two segments. The pill therefore rests
// on 3 to 150 or on 150 to 297, and the points below are taken from those edges.
TEST_F(Segments, PillAndLabelsAtThreeHundredPixels) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor field = _color(t.surface_2), accent = _color(t.accent), muted = _color(t.text_muted);
  Segmented s(schedule());
  s.resize(300, 40);
  // Pure accent pixels: the cores of the chosen label's glyphs.
  auto accent_pixels = [&](const QImage& img, int x0, int x1) {
    int n = 0;
    // Rows 8 to 31 lie well inside the pill's 3 to 37, so its top and bottom edges can't be
    // counted as glyph pixels.
    for (int y = 8; y < 32; ++y)
      for (int x = x0; x < x1; ++x) n += near_color(img.pixelColor(x, y), accent, 6) ? 1 : 0;
    return n;
  };
  auto muted_pixels = [&](const QImage& img, int x0, int x1) {
    int n = 0;
    for (int y = 8; y < 32; ++y)
      for (int x = x0; x < x1; ++x) n += near_color(img.pixelColor(x, y), muted, 6) ? 1 : 0;
    return n;
  };

  // left is 3 + index * 147, which gives 3 and 150.
  struct Case {
    int index;
    int left;  // the pill spans left .. left + 147, 3 .. 37 high
  } cases[] = {{0, 3}, {1, 150}};
  for (const Case& c : cases) {
    // The first case is already chosen, so nothing slides and settle() passes at once. The second
    // does slide, and an image taken before the end would show the pill between the segments.
    s.setCurrentData(schedule().at(c.index).second);
    settle(s);
    const QImage img = paint(s);
    const int right = c.left + 147;
    const QColor pill = img.pixelColor(c.left + 2, 20);
    // If the pill had the field's colour, the inside and outside checks below could not tell one
    // from the other.
    EXPECT_FALSE(near_color(pill, field, 3)) << "the pill fills its segment";
    // Its edges: the outline straddles left and right, the field shows just outside.
    for (QPoint in : {QPoint(c.left + 2, 20), QPoint(right - 3, 20), QPoint(c.left + 40, 5), QPoint(c.left + 40, 34)})
      EXPECT_EQ(img.pixelColor(in), pill) << c.index << " inside at " << in.x() << "," << in.y();
    for (QPoint out :
         {QPoint(c.left - 2, 20), QPoint(right + 1, 20), QPoint(c.left + 40, 1), QPoint(c.left + 40, 38)}) {
      // Keeps the samples within columns 1 to 298 of the 300. The outermost ones used are 1, from
      // left 3 less 2, and 298, from right 297 plus 1.
      if (out.x() < 1 || out.x() > 298) continue;
      EXPECT_EQ(img.pixelColor(out), field) << c.index << " outside at " << out.x() << "," << out.y();
    }
    // The outline is centred on the edge, so half of it falls on the first and last pixel columns
    // of the pill and changes their colour from the plain fill.
    EXPECT_NE(img.pixelColor(c.left, 20), pill) << "the outline at x " << c.left;
    EXPECT_NE(img.pixelColor(right - 1, 20), pill) << "the outline at x " << right;

    // Each label is searched in a window 135 wide, 6 px in from both ends of its segment: 9 to 143
    // for the first and 156 to 290 for the second. That keeps the pill's side outlines out of the
    // counts.
    const int chosen0 = c.left + 6, other0 = c.index == 0 ? 156 : 9;
    EXPECT_GT(accent_pixels(img, chosen0, chosen0 + 135), 10) << "the chosen label in the accent";
    EXPECT_EQ(accent_pixels(img, other0, other0 + 135), 0);
    EXPECT_GT(muted_pixels(img, other0, other0 + 135), 10) << "the other label muted";
  }
}

TEST_F(Segments, KeysStopAtTheEndsAndAreConsumed) {
  Segmented s(schedule());
  QSignalSpy changed(&s, &Segmented::changed);
  // Left on the first option is still accepted, though there is nothing to move to, so the key
  // doesn't fall through to a parent.
  EXPECT_TRUE(key(s, Qt::Key_Left));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(s.animation().isNull()) << "nothing moves";
  EXPECT_TRUE(key(s, Qt::Key_Right));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0), QVariant(QStringLiteral("now")));
  // The choice doesn't wrap: a second Right on the last option is taken but leaves the index at 1
  // and the signal count at 1.
  EXPECT_TRUE(key(s, Qt::Key_Right));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(s.index(), 1);
  EXPECT_FALSE(key(s, Qt::Key_Up)) << "other keys go on to the parent";
}

TEST_F(Segments, ClicksHitTheFullWidth) {
  Segmented s(schedule());
  s.resize(300, 40);
  QSignalSpy changed(&s, &Segmented::changed);
  // The cases run in order on one control, so each starts from the choice the one before it left,
  // and signals_after is a running total.
  struct Case {
    int x;
    Qt::MouseButton button;
    bool enabled;
    int want;
    int signals_after;
  } cases[] = {
      {298, Qt::LeftButton, true, 1, 1},  // the right margin belongs to the last segment
      {298, Qt::LeftButton, true, 1, 1},  // the chosen one again: nothing
      {40, Qt::RightButton, true, 1, 1},  // only the left button chooses
      {40, Qt::LeftButton, false, 1, 1},  // a disabled control ignores presses
      {0, Qt::LeftButton, true, 0, 2},    // the far left picks the first
      {150, Qt::LeftButton, true, 1, 3},
  };
  for (const Case& c : cases) {
    s.setEnabled(c.enabled);
    QTest::mousePress(&s, c.button, Qt::NoModifier, QPoint(c.x, 20));
    QTest::mouseRelease(&s, c.button, Qt::NoModifier, QPoint(c.x, 20));
    EXPECT_EQ(s.index(), c.want) << "x " << c.x;
    EXPECT_EQ(changed.count(), c.signals_after) << "x " << c.x;
  }
  // The second signal came from the press at x 0, which went back to the first option.
  EXPECT_EQ(changed.at(1).at(0), QVariant(QStringLiteral("end")));
}

TEST_F(Segments, SetCurrentDataPicksTheFirstMatchWithoutSignal) {
  // B and C share the value 2, so a lookup by value has two candidates and must settle on index 1.
  Segmented s({{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}, {QStringLiteral("C"), 2}});
  QSignalSpy changed(&s, &Segmented::changed);
  // A value that no option holds leaves both the index and the pill alone.
  s.setCurrentData(7);
  EXPECT_EQ(s.index(), 0);
  EXPECT_TRUE(s.animation().isNull());
  s.setCurrentData(2);
  EXPECT_EQ(s.index(), 1);
  EXPECT_FALSE(s.animation().isNull()) << "the pill still slides";
  settle(s);
  EXPECT_EQ(s.pill_pos(), 1.0);
  s.setCurrentData(QStringLiteral("2"));
  EXPECT_EQ(s.index(), 1) << "compared as QVariant ==";
  EXPECT_EQ(changed.count(), 0);
}

// With three options each segment is 98 px wide, so x 280 falls in the third and x 20 in the
// first. The first slide runs from 0.0 towards 2.0 and is turned back on its way.
TEST_F(Segments, SecondClickDuringASlideTurnsTheOnePill) {
  Segmented s({{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}, {QStringLiteral("C"), 3}});
  s.resize(300, 40);
  QSignalSpy changed(&s, &Segmented::changed);
  QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(280, 20));
  // A QPointer goes null if the animation deletes itself, so it can still be asked about after the
  // second click.
  const QPointer<QVariantAnimation> first = s.animation();
  ASSERT_FALSE(first.isNull());
  QTest::qWait(50);
  const double reached = s.pill_pos();
  ASSERT_GT(reached, 0.0);
  // The slide must still be under way here; a pill already resting at 2.0 would leave no turn to
  // test.
  ASSERT_LT(reached, 2.0);

  QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_TRUE(first.isNull() || first->state() == QAbstractAnimation::Stopped);
  int running = 0;
  // Counts every animation the control owns, so a second slide left running beside the new one
  // would show up as 2.
  for (auto* a : s.findChildren<QVariantAnimation*>()) running += a->state() == QAbstractAnimation::Running ? 1 : 0;
  EXPECT_EQ(running, 1);
  // Exact equality works because the event loop hasn't run since the click, so no animation tick
  // has moved the pill.
  EXPECT_EQ(s.pill_pos(), reached) << "the turn sets off from where the pill stands";
  QTest::qWait(30);
  EXPECT_LT(s.pill_pos(), reached);
  settle(s);
  EXPECT_EQ(s.pill_pos(), 0.0);
  EXPECT_EQ(changed.count(), 2);
}

}  // namespace
