// The ring loader's clock and motion: a new loader, the comets' heads and tails, the sweep to full
// from wherever a head stands, the success and fill timelines through _state, and that a hidden or
// settled loader asks for no paint. Clock values are exact in binary, so the boundaries hold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <limits>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/support/app_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/sign_in/ring_loader.h"

namespace {

using login_parts::RingLoader;
using login_parts::RingState;

// A loader whose heads stand still where the test puts them: no speed to carry into a sweep.
class StillHead : public RingLoader {
 public:
  double at = 90.0;
  double _head(int, double) const override { return at; }
};

RingState loading(const RingLoader& l, int i, double t) { return {l._head(i, t), l._length(i, t), 0.0}; }

// Lets posted updates turn into paints.
void settle() {
  for (int n = 0; n < 3; ++n) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

class RingLoaderTest : public look_test::LookTest {};

TEST_F(RingLoaderTest, ANewLoaderIsASquareLoadingInMoonlightsColoursWhateverTheTheme) {
  theme::apply_theme(qApp, QStringLiteral("ember"));
  RingLoader loader;
  EXPECT_EQ(loader.size(), QSize(112, 112));
  EXPECT_EQ(loader.time(), 0.0);
  EXPECT_FALSE(loader.succeeding());
  EXPECT_EQ(loader.value(), 0.0);
  EXPECT_FALSE(loader.settled());
  EXPECT_FALSE(loader._success_elapsed().has_value());
  EXPECT_EQ(loader.accessibleName(), QStringLiteral("Loading"));
  EXPECT_EQ(loader.parent(), nullptr);
  const theme::ThemeTokens& moon = *theme::find_theme(QStringLiteral("moonlight"));
  EXPECT_EQ(loader.colours[0], QColor(moon.accent));
  EXPECT_EQ(loader.colours[1], QColor(moon.week));
  EXPECT_EQ(loader.colours[2], QColor(moon.all_time));
  EXPECT_EQ(loader.colours[0], QColor(QStringLiteral("#8FB8FF")));
  EXPECT_EQ(loader.done_colour, QColor(QStringLiteral("#5EE0A0")));
  EXPECT_EQ(RingLoader(132).size(), QSize(132, 132));
  EXPECT_DOUBLE_EQ(RingLoader::SUCCESS_END, 1.7);
  EXPECT_DOUBLE_EQ(RingLoader::FILL, 0.38);
}

TEST_F(RingLoaderTest, ReducedMotionIsAskedOnceAtConstruction) {
  std::optional<RingLoader> reduced;
  {
    app_testing::ScopedEnv env("ORVANE_REDUCE_MOTION", std::string(" Yes "));
    reduced.emplace();
  }
  RingLoader plain;
  EXPECT_TRUE(reduced->_reduce);
  EXPECT_FALSE(plain._reduce);
  // The variable is gone, the loader still turns its heads together.
  for (const double t : {0.0, 0.25, 3.5, 100.0})
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(reduced->_head(i, t), 90.0 - 120.0 * t) << i << " at " << t;
      EXPECT_EQ(reduced->_length(i, t), 160.0);
    }
}

TEST_F(RingLoaderTest, TheCometsStartWhereTheyShouldAndOnlyEverTurnClockwise) {
  RingLoader loader;
  const double heads[] = {90.0, 64.10371900053379, 109.17466699309894};
  const double lengths[] = {130.0, 186.77800526124486, 98.2098315454904};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(loader._head(i, 0.0), heads[i], 1e-9) << i;
    EXPECT_NEAR(loader._length(i, 0.0), lengths[i], 1e-9) << i;
    for (double t = -5.0; t < 60.0; t += 0.001) {
      ASSERT_LT(loader._head(i, t + 0.001), loader._head(i, t)) << "ring " << i << " turned back at " << t;
      const double l = loader._length(i, t);
      ASSERT_TRUE(l >= 70.0 && l <= 190.0) << l;
    }
  }
}

