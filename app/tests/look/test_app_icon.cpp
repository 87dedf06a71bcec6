/*
 * Checks the app icon in two stages: first the computed plan of tile, shadow and rings, then
 * pixels of the painted picture. The plan's lengths scale with the icon's size, so they are
 * compared as exact numbers with a tiny tolerance. The pixel test takes its sample points from
 * those same numbers, so a change to the geometry also moves where it has to look.
 */
#include <gtest/gtest.h>

#include <QColor>

#include <cmath>

#include "look/app_icon.h"

namespace {

// Rounds to the nearest pixel, so computed positions such as 107.68 can be passed as they are.
QColor at(const QImage& image, double x, double y) {
  return image.pixelColor(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

}  // namespace

TEST(AppIcon, PaddedDockGeometryAndTheArtworkArcs) {
  const auto plan = app_icon::layout(512, app_icon::ART_RINGS, true, false);
  EXPECT_DOUBLE_EQ(plan.side, 412);
  EXPECT_DOUBLE_EQ(plan.tile.left(), 50);
  EXPECT_NEAR(plan.corner, 92.7, 1e-9);
  EXPECT_NEAR(plan.shadow_tile.top() - plan.tile.top(), 6.144, 1e-9);
  EXPECT_NEAR(plan.stroke, 28.84, 1e-9);
  ASSERT_EQ(plan.rings.size(), 3u);
  const double radii[] = {148.32, 105.06, 61.8};
  // Qt counts arcs in sixteenths of a degree, 5760 to a full turn, and negative spans run
  // clockwise. A fill of 0.92 gives 0.92 x 5760 = 5299.2, cut to 5299.
  const int spans[] = {-5299, -2188, -3686};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(plan.rings[i].radius, radii[i], 1e-9);
    EXPECT_EQ(plan.rings[i].span, spans[i]);
    EXPECT_TRUE(plan.rings[i].glow);
  }
  const auto big = app_icon::layout(1024, app_icon::ART_RINGS, true, false);
  EXPECT_DOUBLE_EQ(big.side, 824);
  EXPECT_NEAR(big.corner, 185.4, 1e-9);
}

TEST(AppIcon, BoldSmallSizesHaveWideRingsAndNoGlow) {
  const auto plan = app_icon::layout(16, app_icon::ART_RINGS, false, true);
  EXPECT_NEAR(plan.corner, 3.52, 1e-9);
  EXPECT_NEAR(plan.stroke, 1.6, 1e-9);
  const double radii[] = {6.4, 4.24, 2.08};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(plan.rings[i].radius, radii[i], 1e-9);
    EXPECT_FALSE(plan.rings[i].glow);
  }
  // Three times the size gives three times the radius: 3 x 2.08 = 6.24.
  EXPECT_NEAR(app_icon::layout(48, app_icon::ART_RINGS, false, true).rings[2].radius, 6.24, 1e-9);
}

TEST(AppIcon, FillsAreClampedAndShortListsPaintFewerRings) {
  struct Case {
    double fill;
    bool arc;
    int span;
  } cases[] = {{-0.5, false, 0}, {0.0, false, 0}, {1.0 / 10000, true, 0}, {1.0, true, -5760}, {3.0, true, -5760}};
  // Fills are held between 0 and 1. The tiny one gives 0.576 of a step, which is cut to a span of
  // 0, yet its arc and glow are still on: they depend on the fill being above zero, not on the
  // span.
  for (const auto& c : cases) {
    const auto ring = app_icon::layout(512, {c.fill}, true, false).rings.at(0);
    EXPECT_EQ(ring.arc, c.arc) << c.fill;
    EXPECT_EQ(ring.span, c.span) << c.fill;
    EXPECT_EQ(ring.glow, c.arc) << c.fill;
  }
  // A full ring's glow sits at twelve o'clock.
  const auto full = app_icon::layout(512, {1.0}, true, false).rings[0];
  EXPECT_NEAR(full.glow_centre.x(), 256, 1e-9);
  EXPECT_NEAR(full.glow_centre.y(), 256 - 148.32, 1e-9);
  // A fourth fill is ignored, since there are three rings at most.
  EXPECT_EQ(app_icon::layout(512, {0.5, 0.5, 0.5, 0.5}, true, false).rings.size(), 3u);
}

TEST(AppIcon, PaintedPixelsShowTrackArcAndTransparentMargin) {
  const QImage art = app_icon::paint_icon(512, app_icon::ART_RINGS, true);
  EXPECT_EQ(art.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(art.size(), QSize(512, 512));
  EXPECT_EQ(at(art, 10, 10).alpha(), 0);    // margin
  EXPECT_EQ(at(art, 256, 470).alpha(), 0);  // below the shadow band
  // The tile ends at 50 + 412 = 462 and its shadow about 6 px lower, near 468. So 465 falls in the
  // shadow band and 470 just past it.
  EXPECT_GT(at(art, 256, 465).alpha(), 0);  // the shadow band under the tile
  EXPECT_EQ(at(art, 256, 256), QColor(app_icon::TILE));

  // At nine o'clock on the outer ring: the art's 0.92 covers it, an empty ring shows the track.
  const double nine_x = 256 - 148.32;
  const QColor blue(app_icon::RING_COLOURS[0]);
  // Going clockwise from twelve, nine o'clock is at 0.75 of the turn, inside the 0.92 that the arc
  // covers.
  EXPECT_EQ(at(art, nine_x, 256), blue);
  const QImage empty = app_icon::paint_icon(512, {0.0, 0.0, 0.0}, true);
  const QColor track = at(empty, nine_x, 256);
  EXPECT_LT(track.blue(), 120);
  // The track must be told apart from the bare tile as well as from a filled ring, hence a limit
  // on both sides.
  EXPECT_GT(track.blue(), QColor(app_icon::TILE).blue());
  // The glow at the outer arc's end is lighter than the ring itself.
  const auto end = app_icon::layout(512, app_icon::ART_RINGS, true, false).rings[0].glow_centre;
  EXPECT_GT(at(art, end.x(), end.y()).lightness(), blue.lightness());
  // The corner cut by the rounding stays clear when not padded.
  EXPECT_EQ(app_icon::paint_icon(64).pixelColor(0, 0).alpha(), 0);
}
