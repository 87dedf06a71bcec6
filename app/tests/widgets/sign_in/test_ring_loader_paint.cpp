// The ring loader's painting: one comet ring's gradient and layers, the frame's plan while loading,
// folding, ticking, bursting and settled, and the pixels it leaves in the widget and in a caller's
// painter, whose state it hands back unchanged.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "tests/look/look_test_support.h"
#include "tests/support/app_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/sign_in/ring_loader.h"

namespace {

using login_parts::FramePlan;
using login_parts::RingLoader;
using login_parts::RingState;
using login_parts::RingStrokes;
using look_test::near_color;

// Matches the first ring's colour and the frame's tint while loading, so expectations about ring
// 0, the glow and the head can share it.
const QColor BLUE(QStringLiteral("#8FB8FF"));
const QColor GREEN(QStringLiteral("#5EE0A0"));
// The loader's default size, at which the plan's scale k is 1. Radii, widths and dot sizes below
// can therefore be written unscaled: 38 for the outer ring, and 36.96 (0.33 × 112) for the success
// circle.
const QRectF SQUARE(0, 0, 112, 112);

// A gradient stop cut down to what the fade is judged by. Red, green and blue are left out, so
// tests that care about hue check it separately.
struct Stop {
  double position;
  int alpha;
};

// Qt hands stops back sorted by position, with a single entry per position, because setting a
// colour at a taken position replaces the earlier one. A gradient without stops would come back as
// Qt's default opaque pair, not as an empty list.
std::vector<Stop> stops(const QGradient& g) {
  std::vector<Stop> out;
  for (const QGradientStop& s : g.stops()) out.push_back({s.first, s.second.alpha()});
  return out;
}

// Alphas must match exactly, since truncation to int is part of what is tested; positions get a
// tolerance for the division by 360. The size assertion guards the indexing below and, on failure,
// leaves just this helper: the calling test carries on.
void expect_stops(const QGradient& g, const std::vector<Stop>& want, const char* what) {
  const std::vector<Stop> got = stops(g);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t n = 0; n < want.size(); ++n) {
    EXPECT_NEAR(got[n].position, want[n].position, 1e-12) << what << " stop " << n;
    EXPECT_EQ(got[n].alpha, want[n].alpha) << what << " stop " << n;
  }
}

// Paints into a transparent premultiplied image, so a pixel's alpha is what the loader itself put
// there. The result is converted to ARGB32 because QImage equality also compares formats, and some
// tests compare whole pictures.
QImage frame(const RingLoader& loader, QSize size, std::optional<double> fill = std::nullopt, double opacity = 1.0) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setOpacity(opacity);
  const double side = std::min(size.width(), size.height());
  // A size that isn't square gets the square of its shorter side at the top left, not a centred
  // one: 200 × 112 would paint into 0, 0, 112, 112.
  const QRectF rect = size.width() == size.height() ? QRectF(QPointF(0, 0), QSizeF(size)) : QRectF(0, 0, side, side);
  loader.paint_frame(p, rect, fill);
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Rounds to the nearest pixel, so (56, 19.04) reads pixel (56, 19). Points taken on a stroke need
// a stroke wide enough to cover that shift.
QColor at(const QImage& image, QPointF point) { return image.pixelColor(point.toPoint()); }

// Degrees run anticlockwise from three o'clock as in Qt's arcs, while y grows downward, hence the
// minus. With centre (56, 56) and radius 38, 90° gives (56, 18), the top.
QPointF on_circle(QPointF centre, double radius, double degrees) {
  const double h = degrees * std::numbers::pi / 180.0;
  return {centre.x() + radius * std::cos(h), centre.y() - radius * std::sin(h)};
}

// Records the rings whose state the frame asked for, in order.
class Recording : public RingLoader {
 public:
  // Mutable because the recording happens inside a const override.
  mutable std::vector<int> asked;
  // Notes the ring and passes the call on, so the plan comes out the same as a plain loader's.
  RingState _state(int i, std::optional<double> fill) const override {
    asked.push_back(i);
    return RingLoader::_state(i, fill);
  }
};

// Every head at three o'clock, standing still.
class EastHeads : public RingLoader {
 public:
  // Angle 0 is three o'clock. Ignoring the clock also means a sweep from here picks up no speed
  // from the head.
  double _head(int, double) const override { return 0.0; }
};

