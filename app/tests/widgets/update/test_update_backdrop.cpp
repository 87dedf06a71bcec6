// The light under the update card: when the picture is composed and the floor rebuilt, the
// pools, halo and motes as planned, and a few pixels of what is drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "tests/widgets/update/update_backdrop_test_access.h"
#include "widgets/update/update_backdrop.h"

namespace {

using update_aura::Backdrop;
using update_aura::Look;
using update_aura::MoteSkip;
using Access = update_aura::BackdropTestAccess;

// Planning works at a sixth of this size, 100 × 70, so planned places must be multiplied by 6 to
// find them on the target.
const QRectF PANEL(0, 0, 600, 420);
const QRectF CARD(150, 110, 300, 200);  // centred on (300, 210)
const QPointF FOCUS(300, 200);

Look look(double t, double arrive = 1.0, bool still = false) {
  return {.t = t,
          .still = still,
          .colours = {QColor("#8FB8FF"), QColor("#C4A8FF"), QColor("#FFD89A")},
          .muted = QColor("#6B7280"),
          .done = QColor("#81C784"),
          .warmth = 1.0,
          .progress = 0.0,
          .arrive = arrive,
          .ambient = true};
}

// Keeps one Backdrop across several paints, so its cache lives on and the counters add up; the
// target's pixels are not read here.
struct Painted {
  QImage target{600, 420, QImage::Format_ARGB32_Premultiplied};
  Backdrop backdrop;
  void paint(const Look& l, const QPixmap* base = nullptr, QColor dim = QColor(0, 0, 0, 120),
             QRectF card = CARD, QRectF rect = PANEL) {
    QPainter p(&target);
    backdrop.paint(p, rect, card, FOCUS, l, base, dim);
  }
  int composed() const { return Access::compositions(backdrop); }
  int floors() const { return Access::floor_builds(backdrop); }
};

// Two layers are kept. The floor depends on the base picture, the dim and the panel size; the
// composed picture stands on the floor and also depends on the look, so a new floor means a new
// picture, but not the reverse.
TEST(UpdateBackdrop, ComposesOncePerKeyAndRebuildsTheFloorOnlyOnItsOwn) {
  Painted b;
  b.paint(look(1.0));
  b.paint(look(1.0));
  EXPECT_EQ(b.composed(), 1);
  b.paint(look(1.1));  // the same fifth of a second
  EXPECT_EQ(b.composed(), 1);
  b.paint(look(1.3));
  EXPECT_EQ(b.composed(), 2);
  EXPECT_EQ(b.floors(), 1);
  b.paint(look(1.3), nullptr, QColor(0, 0, 0, 121));  // another dim alpha
  EXPECT_EQ(b.floors(), 2);
  EXPECT_EQ(b.composed(), 3);
  b.paint(look(1.3), nullptr, QColor(0, 0, 0, 121), CARD.translated(0.3, 0.3));
  EXPECT_EQ(b.composed(), 3);
  b.paint(look(1.3), nullptr, QColor(0, 0, 0, 121), CARD, QRectF(0, 0, 500, 400));  // a resize
  EXPECT_EQ(b.floors(), 3);
  EXPECT_EQ(b.composed(), 4);
  EXPECT_EQ(Access::picture(b.backdrop)->size(), QSize(500, 400));
  Look themed = look(1.3);
  themed.colours[1] = QColor("#FF0000");
  b.paint(themed, nullptr, QColor(0, 0, 0, 121), CARD, QRectF(0, 0, 500, 400));
  EXPECT_EQ(b.composed(), 5);
  EXPECT_EQ(b.floors(), 3);
}

TEST(UpdateBackdrop, ANewSnapshotOfTheSamePixelsRebuildsTheFloor) {
  Painted b;
  QPixmap first(600, 420);
  first.fill(Qt::red);
  b.paint(look(2.0), &first);
  b.paint(look(2.0), &first);
  EXPECT_EQ(b.floors(), 1);
  QPixmap second(600, 420);
  second.fill(Qt::red);
  // The base is told apart as a pixmap, not by its content, so a caller that hands in a fresh copy
  // at each paint loses the cache.
  b.paint(look(2.0), &second);
  EXPECT_EQ(b.floors(), 2);
  EXPECT_EQ(b.composed(), 2);
}

TEST(UpdateBackdrop, DuringTheArrivalEveryMillisecondComposes) {
  Painted b;
  // With arrive below 1 the clock counts in milliseconds for the key and not in fifths of a
  // second, so the arrival does not move in coarse steps.
  b.paint(look(1.000, 0.5));
  b.paint(look(1.001, 0.5));
  EXPECT_EQ(b.composed(), 2);
}

TEST(UpdateBackdrop, AMovingClockComposesFiveTimesASecond) {
  Painted b;
  // 300 frames from 10.0 to just under 15.0 cross 25 fifths of a second; about twelve frames share
  // one picture.
  for (int i = 0; i < 300; ++i) b.paint(look(10.0 + i * (5.0 / 300)));
  EXPECT_EQ(b.composed(), 25);
}

TEST(UpdateBackdrop, ThePoolsAndHaloAtClockZero) {
  const auto plan = update_aura::plan_render(PANEL, CARD, FOCUS, look(0.0));
  EXPECT_EQ(plan.w, 100);
  EXPECT_EQ(plan.h, 70);
  EXPECT_NEAR(plan.pools[0].centre.x(), 20.0, 1e-9);
  EXPECT_NEAR(plan.pools[0].centre.y(), 30.1, 1e-9);
  EXPECT_NEAR(plan.pools[0].r, 42.32, 1e-9);
  // Reduced motion: the clock-zero places at any time, the halo at the breath's middle.
  const auto still = update_aura::plan_render(PANEL, CARD, FOCUS, look(37.3, 1.0, true));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(still.pools[i].centre, update_aura::plan_render(PANEL, CARD, FOCUS, look(0.0)).pools[i].centre);
    EXPECT_EQ(still.pools[i].r, update_aura::plan_render(PANEL, CARD, FOCUS, look(0.0)).pools[i].r);
  }
  // 300 is the card's width and 6 the reduction: 50 × (0.92 + 0.025) = 47.25.
  EXPECT_NEAR(still.halo.r, 300.0 / 6 * (0.92 + 0.05 * 0.5), 1e-9);
  // Nothing arrived: every stop transparent.
  const auto none = update_aura::plan_render(PANEL, CARD, FOCUS, look(0.0, 0.0));
  for (const auto& pool : none.pools)
    for (const auto& stop : pool.stops) EXPECT_EQ(stop.second.alpha(), 0);
  for (const auto& stop : none.halo.stops) EXPECT_EQ(stop.second.alpha(), 0);
  // A panel of no size still gets pixmaps and a small image.
  EXPECT_EQ(Backdrop::_blank(QSizeF(0, 0), 2.0).size(), QSize(1, 1));
  EXPECT_EQ(Backdrop::_render(QRectF(), QRectF(), QPointF(), look(0.0)).size(), QSize(8, 8));
}

