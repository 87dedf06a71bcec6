// The toggle switch: geometry, the track blend, what changes the state (a click, Space) and what
// stays silent, and its ring.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "tests/support/tab_focus.h"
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

// A Tab stop: Space toggles it, and nothing else does (a held Space toggles once); the ring
// shows while Tab brought the keyboard, on the off track and the lit one alike.
TEST_F(Switch, TabReachesItSpaceTogglesItAndItWearsTheRing) {
  ToggleSwitch sw;
  EXPECT_TRUE(sw.focusPolicy() & Qt::TabFocus);
  sw.show();
  QApplication::setActiveWindow(&sw);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sw));
  QSignalSpy spy(&sw, &ToggleSwitch::toggled);
  const QImage bare = paint(sw);
  app_testing::focus_by_tab(&sw);
  EXPECT_NE(paint(sw), bare) << "the ring on the off track";
  QTest::keyClick(&sw, Qt::Key_Return);
  QTest::keyClick(&sw, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(spy.count(), 0);
  QTest::keyClick(&sw, Qt::Key_Space);
  EXPECT_TRUE(sw.isChecked());
  QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(&sw, &held);
  EXPECT_EQ(spy.count(), 1);
  if (QVariantAnimation* slide = sw.slide_animation()) slide->setCurrentTime(slide->duration());
  const QImage lit = paint(sw);
  sw.clearFocus();
  EXPECT_NE(paint(sw), lit) << "the ring on the lit track";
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