// The order matters: the success starts at the clock in force when play_success runs, so the
// elapsed time is now less at. With 0.5 and 1.34375 it is 0.84375. The caller's own loader is
// returned, so that plan_frame can be chained.
RingLoader& succeeded(RingLoader& loader, double at, double now) {
  loader.set_time(at);
  loader.play_success();
  loader.set_time(now);
  return loader;
}

// ---- One comet ring -----------------------------------------------------------------------

TEST(RingLoaderComet, TheGradientFallsFromTheHeadAlongTheTailToItsSolidity) {
  // Stops are fractions of a full turn, counted anticlockwise from 8° ahead of the head. For a
  // 100° tail the head sits at 8, the middle stop at 8 + 0.4 × 100 = 48 and the end at 8 + 100 =
  // 108, each over 360.
  const QPointF c(56, 56);
  // A comet: 255 ahead of and at the head, 140 at 40 % of the tail, nothing past it.
  expect_stops(RingLoader::_comet(c, 90.0, 100.0, 0.0, BLUE, 1.0),
               {{0.0, 255}, {8.0 / 360, 255}, {48.0 / 360, 140}, {108.0 / 360, 0}, {1.0, 0}}, "comet");
  // An even ring at full alpha and at the halo's 0.16 (40.8, truncated).
  for (const auto& [alpha, want] : {std::pair{1.0, 255}, {0.16, 40}})
    for (const Stop& s : stops(RingLoader::_comet(c, 12.0, 100.0, 1.0, BLUE, alpha))) EXPECT_EQ(s.alpha, want);
  // No tail: stops 2, 3 and 4 meet at the head and the last set (the solidity) holds there.
  expect_stops(RingLoader::_comet(c, 90.0, 0.0, 0.5, BLUE, 1.0), {{0.0, 255}, {8.0 / 360, 127}, {1.0, 127}}, "length 0");
  // Tails reaching round: stop 4 lands on (or is clamped to) the end.
  expect_stops(RingLoader::_comet(c, 90.0, 352.0, 0.0, BLUE, 1.0),
               {{0.0, 255}, {8.0 / 360, 255}, {148.8 / 360, 140}, {1.0, 0}}, "length 352");
  // Just the end is clamped, from 408/360 to 1. The middle stop still follows the unclamped
  // length: 8 + 0.4 × 400 = 168.
  expect_stops(RingLoader::_comet(c, 90.0, 400.0, 0.0, BLUE, 1.0),
               {{0.0, 255}, {8.0 / 360, 255}, {168.0 / 360, 140}, {1.0, 0}}, "length 400");
  // The colour's own alpha is ignored; the angle is the head less the lead, never reduced.
  QColor faint = BLUE;
  faint.setAlpha(10);
  EXPECT_EQ(RingLoader::_comet(c, 90.0, 100.0, 0.0, faint, 1.0).stops().front().second, controls::rgba(BLUE, 255));
  EXPECT_DOUBLE_EQ(RingLoader::_comet(c, -10.3, 100.0, 0.0, BLUE, 1.0).angle(), -18.3);
  EXPECT_DOUBLE_EQ(RingLoader::_comet(c, 725.0, 100.0, 0.0, BLUE, 1.0).angle(), 717.0);
  EXPECT_EQ(RingLoader::_comet(c, 90.0, 100.0, 0.0, BLUE, 1.0).center(), c);
}