TEST(UpdateBackdrop, TheMotesRiseFadeAndKeepClearOfTheCard) {
  const QRectF card(200, 100, 200, 150);
  const auto m0 = update_aura::plan_mote(0, PANEL, card, look(0.0));
  EXPECT_EQ(m0.skip, MoteSkip::None);
  EXPECT_NEAR(m0.travel, 0.1, 1e-12);
  EXPECT_NEAR(m0.y, 394, 1e-9);
  EXPECT_NEAR(m0.x, 48, 1e-9);
  // The edge fades in over the first 0.15 of the way: 0.1 / 0.15 = 2/3, and for mote 3 0.114 /
  // 0.15 = 0.76.
  EXPECT_NEAR(m0.edge, 2.0 / 3, 1e-9);
  EXPECT_NEAR(m0.twinkle, 0.75, 1e-12);
  EXPECT_NEAR(m0.alpha, 17.55, 1e-9);
  EXPECT_NEAR(m0.r, 5.65, 1e-12);
  const auto m3 = update_aura::plan_mote(3, PANEL, QRectF(), look(10.0));
  EXPECT_NEAR(m3.travel, 0.114, 1e-9);
  EXPECT_NEAR(m3.edge, 0.76, 1e-9);
  Look quiet = look(10.0);
  quiet.ambient = false;
  quiet.motes = 1.0;
  // Without ambient the motes stay at their own phase whatever the clock says, though a level of
  // 1.0 is set.
  for (std::size_t n = 0; n < update_aura::MOTES.size(); ++n)
    EXPECT_NEAR(update_aura::plan_mote(n, PANEL, QRectF(), quiet).travel, update_aura::MOTES[n].phase, 1e-12);
  // Just outside the card, within its 6 px margin.
  const QRectF hugging(m0.x + 4, 0, 100, m0.y - 2);
  EXPECT_EQ(update_aura::plan_mote(0, PANEL, hugging, look(0.0)).skip, MoteSkip::Card);
  Look faint = look(0.0);
  faint.arrive = 0.1;
  EXPECT_EQ(update_aura::plan_mote(0, PANEL, card, faint).skip, MoteSkip::Faint);
}