TEST_F(RingLoaderTest, TheSweepCarriesTheHeadsSpeedAndComesToRestAtTheTopAsTheCircleCloses) {
  RingLoader loader;
  // Ring 0 from clock 0: speed about 281.40 °/s, a whole turn to travel, slope about 0.344.
  const RingState half = loader._swept(0, 0.0, 0.5, RingLoader::SWEEP);
  EXPECT_NEAR(half.head, -105.47683653011728, 1e-9);
  EXPECT_DOUBLE_EQ(half.length, 245.0);
  EXPECT_DOUBLE_EQ(half.solid, 0.5);
  EXPECT_EQ(loader._swept(0, 0.0, 1.0, RingLoader::SWEEP), (RingState{-270.0, 360.0, 1.0}));
  EXPECT_EQ(loader._swept(0, 0.0, -1.0, RingLoader::SWEEP), (RingState{90.0, 130.0, 0.0}));
  EXPECT_EQ(loader._swept(0, 0.0, 2.0, RingLoader::SWEEP), (RingState{-270.0, 360.0, 1.0}));
  const RingState start = loader._swept(1, 7.25, 0.0, RingLoader::SWEEP);
  EXPECT_EQ(start, loading(loader, 1, 7.25));

  // How far a still head travels: to the top clockwise, a whole turn more when under half a turn.
  StillHead still;
  const struct {
    double head;
    double travel;
  } travels[] = {
      {90.0, 360.0},         // at the top: one whole turn
      {270.0, 180.0},        // at the bottom: half a turn
      {269.999, 539.999},    // a hair past the bottom: nearly one and a half
      {-100.5, 529.5},       // below zero: a truncating remainder would give 169.5
      {-270.0, 360.0},       // the top a turn on
      {1000.25, 190.25},     // beyond one turn
  };
  for (const auto& c : travels) {
    still.at = c.head;
    const RingState end = still._swept(0, 3.0, 1.0, RingLoader::SWEEP);
    EXPECT_NEAR(c.head - end.head, c.travel, 1e-9) << c.head;
    EXPECT_EQ(still._swept(0, 3.0, 0.5, RingLoader::SWEEP).solid, 0.5);
  }

  // Reduced motion launches every ring at 120 °/s.
  app_testing::ScopedEnv env("ORVANE_REDUCE_MOTION", std::string("1"));
  RingLoader reduced;
  const double m0 = 120.0 * RingLoader::SWEEP / 360.0;
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(reduced._swept(i, 0.0, 0.5, RingLoader::SWEEP).head, 90.0 - 360.0 * (0.5 + 0.125 * m0), 1e-6) << i;
}