TEST(RingLoaderComet, TheLayersTakeTheirAnglesPensAndSpotFromTheRing) {
  const QPointF c(56, 56);
  // Arc angles are in Qt's sixteenths of a degree, so a 100° tail spans 1600. The bounding square
  // is the centre less the radius, 56 − 38 = 18, with side 76.
  const RingStrokes s = RingLoader::_ring_strokes(c, 38.0, -10.3, 100.0, 0.0, BLUE, 5.6, 1.0);
  EXPECT_EQ(s.square, QRectF(18, 18, 76, 76));
  EXPECT_EQ(s.start, -164);  // −164.8 truncated toward zero
  EXPECT_EQ(s.span, 1600);
  // The faint track under the comet fades as the ring evens out: 30 here at solidity 0, and 0 for
  // the even ring further down.
  EXPECT_EQ(s.track.color().alpha(), 30);
  EXPECT_DOUBLE_EQ(s.track.widthF(), 5.6);
  EXPECT_EQ(s.track.brush().style(), Qt::SolidPattern);
  EXPECT_DOUBLE_EQ(s.halo.widthF(), 2.6 * 5.6);
  EXPECT_EQ(s.halo.capStyle(), Qt::RoundCap);
  EXPECT_EQ(s.comet.capStyle(), Qt::RoundCap);
  EXPECT_DOUBLE_EQ(s.comet.widthF(), 5.6);
  ASSERT_NE(s.comet.brush().gradient(), nullptr);
  EXPECT_EQ(s.comet.brush().gradient()->type(), QGradient::ConicalGradient);
  // The halo is the comet's gradient at 0.16 of its alpha, truncated: 255 gives 40.8 and so 40,
  // 140 gives 22.4 and so 22.
  expect_stops(*s.halo.brush().gradient(), {{0.0, 40}, {8.0 / 360, 40}, {48.0 / 360, 22}, {108.0 / 360, 0}, {1.0, 0}},
               "halo");
  // The spot is optional, so it has to be asserted before it is dereferenced.
  ASSERT_TRUE(s.spot);
  const QPointF head = on_circle(c, 38.0, -10.3);
  EXPECT_NEAR(s.spot->centre.x(), head.x(), 1e-9);
  EXPECT_NEAR(s.spot->centre.y(), head.y(), 1e-9);
  EXPECT_DOUBLE_EQ(s.spot->radius, 1.6 * 5.6);
  expect_stops(s.spot->gradient, {{0.0, 150}, {1.0, 0}}, "spot");
  // QColor::rgb() reports full alpha whatever the colour holds, so this compares the lightened hue
  // alone; the 150 was checked with the stops.
  EXPECT_EQ(s.spot->gradient.stops().front().second.rgb(), controls::rgba(BLUE.lighter(125), 255).rgb());

  // The start angle is not reduced to one turn (725 × 16 = 11600), but the span stops at a full
  // circle, 360 × 16 = 5760, although the tail is 400° long.
  const RingStrokes far = RingLoader::_ring_strokes(c, 38.0, 725.0, 400.0, 0.0, BLUE, 5.6, 1.0);
  EXPECT_EQ(far.start, 11600);
  EXPECT_EQ(far.span, 5760);
  EXPECT_EQ(RingLoader::_ring_strokes(c, 38.0, 0.0, 0.0, 0.0, BLUE, 5.6, 1.0).span, 0);
  // 1/32 of a degree is half a sixteenth, which truncates to nothing.
  EXPECT_EQ(RingLoader::_ring_strokes(c, 38.0, 0.0, 1.0 / 32, 0.0, BLUE, 5.6, 1.0).span, 0);

  // The spot is drawn until the ring is quite even; at alpha 0 every layer is still there.
  EXPECT_TRUE(RingLoader::_ring_strokes(c, 38.0, 0.0, 100.0, 0.999, BLUE, 5.6, 1.0).spot);
  const RingStrokes even = RingLoader::_ring_strokes(c, 38.0, 0.0, 100.0, 1.0, BLUE, 5.6, 1.0);
  EXPECT_FALSE(even.spot);
  EXPECT_EQ(even.track.color().alpha(), 0);
  // Its even gradients are painted as their one colour.
  EXPECT_EQ(even.comet.brush().style(), Qt::SolidPattern);
  EXPECT_EQ(even.comet.brush().color(), controls::rgba(BLUE, 255));
  EXPECT_EQ(even.halo.brush().color(), controls::rgba(BLUE, 40));
  const RingStrokes none = RingLoader::_ring_strokes(c, 38.0, 0.0, 100.0, 0.0, BLUE, 5.6, 0.0);
  EXPECT_TRUE(none.spot);
  EXPECT_EQ(none.track.color().alpha(), 0);
  EXPECT_EQ(none.span, 1600);
}

TEST(RingLoaderComet, ArcAnglesHoldAtTheIntRangeInsteadOfOverflowing) {
  const QPointF c(56, 56);
  // A loader left loading passes the range at ×16 in about 6.7 days.
  RingLoader loader;
  const double week = 7 * 86400.0;
  // Heads turn clockwise, toward ever lower angles, so a long-running loader meets the lower end
  // of the int range.
  EXPECT_EQ(RingLoader::_ring_strokes(c, 38, loader._head(0, week), 100, 0, BLUE, 5.6, 1).start, INT_MIN);
  EXPECT_EQ(RingLoader::_ring_strokes(c, 38, 1e12, 100, 0, BLUE, 5.6, 1).start, INT_MAX);
  // Converting NaN to int is undefined in C++, so a fixed result is pinned for it.
  EXPECT_EQ(RingLoader::_ring_strokes(c, 38, std::numeric_limits<double>::quiet_NaN(), 100, 0, BLUE, 5.6, 1).start, 0);
  // Sixteen above INT_MIN, so this angle still fits and must come through unclamped.
  EXPECT_EQ(RingLoader::_ring_strokes(c, 38, -134217727.0, 100, 0, BLUE, 5.6, 1).start, -2147483632);
  // And it still paints.
  loader.set_time(week);
  const QImage image = frame(loader, {112, 112});
  EXPECT_GT(at(image, {56, 18}).alpha() + at(image, {94, 56}).alpha() + at(image, {18, 56}).alpha(), 0);
}

