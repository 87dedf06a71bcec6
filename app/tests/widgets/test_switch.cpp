// The toggle switch: geometry, the track blend, what changes the state (a click, Space) and what
// stays silent, and the keyboard's ring round its track.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/key_focus.h"
#include "widgets/switch.h"

using widget_test::paint;

namespace {

class Switch : public look_test::LookTest {};

// The knob's left edge: the first column of the knob's colour along its middle row.
int knob_left(ToggleSwitch& sw) {
  const QImage img = paint(sw);
  const QColor knob = _switch_knob_color(theme::current_tokens(), sw.knob_position());
  for (int x = 0; x < img.width(); ++x) {
    const QColor c = img.pixelColor(x, img.height() / 2);
    // The knob's antialiased edge lies over the track, so a little of the track shows through.
    if (c.alpha() >= 200 && std::abs(c.red() - knob.red()) <= 12 && std::abs(c.green() - knob.green()) <= 12 &&
        std::abs(c.blue() - knob.blue()) <= 12)
      return x;
  }
  return -1;
}

TEST_F(Switch, GeometryAndTrack) {
  ToggleSwitch off, on(nullptr, true);
  EXPECT_EQ(off.size(), QSize(48, 30)) << "the 42 x 24 track and room for the ring round it";
  EXPECT_EQ(on.knob_position(), 1.0);
  EXPECT_EQ(knob_left(off), 6);
  EXPECT_EQ(knob_left(on), 24);
  // At rest the room round the track stays clear.
  const QImage rest = paint(on);
  for (const QPoint at : {QPoint(1, 15), QPoint(46, 15), QPoint(24, 1), QPoint(24, 28)})
    EXPECT_EQ(rest.pixelColor(at).alpha(), 0) << at.x() << "," << at.y();
  EXPECT_EQ(_switch_track_color(QColor(10, 20, 30), 0.5).alpha(), 147);
  EXPECT_EQ(_switch_track_color(QColor(10, 20, 30), 0.0), QColor(255, 255, 255, 40));
  EXPECT_EQ(_switch_track_color(QColor(10, 20, 30), 1.0), QColor(10, 20, 30));
  // The knob: the text off, the accent's ink on, and between them while it slides.
  const theme::ThemeTokens& t = theme::current_tokens();
  EXPECT_EQ(_switch_knob_color(t, 0.0), QColor(t.text));
  EXPECT_EQ(_switch_knob_color(t, 1.0), QColor(theme::accent_ink(t)));
  EXPECT_NE(_switch_knob_color(t, 0.5), QColor(t.text));
  EXPECT_NE(_switch_knob_color(t, 0.5), QColor(theme::accent_ink(t)));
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

// A Tab stop: Space toggles it, and nothing else does (a held Space toggles once).
TEST_F(Switch, TabReachesItAndSpaceTogglesIt) {
  ToggleSwitch sw;
  EXPECT_TRUE(sw.focusPolicy() & Qt::TabFocus);
  sw.show();
  QApplication::setActiveWindow(&sw);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sw));
  QSignalSpy spy(&sw, &ToggleSwitch::toggled);
  app_testing::focus_by_tab(&sw);
  QTest::keyClick(&sw, Qt::Key_Return);
  QTest::keyClick(&sw, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(spy.count(), 0);
  QTest::keyClick(&sw, Qt::Key_Space);
  EXPECT_TRUE(sw.isChecked());
  QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(&sw, &held);
  EXPECT_EQ(spy.count(), 1);
}

// The keyboard's ring is the one every small control wears: the accent's line in the room round
// the track, on the off track and the lit one alike, the track and knob left as they are; a
// click's focus shows none.
TEST_F(Switch, TheKeyboardsRingGoesRoundTheTrackAndAClickShowsNone) {
  const QColor accent(theme::current_tokens().accent);
  const auto near_accent = [&](const QColor& c) {
    return c.alpha() >= 200 && std::abs(c.red() - accent.red()) <= 30 && std::abs(c.green() - accent.green()) <= 30 &&
           std::abs(c.blue() - accent.blue()) <= 30;
  };
  // The ring's line on each side, midway along it.
  const std::vector<QPoint> line = {{1, 15}, {46, 15}, {24, 1}, {24, 28}};
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "lit" : "off");
    ToggleSwitch sw(nullptr, on);
    sw.show();
    QApplication::setActiveWindow(&sw);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sw));
    const QImage bare = paint(sw);
    app_testing::focus_by_tab(&sw);
    ASSERT_TRUE(key_focus::ring_shown(&sw));
    const QImage ringed = paint(sw);
    for (const QPoint& at : line) EXPECT_TRUE(near_accent(ringed.pixelColor(at))) << at.x() << "," << at.y();
    // The knob, wholly inside the track, is painted over the ring's wash.
    const QPoint knob(on ? 33 : 15, 15);
    EXPECT_EQ(ringed.pixelColor(knob), bare.pixelColor(knob));

    sw.clearFocus();
    QTest::mouseClick(&sw, Qt::LeftButton);
    ASSERT_TRUE(sw.hasFocus());
    EXPECT_FALSE(key_focus::ring_shown(&sw));
    for (const QPoint& at : line) EXPECT_EQ(paint(sw).pixelColor(at).alpha(), 0) << at.x() << "," << at.y();
  }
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