QImage painted(const Look& l) {
  QImage target(600, 420, QImage::Format_ARGB32_Premultiplied);
  // With a transparent start, no base and a dim of alpha 0, a difference between two pictures
  // comes from the light; the new Backdrop carries nothing over from an earlier call.
  target.fill(Qt::transparent);
  Backdrop b;
  QPainter p(&target);
  b.paint(p, PANEL, CARD, FOCUS, l, nullptr, QColor(0, 0, 0, 0));
  return target;
}

TEST(UpdateBackdrop, MotesOnlyAboveTheThresholdAndNeverWhenStill) {
  const auto with = [](double motes, bool still = false) {
    Look l = look(3.0, 1.0, still);
    l.motes = motes;
    return painted(l);
  };
  // A level of 0.01 is below the threshold and gives the very picture of none; still switches the
  // motes off even at 1.0.
  EXPECT_EQ(with(0.01), with(0.0));
  EXPECT_NE(with(0.5), with(0.0));
  EXPECT_EQ(with(1.0, true), with(0.0, true));
}

TEST(UpdateBackdrop, ThePixelsOfTheFloorAndAPool) {
  QPixmap window(600, 420);
  window.fill(QColor(200, 100, 50));
  QImage target(600, 420, QImage::Format_ARGB32_Premultiplied);
  target.fill(QColor(0, 0, 255, 60));  // a translucent old picture: the floor copy replaces it whole
  Backdrop b;
  Look dark = look(0.0, 0.0);
  {
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    b.paint(p, PANEL, CARD, FOCUS, dark, &window, QColor(0, 0, 0, 128));
  }
  const QColor dimmed = target.pixelColor(5, 5);
  EXPECT_EQ(dimmed.alpha(), 255);
  // Black at 128 of 255 leaves 0.498 of the window colour: 200 becomes 99.6, 100 becomes 49.8 and
  // 50 becomes 24.9.
  EXPECT_NEAR(dimmed.red(), 100, 2);
  EXPECT_NEAR(dimmed.green(), 50, 2);
  EXPECT_NEAR(dimmed.blue(), 25, 2);
  // Pool 0's centre × 6 shows ring 0's colour over the floor.
  QImage lit(600, 420, QImage::Format_ARGB32_Premultiplied);
  Backdrop b2;
  QPixmap black(600, 420);
  black.fill(Qt::black);
  Look l = look(0.0);
  l.ambient = false;
  {
    QPainter p(&lit);
    // The focus is moved to the far corner and the motes are off, so that halo and motes do not
    // add their colour at the probed pool.
    b2.paint(p, PANEL, QRectF(150, 110, 300, 200), QPointF(560, 400), l, &black, QColor(0, 0, 0, 0));
  }
  // (20.0, 30.1) × 6 = (120, 180.6), rounded to (120, 181).
  const QColor pool = lit.pixelColor(120, 181);
  const QColor ring0("#8FB8FF");
  EXPECT_GT(pool.blue(), pool.red());
  EXPECT_GT(pool.blue(), 25);  // peak alpha 62 at strength 0.55 over black
  // Over black the alpha scales red and blue alike, so their ratio stays that of the ring colour,
  // 143 / 255 = 0.56.
  EXPECT_NEAR(pool.red() * 1.0 / pool.blue(), ring0.red() * 1.0 / ring0.blue(), 0.1);
}

}  // namespace