// ---- The frame's plan ---------------------------------------------------------------------

TEST(RingLoaderFrame, WhileLoadingOnlyTheBreathingGlowAndThreeCometsShow) {
  RingLoader loader;
  loader.set_time(1.25);
  const FramePlan p = loader.plan_frame(SQUARE);
  EXPECT_EQ(p.centre, QPointF(56, 56));
  EXPECT_DOUBLE_EQ(p.k, 1.0);
  // At clock 1.25 this is about 0.992, near the top of its range of 0 to 1, which puts the glow's
  // inner alpha just below 40.
  const double breath = 0.5 + 0.5 * std::sin(1.4 * 1.25);
  EXPECT_DOUBLE_EQ(p.breath, breath);
  EXPECT_EQ(p.tint, BLUE);
  EXPECT_DOUBLE_EQ(p.glow_radius, 1.7 * 38.0);
  EXPECT_EQ(p.glow[0], controls::rgba(BLUE, 26 + 14 * breath));
  EXPECT_EQ(p.glow[1], controls::rgba(BLUE, 8 + 6 * breath));
  EXPECT_EQ(p.glow[2].alpha(), 0);
  EXPECT_FALSE(p.disc);
  EXPECT_FALSE(p.check);
  EXPECT_FALSE(p.burst_plan);
  const double radii[] = {38.0, 29.6, 21.2};
  for (int i = 0; i < 3; ++i) {
    const auto& ring = p.rings[static_cast<std::size_t>(i)];
    EXPECT_TRUE(ring.painted);
    EXPECT_NEAR(ring.radius, radii[i], 1e-12);
    EXPECT_DOUBLE_EQ(ring.width, 5.6);
    EXPECT_EQ(ring.alpha, 1.0);
    EXPECT_EQ(ring.colour, loader.colours[static_cast<std::size_t>(i)]);
    EXPECT_EQ(ring.state, loader._state(i, std::nullopt));
  }
}

TEST(RingLoaderFrame, ReducedMotionStillsTheGlowAndSwellsTheRingsOnlyWhileLoading) {
  app_testing::ScopedEnv env("ORVANE_REDUCE_MOTION", std::string("on"));
  RingLoader loader;
  loader.set_time(2.5);
  const FramePlan p = loader.plan_frame(SQUARE);
  // The breath is held at its middle whatever the clock says: 26 + 14 × 0.5 = 33 and 8 + 6 × 0.5 =
  // 11.
  EXPECT_EQ(p.breath, 0.5);
  EXPECT_EQ(p.glow[0].alpha(), 33);
  EXPECT_EQ(p.glow[1].alpha(), 11);
  for (int i = 0; i < 3; ++i)
    EXPECT_DOUBLE_EQ(p.rings[static_cast<std::size_t>(i)].alpha,
                     0.65 + 0.35 * (0.5 + 0.5 * std::sin(2.2 * 2.5 - 0.9 * i)));
  // Passing a fill ends the swell at once, even at 0.0 when no ring has begun to sweep. Without a
  // fill the alphas move between 0.65 and 1, with neighbouring rings 0.9 radians apart.
  for (const auto& ring : loader.plan_frame(SQUARE, 0.0).rings) EXPECT_EQ(ring.alpha, 1.0);
  loader.play_success();
  for (const auto& ring : loader.plan_frame(SQUARE).rings) EXPECT_EQ(ring.alpha, 1.0);
}

