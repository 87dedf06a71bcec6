// The activity rings: their geometry at every side in use, how new values ease in from what is
// painted, and where each ring's colour lands.
#include <QApplication>
#include <QEvent>
#include <cmath>
#include <limits>

#include "tests/widgets/widget_test_support.h"
#include "widgets/rings.h"

namespace {

using look_test::near_color;

using widget_test::drop_stopped_animations;

TEST(RingGeometry, AtEverySideInUse) {
  struct Case {
    int side;
    double stroke, gap;
    std::array<double, 3> radii;
    int dot;
  };
  for (const Case& c : std::vector<Case>{{156, 10, 5, {71, 56, 41}, 14},
                                         {132, 10, 5, {59, 44, 29}, 14},
                                         {104, 10, 5, {45, 30, 15}, 14},
                                         {76, 7.31, 3.65, {32.88, 21.92, 10.96}, 10},
                                         {64, 6.15, 3.08, {27.69, 18.46, 9.23}, 8},
                                         {40, 3.85, 1.92, {17.31, 11.54, 5.77}, 5}}) {
    SCOPED_TRACE(c.side);
    const rings::Geometry g = rings::geometry(c.side, c.side, c.side);
    EXPECT_NEAR(g.stroke, c.stroke, 0.005);
    EXPECT_NEAR(g.gap, c.gap, 0.005);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(g.radii[static_cast<std::size_t>(i)], c.radii[static_cast<std::size_t>(i)], 0.005);
    EXPECT_EQ(rings::dot_box(g, 0, 0.5).width(), c.dot);
    EXPECT_EQ(rings::dot_box(g, 0, 0.5).height(), c.dot);
  }
  // An odd side centres on the half pixel.
  EXPECT_EQ(rings::geometry(75, 75, 75).cx, 37.5);
}

TEST(RingGeometry, SpansAndEndPoints) {
  struct Case {
    double value;
    std::optional<int> span;
  };
  for (const Case& c : std::vector<Case>{{0.5, -2880}, {0.25, -1440}, {1.0, -5760}, {0.0011, -6}, {0.001, std::nullopt},
                                         {0.0, std::nullopt}})
    EXPECT_EQ(rings::span(c.value), c.span) << c.value;
  const rings::Geometry g = rings::geometry(104, 104, 104);
  const QPointF six = rings::end_point(g, 0, 0.5), three = rings::end_point(g, 1, 0.25), noon = rings::end_point(g, 2, 1.0);
  EXPECT_NEAR(six.x(), 52, 1e-9);
  EXPECT_NEAR(six.y(), 97, 1e-9);
  EXPECT_NEAR(three.x(), 82, 1e-9);
  EXPECT_NEAR(three.y(), 52, 1e-9);
  EXPECT_NEAR(noon.x(), 52, 1e-9);
  EXPECT_NEAR(noon.y(), 37, 1e-9);
  // The outer dot's box reaches the edge and no further.
  EXPECT_EQ(rings::dot_box(g, 0, 0.25).right(), 103);
}

TEST(ActivityRings, ClampsAndSkipsWhatIsAlreadyPainted) {
  ActivityRings rings(nullptr, 104);
  rings.set_values(std::numeric_limits<double>::quiet_NaN(), -0.3, 1.7, false);
  EXPECT_EQ(rings.shown(), (std::array<double, 3>{1.0, 0.0, 1.0}));

  widget_test::EventCounter counter(QEvent::Paint);
  rings.installEventFilter(&counter);
  rings.show();
  QApplication::processEvents();
  counter.count = 0;
  rings.set_values(0.9995, 0.0009, 1.0);
  QApplication::processEvents();
  EXPECT_EQ(counter.count, 0);
  EXPECT_TRUE(rings.animation().isNull());
  EXPECT_EQ(rings.shown()[1], 0.0009);  // the painted values take the targets
}

TEST(ActivityRings, NewTargetsEaseFromWhatIsPainted) {
  ActivityRings rings(nullptr, 104);
  rings.set_values(1.0, 0.5, 0.2);
  QPointer<QVariantAnimation> first = rings.animation();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->duration(), 480);
  first->setCurrentTime(240);
  const std::array<double, 3> midway = rings.shown();
  EXPECT_GT(midway[0], 0.5);
  EXPECT_LT(midway[0], 1.0);
  EXPECT_NEAR(midway[1], midway[0] * 0.5, 1e-9);

  // New targets: a new ease from the values reached, the first one stopped.
  rings.set_values(0.0, 0.0, 0.0);
  QPointer<QVariantAnimation> second = rings.animation();
  ASSERT_FALSE(second.isNull());
  EXPECT_NE(second, first);
  EXPECT_NE(first.isNull() ? QAbstractAnimation::Stopped : first->state(), QAbstractAnimation::Running);
  second->setCurrentTime(0);
  EXPECT_EQ(rings.shown(), midway);
  second->setCurrentTime(240);
  EXPECT_LT(rings.shown()[0], midway[0]);

