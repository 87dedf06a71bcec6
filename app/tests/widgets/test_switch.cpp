// The toggle switch: geometry, the track blend, what changes the state and what stays silent.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/switch.h"

using widget_test::paint;

namespace {

class Switch : public look_test::LookTest {};

// The knob's left edge: the first column of the knob's colour along its middle row.
int knob_left(ToggleSwitch& sw) {
  const QImage img = paint(sw);
  const QColor knob(theme::colors().TEXT);
  for (int x = 0; x < img.width(); ++x) {
    const QColor c = img.pixelColor(x, 12);
    // The knob's antialiased edge lies over the track, so a little of the track shows through.
    if (c.alpha() >= 200 && std::abs(c.red() - knob.red()) <= 12 && std::abs(c.green() - knob.green()) <= 12 &&
        std::abs(c.blue() - knob.blue()) <= 12)
      return x;
  }
  return -1;
}

TEST_F(Switch, GeometryAndTrack) {
  ToggleSwitch off, on(nullptr, true);
  EXPECT_EQ(off.size(), QSize(42, 24));
  EXPECT_EQ(on.knob_position(), 1.0);
  EXPECT_EQ(knob_left(off), 3);
  EXPECT_EQ(knob_left(on), 21);
  EXPECT_EQ(_switch_track_color(QColor(10, 20, 30), 0.5).alpha(), 147);
  EXPECT_EQ(_switch_track_color(QColor(10, 20, 30), 0.0), QColor(255, 255, 255, 40));
  EXPECT_EQ(_switch_track_color(QColor(10, 20, 30), 1.0), QColor(10, 20, 30));
}

TEST_F(Switch, ChangesAndSilences) {
  ToggleSwitch sw;
  QSignalSpy spy(&sw, &ToggleSwitch::toggled);
  sw.setChecked(false);
  EXPECT_EQ(spy.count(), 0);
  sw.setChecked(true);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_TRUE(spy.at(0).at(0).toBool());
  EXPECT_EQ(sw.knob_position(), 1.0) << "hidden: the knob jumps";

  sw.blockSignals(true);
  sw.setChecked(false);
  sw.blockSignals(false);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_FALSE(sw.isChecked());

  sw.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sw));
  QTest::mouseClick(&sw, Qt::RightButton);
  QTest::mouseClick(&sw, Qt::MiddleButton);
  EXPECT_FALSE(sw.isChecked());
  EXPECT_EQ(spy.count(), 1);
  QTest::mouseClick(&sw, Qt::LeftButton);
  EXPECT_TRUE(sw.isChecked());
  EXPECT_EQ(spy.count(), 2);
}

TEST_F(Switch, SlidesWhileShownAndReversesFromWhereItIs) {
  ToggleSwitch sw;
  sw.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sw));
  sw.setChecked(true);
  ASSERT_TRUE(sw.slide_animation());
  QTest::qWait(60);
  const double reached = sw.knob_position();
  ASSERT_GT(reached, 0.0);
  ASSERT_LT(reached, 1.0);
  sw.setChecked(false);
  EXPECT_EQ(sw.knob_position(), reached);
  QTRY_COMPARE_WITH_TIMEOUT(sw.knob_position(), 0.0, 2000);
}

}  // namespace