TEST(RingLoaderFrame, TheFoldBeginsExactlyAtItsStartAndDropsTheInnerRingsNearItsEnd) {
  RingLoader at_start;
  // Starting at clock 0 makes the elapsed time exactly FOLD_AT, with no subtraction to round it
  // off the boundary.
  const FramePlan start = succeeded(at_start, 0.0, RingLoader::FOLD_AT).plan_frame(SQUARE);
  EXPECT_EQ(start.fold, 0.0);
  EXPECT_FALSE(start.disc);
  EXPECT_TRUE(start.rings[2].painted);

  Recording loader;
  // 0.84375 s into the success: late enough for the inner rings to be dropped, though the fold has
  // not quite reached 1.
  const FramePlan p = succeeded(loader, 0.5, 1.34375).plan_frame(SQUARE);
  EXPECT_GT(p.fold, 0.99);
  EXPECT_LT(p.fold, 1.0);
  EXPECT_TRUE(p.rings[0].painted);
  EXPECT_FALSE(p.rings[1].painted);
  EXPECT_FALSE(p.rings[2].painted);
  // States are asked for from the innermost ring outward, once each, including the two rings that
  // will not be painted. A subclass that overrides _state can count on this.
  EXPECT_EQ(loader.asked, (std::vector<int>{2, 1, 0}));
  ASSERT_TRUE(p.disc);
  // With the fold between 0.99 and 1 this truncates to 33, one short of the settled disc's 34.
  EXPECT_EQ(p.disc->alpha(), static_cast<int>(34 * p.fold));
  // Every ring moves onto the success circle, thinning.
  const double radii[] = {38.0, 29.6, 21.2};
  // A straight blend by the fold: ring 0 shrinks by up to 1.04 while ring 2 grows by up to 15.76,
  // and the widths go from 5.6 to 3.4.
  for (int i = 0; i < 3; ++i) {
    const auto& ring = p.rings[static_cast<std::size_t>(i)];
    EXPECT_NEAR(ring.radius, radii[i] + (36.96 - radii[i]) * p.fold, 1e-9) << i;
    EXPECT_NEAR(ring.width, 5.6 + (3.4 - 5.6) * p.fold, 1e-9) << i;
  }
  // Even this late ring 1 keeps its own colour; ring 0 is the one that ends up green.
  EXPECT_EQ(p.rings[1].colour, loader.colours[1]);

  // Painted, the fading rings are left out while their states are still asked.
  loader.asked.clear();
  frame(loader, {112, 112});
  EXPECT_EQ(loader.asked, (std::vector<int>{2, 1, 0}));
}

TEST(RingLoaderFrame, TheCheckMarkDrawsItsShortStrokeThenItsLongOne) {
  const QPointF c(56, 56);
  // The mark's corners are fractions of the success circle's bounding square, here 73.92 wide from
  // 19.04. That places the start near (40.48, 57.48), the elbow near (52.30, 68.57) and the tip
  // near (72.26, 45.65).
  const double r = 36.96, side = 2 * r, left = 56 - r;
  const QPointF a(left + 0.29 * side, left + 0.52 * side), b(left + 0.45 * side, left + 0.67 * side),
      tip(left + 0.72 * side, left + 0.36 * side);
  // The short stroke takes the first 0.4 of the progress, so at exactly 0.4 it is complete and the
  // long one has not begun: a move and a single line.
  const QPainterPath first = RingLoader::_check_path(c, r, 0.4);
  ASSERT_EQ(first.elementCount(), 2);
  // QPointF equality is approximate in Qt, so rounding in these derived points does no harm.
  EXPECT_EQ(QPointF(first.elementAt(0)), a);
  EXPECT_EQ(QPointF(first.elementAt(1)), b);
  const QPainterPath half = RingLoader::_check_path(c, r, 0.2);
  ASSERT_EQ(half.elementCount(), 2);
  EXPECT_EQ(QPointF(half.elementAt(1)), a + (b - a) * 0.5);
  const QPainterPath whole = RingLoader::_check_path(c, r, 1.0);
  ASSERT_EQ(whole.elementCount(), 3);
  EXPECT_EQ(QPointF(whole.elementAt(1)), b);
  EXPECT_EQ(QPointF(whole.elementAt(2)), tip);
}