  // The same targets again mid-ease: a fresh 480 ms ease from where it stands.
  const std::array<double, 3> reached = rings.shown();
  rings.set_values(0.0, 0.0, 0.0);
  QPointer<QVariantAnimation> third = rings.animation();
  ASSERT_FALSE(third.isNull());
  EXPECT_NE(third, second);
  EXPECT_EQ(third->duration(), 480);
  third->setCurrentTime(0);
  EXPECT_EQ(rings.shown(), reached);
  third->setCurrentTime(480);
  EXPECT_EQ(rings.shown(), (std::array<double, 3>{0.0, 0.0, 0.0}));
}

TEST(ActivityRings, ADirectSetMidEaseJumpsAndStays) {
  ActivityRings rings(nullptr, 104);
  rings.set_values(1.0, 1.0, 1.0);
  QPointer<QVariantAnimation> easing = rings.animation();
  easing->setCurrentTime(200);
  rings.set_values(0.3, 0.4, 0.5, false);
  EXPECT_EQ(rings.shown(), (std::array<double, 3>{0.3, 0.4, 0.5}));
  // Stopped, it lives until the event loop deletes it; driven meanwhile it moves nothing.
  ASSERT_FALSE(easing.isNull());
  easing->setCurrentTime(400);
  EXPECT_EQ(rings.shown(), (std::array<double, 3>{0.3, 0.4, 0.5}));
  // An ease replaced by a new one is cut off the same way.
  rings.set_values(0.9, 0.9, 0.9);
  QPointer<QVariantAnimation> replaced = rings.animation();
  rings.set_values(0.1, 0.1, 0.1);
  rings.animation()->setCurrentTime(0);
  const std::array<double, 3> started = rings.shown();
  ASSERT_FALSE(replaced.isNull());
  replaced->setCurrentTime(300);
  EXPECT_EQ(rings.shown(), started);
  rings.set_values(0.3, 0.4, 0.5, false);
  drop_stopped_animations();
  EXPECT_TRUE(easing.isNull());
  QApplication::processEvents();
  EXPECT_EQ(rings.shown(), (std::array<double, 3>{0.3, 0.4, 0.5}));
  // A new size keeps the values.
  rings.set_size(76);
  EXPECT_EQ(rings.size(), QSize(76, 76));
  EXPECT_EQ(rings.shown(), (std::array<double, 3>{0.3, 0.4, 0.5}));
}

class ActivityRingsPaint : public look_test::LookTest {};

TEST_F(ActivityRingsPaint, EachRingInItsColourOverItsTrack) {
  ActivityRings rings(nullptr, 104);
  rings.set_values(0.5, 0.25, 1.0, false);
  const QImage image = widget_test::paint(rings);
  const theme::ColorVars& c = theme::colors();
  auto track = [](const QString& color) {
    QColor t(color);
    t.setAlpha(36);
    return t;
  };
  auto at = [&](int x, int y) { return QColor::fromRgba(image.pixel(x, y)); };
  EXPECT_TRUE(near_color(at(97, 52), QColor(c.TODAY), 3));   // three o'clock, filled
  EXPECT_TRUE(near_color(at(7, 52), track(c.TODAY), 8));     // nine o'clock, the track
  EXPECT_TRUE(near_color(at(73, 31), QColor(c.WEEK), 3));    // half past one, filled
  EXPECT_TRUE(near_color(at(52, 82), track(c.WEEK), 8));     // six o'clock, the track
  EXPECT_TRUE(near_color(at(37, 52), QColor(c.ALL_TIME), 3));  // full all round
  EXPECT_TRUE(near_color(at(67, 52), QColor(c.ALL_TIME), 3));
  EXPECT_EQ(qAlpha(image.pixel(52, 52)), 0);  // nothing at the centre
  EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);    // nor in the corners

  // A new widget: three bare tracks.
  ActivityRings bare(nullptr, 104);
  const QImage tracks = widget_test::paint(bare);
  EXPECT_TRUE(near_color(QColor::fromRgba(tracks.pixel(97, 52)), track(c.TODAY), 8));
  EXPECT_TRUE(near_color(QColor::fromRgba(tracks.pixel(67, 52)), track(c.ALL_TIME), 8));

  // Another theme shows at the next paint, with no call to the widget.
  theme::apply_theme(qApp, theme::THEMES().back().id);
  const QImage recoloured = widget_test::paint(rings);
  EXPECT_TRUE(near_color(QColor::fromRgba(recoloured.pixel(97, 52)), QColor(theme::colors().TODAY), 3));
}

}  // namespace
