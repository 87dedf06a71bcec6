// The charts' shared pieces: the label font, the eased base and the ring gauge.
#include <QApplication>
#include <limits>

#include "tests/widgets/widget_test_support.h"
#include "widgets/charts.h"

namespace {

using look_test::near_color;

using widget_test::drop_stopped_animations;

TEST(Charts, FontIsACopyAtASizeAndWeight) {
  QFont base(QStringLiteral("DejaVu Sans"));
  base.setPixelSize(9);
  const QFont f = charts::_font(base, 15);
  EXPECT_EQ(f.pixelSize(), 15);
  EXPECT_EQ(f.weight(), QFont::Medium);
  EXPECT_EQ(f.family(), base.family());
  EXPECT_EQ(charts::_font(base, 12, QFont::Bold).weight(), QFont::Bold);
  EXPECT_EQ(base.pixelSize(), 9);
}

TEST(Animated, EasesInFromZeroOrShowsAllAtOnce) {
  Animated chart;
  EXPECT_EQ(chart.progress(), 1.0);
  chart._play(true);
  EXPECT_EQ(chart.progress(), 0.0);
  QPointer<QVariantAnimation> easing = chart.animation();
  ASSERT_FALSE(easing.isNull());
  EXPECT_EQ(easing->duration(), 480);
  easing->setCurrentTime(240);
  const double midway = chart.progress();
  EXPECT_GT(midway, 0.5);
  EXPECT_LT(midway, 1.0);
  // Again: from 0 once more.
  chart._play(true);
  EXPECT_EQ(chart.progress(), 0.0);
  easing = chart.animation();
  easing->setCurrentTime(100);
  // Everything at once mid-ease, and no later tick lowers it.
  chart._play(false);
  EXPECT_EQ(chart.progress(), 1.0);
  drop_stopped_animations();
  EXPECT_TRUE(easing.isNull());
  QApplication::processEvents();
  EXPECT_EQ(chart.progress(), 1.0);
}

TEST(RingGauge, GeometryOfTheBoxTheLabelAndTheFill) {
  EXPECT_EQ(charts::gauge_box(QRectF(0, 0, 60, 60), 7.0), QRectF(4.5, 4.5, 51, 51));
  for (auto [width, px] : std::vector<std::pair<int, int>>{{60, 15}, {56, 14}, {50, 13}, {49, 12}, {20, 12}})
    EXPECT_EQ(charts::gauge_label_px(width), px) << width;
  EXPECT_EQ(charts::gauge_span(0.5), -2880);
  EXPECT_EQ(charts::gauge_span(1.0), -5760);
  EXPECT_EQ(charts::gauge_span(0.0031), -17);
  EXPECT_EQ(charts::gauge_span(0.003), std::nullopt);
  RingGauge gauge;
  EXPECT_EQ(gauge.size(), QSize(60, 60));
  EXPECT_EQ(gauge.stroke(), 7.0);
}

TEST(RingGauge, SetStateClampsAndEasesFromWhatIsShown) {
  RingGauge gauge;
  gauge.set_state(1.7, QStringLiteral("x"), QString(), false);
  EXPECT_EQ(gauge.shown(), 1.0);
  gauge.set_state(-0.3, QStringLiteral("x"), QString(), false);
  EXPECT_EQ(gauge.shown(), 0.0);
  gauge.set_state(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("x"), QString(), false);
  EXPECT_EQ(gauge.shown(), 1.0);

  gauge.set_state(0.2, QStringLiteral("20%"), QStringLiteral("#FF0000"));
  QPointer<QVariantAnimation> easing = gauge.animation();
  ASSERT_FALSE(easing.isNull());
  EXPECT_EQ(gauge.text(), QStringLiteral("20%"));  // text and colour at once
  EXPECT_EQ(gauge.color(), QStringLiteral("#FF0000"));
  easing->setCurrentTime(240);
  const double midway = gauge.shown();
  EXPECT_GT(midway, 0.2);
  EXPECT_LT(midway, 1.0);
  // Mid-ease: the next state starts from the fraction on screen, the earlier ease stopped.
  gauge.set_state(0.6, QStringLiteral("60%"), QString());
  QPointer<QVariantAnimation> next = gauge.animation();
  EXPECT_NE(next, easing);
  next->setCurrentTime(0);
  EXPECT_EQ(gauge.shown(), midway);
  next->setCurrentTime(480);
  EXPECT_DOUBLE_EQ(gauge.shown(), 0.6);
  ASSERT_FALSE(easing.isNull());
  easing->setCurrentTime(300);  // replaced, so cut off
  EXPECT_DOUBLE_EQ(gauge.shown(), 0.6);

  // A change under 0.002 applies at once, text and colour with it, stopping any ease.
  gauge.set_state(0.9, QStringLiteral("a"), QString());
  easing = gauge.animation();
  easing->setCurrentTime(100);
  const double reached = gauge.shown();
  gauge.set_state(reached + 0.0015, QStringLiteral("b"), QStringLiteral("#00FF00"));
  EXPECT_EQ(gauge.shown(), reached + 0.0015);
  // The stopped ease, driven before the event loop deletes it, moves nothing.
  ASSERT_FALSE(easing.isNull());
  easing->setCurrentTime(400);
  EXPECT_EQ(gauge.shown(), reached + 0.0015);
  EXPECT_EQ(gauge.text(), QStringLiteral("b"));
  EXPECT_EQ(gauge.color(), QStringLiteral("#00FF00"));
  drop_stopped_animations();
  EXPECT_TRUE(easing.isNull());
  EXPECT_TRUE(gauge.animation().isNull());
}

class RingGaugePaint : public look_test::LookTest {};

TEST_F(RingGaugePaint, FillOverATrackOfAlphaForty) {
  RingGauge gauge;
  for (const QString& color : {QStringLiteral("#FF0000"), QStringLiteral("#80FF0000")}) {
    SCOPED_TRACE(color.toStdString());
    gauge.set_state(0.5, QString(), color, false);
    const QImage image = widget_test::paint(gauge);
    QColor fill(color), track(color);
    track.setAlpha(40);
    fill.setAlpha(fill.alpha() + 40 * (255 - fill.alpha()) / 255);  // the fill lies over the track
    EXPECT_TRUE(near_color(QColor::fromRgba(image.pixel(55, 30)), fill, 3));  // three o'clock
    EXPECT_TRUE(near_color(QColor::fromRgba(image.pixel(5, 30)), track, 8));  // nine o'clock
  }
  // Nothing filled at 0.003; no colour: the theme's accent.
  gauge.set_state(0.003, QString(), QString(), false);
  const QImage empty = widget_test::paint(gauge);
  QColor accent_track(theme::current_tokens().accent);
  accent_track.setAlpha(40);
  EXPECT_TRUE(near_color(QColor::fromRgba(empty.pixel(55, 30)), accent_track, 8));
  EXPECT_TRUE(near_color(QColor::fromRgba(empty.pixel(30, 4)), accent_track, 8));
}

}  // namespace