TEST(RingLoaderFrame, TheBurstShowsOnlyStrictlyInsideItsWindow) {
  // Both ends of the window and a time well past it. The flare is compared with a tolerance
  // because it may not round to exactly 0 at the far end.
  for (const double now : {RingLoader::BURST_AT, RingLoader::SUCCESS_END, 3.0}) {
    RingLoader loader;
    const FramePlan p = succeeded(loader, 0.0, now).plan_frame(SQUARE);
    EXPECT_FALSE(p.burst_plan) << now;
    EXPECT_NEAR(p.flare, 0.0, 1e-12) << now;
  }
  RingLoader loader;
  const FramePlan p = succeeded(loader, 0.0, RingLoader::BURST_AT + RingLoader::BURST / 2).plan_frame(SQUARE);
  ASSERT_TRUE(p.burst_plan);
  EXPECT_DOUBLE_EQ(p.burst, 0.5);
  EXPECT_DOUBLE_EQ(p.flare, 1.0);
  // The flare peaks at half-way and lends the glow up to 40 more alpha on top of its breathing.
  EXPECT_EQ(p.glow[0].alpha(), static_cast<int>(26 + 14 * p.breath + 40));
  // Cubic ease-out at half-way: 1 − 0.5³ = 0.875. The reach is half the side less a 2 px margin,
  // 56 − 2 = 54, so the burst ring has grown to 36.96 + 17.04 × 0.875 = 51.87.
  const double f = 1 - 0.125, reach = 54.0;
  EXPECT_NEAR(p.burst_plan->radius, 36.96 + (reach - 36.96) * f, 1e-9);
  EXPECT_EQ(p.burst_plan->pen.color(), controls::rgba(GREEN, 70));
  EXPECT_DOUBLE_EQ(p.burst_plan->pen.widthF(), 2.0);
  // The dots start 4 px outside the success circle and travel with the same easing: 40.96 + 15.04
  // × 0.875 = 54.12.
  const double dist = 36.96 + 4 + (reach - 36.96 - 2) * f;
  for (std::size_t n = 0; n < 9; ++n) {
    const auto& dot = p.burst_plan->dots[n];
    // Nine dots 40° apart, turned by 0.35 radians, about 20°, so that none sits at three o'clock.
    const double angle = n * 2 * std::numbers::pi / 9 + 0.35;
    EXPECT_NEAR(dot.centre.x(), 56 + std::cos(angle) * dist, 1e-9);
    EXPECT_NEAR(dot.centre.y(), 56 - std::sin(angle) * dist, 1e-9);
    EXPECT_DOUBLE_EQ(dot.radius, 2.4 * 0.65);
    // The dots take the three ring colours in rotation, and their alpha falls faster than
    // linearly: 230 × 0.5^1.5 is about 81.
    EXPECT_EQ(dot.colour, controls::rgba(loader.colours[n % 3], 230 * std::pow(0.5, 1.5)));
  }
}

TEST(RingLoaderFrame, SettledItIsOneGreenRingOnItsDiscWithTheWholeCheck) {
  RingLoader loader;
  const FramePlan p = succeeded(loader, 0.0, 5.0).plan_frame(SQUARE);
  EXPECT_EQ(p.fold, 1.0);
  EXPECT_TRUE(p.rings[0].painted);
  EXPECT_FALSE(p.rings[1].painted);
  EXPECT_FALSE(p.rings[2].painted);
  EXPECT_DOUBLE_EQ(p.rings[0].radius, 36.96);
  EXPECT_DOUBLE_EQ(p.rings[0].width, 3.4);
  // Comparing names leaves alpha out and works on 8-bit channels, so a blended colour need not
  // equal GREEN in its internal form.
  EXPECT_EQ(p.rings[0].colour.name(), GREEN.name());
  EXPECT_EQ(p.rings[0].state.length, 360.0);
  EXPECT_EQ(p.rings[0].state.solid, 1.0);
  ASSERT_TRUE(p.disc);
  EXPECT_EQ(p.disc->alpha(), 34);
  ASSERT_TRUE(p.check);
  EXPECT_EQ(QPointF(p.check->elementAt(0)), QPointF(19.04 + 0.29 * 73.92, 19.04 + 0.52 * 73.92));
  EXPECT_EQ(QPointF(p.check->elementAt(1)), QPointF(19.04 + 0.45 * 73.92, 19.04 + 0.67 * 73.92));
  EXPECT_EQ(QPointF(p.check->elementAt(2)), QPointF(19.04 + 0.72 * 73.92, 19.04 + 0.36 * 73.92));
  EXPECT_DOUBLE_EQ(p.check_pen.widthF(), 4.2);
  EXPECT_EQ(p.check_pen.capStyle(), Qt::RoundCap);
  EXPECT_EQ(p.check_pen.joinStyle(), Qt::RoundJoin);
  EXPECT_EQ(p.check_pen.color(), GREEN);
  EXPECT_FALSE(p.burst_plan);
}