TEST_F(RingLoaderTest, TheSuccessSweepsEachRingInTurnFromItsLoadingComet) {
  RingLoader loader;
  loader.set_time(0.5);
  loader.play_success();
  EXPECT_TRUE(loader.succeeding());
  EXPECT_EQ(loader.accessibleName(), QStringLiteral("Signed in"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(loader._state(i, std::nullopt), loading(loader, i, 0.5)) << i;

  // Ring 2 waits for its stagger, reading its comet on the success's clock.
  loader.set_time(0.625);
  EXPECT_EQ(loader._state(2, std::nullopt), loading(loader, 2, 0.625));
  EXPECT_GT(loader._state(1, std::nullopt).solid, 0.0);
  loader.set_time(0.75);
  EXPECT_GT(loader._state(2, std::nullopt).solid, 0.0);
  EXPECT_EQ(loader._state(2, std::nullopt), loader._swept(2, 0.5 + 2 * RingLoader::STAGGER,
                                                          (0.25 - 2 * RingLoader::STAGGER) / RingLoader::SWEEP,
                                                          RingLoader::SWEEP));
  // A fill is ignored once a success has started.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(loader._state(i, 0.25), loader._state(i, std::nullopt));
  loader.set_time(2.0);
  for (int i = 0; i < 3; ++i) {
    const RingState full = loader._state(i, std::nullopt);
    EXPECT_EQ(full.length, 360.0);
    EXPECT_EQ(full.solid, 1.0);
  }
}

TEST_F(RingLoaderTest, TheQuickFillSweepsFromTheClockAsLastSetWithoutMovingIt) {
  RingLoader loader;
  loader.set_time(4.5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loader._state(i, -0.5), loading(loader, i, 4.5)) << i;
    EXPECT_EQ(loader._state(i, std::nullopt), loading(loader, i, 4.5)) << i;
    for (const double fill : {RingLoader::FILL, 0.5, 10.0}) {
      const RingState full = loader._state(i, fill);
      EXPECT_EQ(full.length, 360.0) << i << " at " << fill;
      EXPECT_EQ(full.solid, 1.0) << i << " at " << fill;
    }
  }
  // Ring 1 starts at 0.06 s into the fill, ring 2 at 0.12.
  EXPECT_EQ(loader._state(2, 0.0625), loading(loader, 2, 4.5));
  EXPECT_GT(loader._state(1, 0.0625).solid, 0.0);
  EXPECT_EQ(loader.time(), 4.5);
}

TEST_F(RingLoaderTest, ProgressSettlingFinishingAndStartingOver) {
  RingLoader loader;
  loader.finish_now();  // while loading: nothing
  EXPECT_FALSE(loader.succeeding());
  EXPECT_EQ(loader.value(), 0.0);

  loader.set_time(0.5);
  loader.play_success();
  loader.set_time(1.35);
  EXPECT_DOUBLE_EQ(loader.value(), 0.5);
  loader.set_time(2.2);
  EXPECT_EQ(loader.value(), 1.0);
  EXPECT_FALSE(loader.settled());
  loader.set_time(2.25);
  EXPECT_EQ(*loader._success_elapsed(), 1.75);
  EXPECT_FALSE(loader.settled());
  loader.set_time(2.25 + 1e-9);
  EXPECT_TRUE(loader.settled());

  // A clock set back before the start reads elapsed 0: playing again.
  loader.set_time(0.25);
  EXPECT_EQ(*loader._success_elapsed(), 0.0);
  EXPECT_EQ(loader.value(), 0.0);
  EXPECT_FALSE(loader.settled());
  EXPECT_TRUE(loader.succeeding());

  loader.set_time(0.75);
  loader.finish_now();
  EXPECT_EQ(loader.value(), 1.0);
  EXPECT_TRUE(loader.settled());

  // Starting over sweeps again from the comets of that moment.
  loader.set_time(3.0);
  loader.play_success();
  EXPECT_FALSE(loader.settled());
  EXPECT_EQ(loader.value(), 0.0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(loader._state(i, std::nullopt), loading(loader, i, 3.0)) << i;

  loader.reset();
  EXPECT_FALSE(loader.succeeding());
  EXPECT_EQ(loader.accessibleName(), QStringLiteral("Loading"));
  EXPECT_EQ(loader._state(0, std::nullopt), loading(loader, 0, 3.0));
}

TEST_F(RingLoaderTest, TheClockRepaintsOnlyAShownLoaderThatHasNotSettled) {
  RingLoader hidden;
  widget_test::EventCounter hidden_paints(QEvent::Paint);
  hidden.installEventFilter(&hidden_paints);
  hidden.set_time(1.0);
  settle();
  EXPECT_EQ(hidden_paints.count, 0);
  EXPECT_EQ(hidden.time(), 1.0);

  RingLoader loader;
  loader.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&loader));
  settle();
  widget_test::EventCounter paints(QEvent::Paint);
  loader.installEventFilter(&paints);
  loader.set_time(0.5);
  settle();
  EXPECT_GT(paints.count, 0);

  paints.count = 0;
  loader.set_blank(true);
  settle();
  EXPECT_EQ(paints.count, 0) << "set_blank repaints by itself";
  loader.set_blank(false);

  loader.play_success();
  loader.set_time(5.0);
  settle();
  ASSERT_TRUE(loader.settled());
  paints.count = 0;
  for (const double t : {5.5, 6.0, 9.0}) loader.set_time(t);
  settle();
  EXPECT_EQ(paints.count, 0) << "a settled loader repaints on its clock";

  loader.reset();
  settle();
  paints.count = 0;
  loader.set_time(9.5);
  settle();
  EXPECT_GT(paints.count, 0) << "a loader reset to loading stays still";
}

}  // namespace