TEST(RingLoaderFrame, ItFitsTheShorterSideAndScalesAllButTheBurstsMarginAndDotFloor) {
  RingLoader loader;
  // The longer side just moves the centre; the scale comes from the 112.
  const FramePlan wide = loader.plan_frame(QRectF(0, 0, 200, 112));
  EXPECT_EQ(wide.centre, QPointF(100, 56));
  EXPECT_EQ(wide.size, 112.0);
  EXPECT_DOUBLE_EQ(wide.rings[0].radius, 38.0);

  succeeded(loader, 0.0, RingLoader::BURST_AT + RingLoader::BURST / 2);
  const FramePlan big = loader.plan_frame(QRectF(0, 0, 224, 224));
  EXPECT_DOUBLE_EQ(big.k, 2.0);
  EXPECT_DOUBLE_EQ(big.check_r, 73.92);
  EXPECT_EQ(big.fold, 1.0);
  EXPECT_DOUBLE_EQ(big.rings[0].radius, 73.92);
  // The 2 px margin stays 2 at double size, so the reach is 110 and the burst ring stands at 73.92
  // + 36.08 × 0.875 = 105.49.
  const double reach = 224 * 0.5 - 2.0;  // not twice 54
  EXPECT_NEAR(big.burst_plan->radius, 73.92 + (reach - 73.92) * 0.875, 1e-9);
  EXPECT_DOUBLE_EQ(big.burst_plan->dots[0].radius, 4.8 * 0.65);
  const FramePlan tiny = loader.plan_frame(QRectF(0, 0, 14, 14));
  // At k = 14 / 112 = 0.125 the dot would be 2.4 × 0.125 × 0.65 = 0.195, so the floor of 0.6 takes
  // over.
  EXPECT_EQ(tiny.burst_plan->dots[0].radius, 0.6);
}

// ---- Pixels -------------------------------------------------------------------------------

TEST(RingLoaderPixels, TheCometsAndTheSettledCheckShowWhereTheyShould) {
  RingLoader loader;
  loader.set_time(1.25);
  const QImage loading = frame(loader, {112, 112});
  const QColor head = at(loading, on_circle({56, 56}, 38.0, loader._head(0, 1.25)));
  EXPECT_GT(head.alpha(), 240);
  // The tolerance is wide because a lighter spot lies over the head.
  EXPECT_TRUE(near_color(head, BLUE, 60)) << "ring 0's head";
  EXPECT_GT(head.blue(), head.red());

  succeeded(loader, 0.0, 5.0);
  const QImage settled = frame(loader, {112, 112});
  // The stroke is 3.4 wide around radius 36.96, so it covers y from 17.34 to 20.74 and the rounded
  // pixel 19 lies well inside it.
  EXPECT_TRUE(near_color(at(settled, {56, 56 - 36.96}), GREEN, 12)) << "the green circle";
  EXPECT_TRUE(near_color(at(settled, {19.04 + 0.45 * 73.92, 19.04 + 0.67 * 73.92}), GREEN, 12)) << "the check";
  // Inside the circle, away from the check, only the faint disc and glow lie.
  EXPECT_LT(at(settled, {56, 36}).alpha(), 80);
}

TEST(RingLoaderPixels, BlankTheWidgetPaintsNothingWhileTheFrameStillPaintsIntoAnImage) {
  RingLoader loader;
  loader.set_time(0.75);
  loader.set_blank(true);
  const QImage blank = widget_test::paint(loader);
  for (int y = 0; y < blank.height(); ++y)
    for (int x = 0; x < blank.width(); ++x) ASSERT_EQ(qAlpha(blank.pixel(x, y)), 0) << x << "," << y;
  const QImage drawn = frame(loader, {112, 112});
  EXPECT_GT(at(drawn, on_circle({56, 56}, 38.0, loader._head(0, 0.75))).alpha(), 200);
  loader.set_blank(false);
  // Once unblanked, the widget must match paint_frame over its whole rectangle pixel for pixel, so
  // the two paths cannot drift apart unnoticed.
  EXPECT_EQ(widget_test::paint(loader), drawn);
}

TEST(RingLoaderPixels, TheGlowReachesBeyondTheRectOnALargerSurface) {
  RingLoader loader;
  QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // The rectangle is centred on (100, 100) with a half side of 56, while the glow's radius is 1.7
  // × 38 = 64.6. Painting must therefore not be clipped to the rectangle.
  loader.paint_frame(p, QRectF(44, 44, 112, 112));
  p.end();
  EXPECT_GT(qAlpha(image.pixel(100 + 60, 100)), 0) << "60 px out, past the rect's half side";
  EXPECT_EQ(qAlpha(image.pixel(100 + 66, 100)), 0) << "past the glow's 64.6";
}

// A caller repaints only the frame's reach while the loader moves: nothing of any phase may lie
// outside it.
TEST(RingLoaderPixels, EveryPhaseOfTheFrameLiesInsideItsReach) {
  // The second rectangle is twice as wide as it is high, so a reach taken from its width would be
  // caught by the bound of 1.2 × 90 + 6 = 114.
  for (const QRectF rect : {QRectF(60, 60, 112, 112), QRectF(40, 70, 180, 90)}) {
    // Rounded outward to whole pixels, so an antialiased edge that partly covers a pixel still
    // counts as inside.
    const QRect reach = RingLoader::frame_reach(rect).toAlignedRect();
    const double side = std::min(rect.width(), rect.height());
    EXPECT_LE(reach.width(), 1.2 * side + 6) << "about the frame, not the surface";
    for (const double now : {0.75, RingLoader::BURST_AT + RingLoader::BURST / 2, 5.0}) {
      RingLoader loader;
      if (now > 1.0) succeeded(loader, 0.0, now);
      else loader.set_time(now);
      QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter p(&image);
      // The loading case is painted 0.2 s into a fill, which adds a sweep under way to the phases
      // covered.
      loader.paint_frame(p, rect, now > 1.0 ? std::nullopt : std::optional<double>(0.2));
      p.end();
      // Counting what was painted keeps an empty image from passing for one that stays within its
      // reach.
      int inside = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          if (qAlpha(image.pixel(x, y)) == 0) continue;
          ASSERT_TRUE(reach.contains(x, y)) << x << "," << y << " at " << now;
          ++inside;
        }
      EXPECT_GT(inside, 0) << now;
    }
  }
}

TEST(RingLoaderPixels, TheCallersOpacityAppliesAndItsPainterStateComesBack) {
  RingLoader loader;
  loader.set_time(0.75);
  // The centre holds the glow alone while loading: one layer, so its alpha halves.
  const int full = at(frame(loader, {112, 112}), {56, 56}).alpha();
  const int half = at(frame(loader, {112, 112}, std::nullopt, 0.5), {56, 56}).alpha();
  EXPECT_GT(full, 20);
  // Alpha is rounded to 8 bits in both pictures, so the half can be off by about one.
  EXPECT_NEAR(half, full / 2.0, 1.5);

  QImage image(112, 112, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // Antialiasing, pen, brush and opacity are set to values unlike those the loader draws with, so
  // a state left behind by paint_frame would show in the checks below.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QPen pen(QColor(1, 2, 3), 7.0, Qt::DashLine);
  const QBrush brush(QColor(4, 5, 6), Qt::Dense3Pattern);
  p.setPen(pen);
  p.setBrush(brush);
  p.setOpacity(0.75);
  succeeded(loader, 0.0, 1.25);  // check and burst: every layer
  // The success is already running, so this fill has no effect on the rings' states.
  loader.paint_frame(p, SQUARE, 0.1);
  EXPECT_EQ(p.pen(), pen);
  EXPECT_EQ(p.brush(), brush);
  EXPECT_FALSE(p.renderHints().testFlag(QPainter::Antialiasing));
  EXPECT_EQ(p.opacity(), 0.75);
  EXPECT_TRUE(p.transform().isIdentity());
  EXPECT_FALSE(p.hasClipping());
}

TEST(RingLoaderPixels, ASubclassesHeadsMoveTheSweepAndThePicture) {
  EastHeads east;
  east.set_time(2.0);
  // At progress 0 a sweep stands where the loading head is, so these values show that both _swept
  // and _state go through the overridden _head.
  EXPECT_EQ(east._swept(0, 2.0, 0.0, RingLoader::SWEEP).head, 0.0);
  EXPECT_EQ(east._state(1, 0.0).head, 0.0);
  const QImage image = frame(east, {112, 112});
  const QColor right = at(image, {56 + 38, 56});
  const QColor left = at(image, {56 - 38, 56});
  EXPECT_GT(right.alpha(), 240);
  // Three o'clock holds the head. Nine o'clock is half a turn back along a tail of at most 190°,
  // where the comet has all but faded.
  EXPECT_LT(left.alpha(), right.alpha());

  RingLoader plain;
  plain.set_time(2.0);
  EXPECT_NE(frame(plain, {112, 112}), image);
}

}  // namespace
