// The sign-in look's curves, the colour blend and the 0..255 alpha: clamped progress, exact
// values at the points the motion relies on, and no undefined conversion at the extremes.
#include <gtest/gtest.h>

#include <QColor>
#include <cmath>
#include <functional>
#include <limits>

#include "look/anim.h"
#include "widgets/controls.h"
#include "widgets/sign_in/login_curves.h"

namespace {

using login_parts::_clamp;
using login_parts::_launch;
using login_parts::_mix;
using login_parts::_smooth;

// Compares pure functions with values worked out by hand: the easing curves in one table, then the
// launch curve against two others over a sweep, then colour blending and alpha conversion. No
// widget or shared state is involved, so the tests do not depend on each other. NaN and infinity
// are among the inputs because progress and alpha must stay in range even then.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(LoginCurves, EachCurveClampsItsProgressAndHitsItsPoints) {
  // Binds a starting speed so that the two-argument curve fits the table. The values follow
  // smoothstep plus m0 × s × (1 − s)²: for speed 4 at 0.75 that is 0.84375 + 4 × 0.75 × 0.0625 =
  // 1.03125. The added term is 0 at both ends, so even speeds of 100 or -5 still end on 1.
  auto launch = [](double m0) { return [m0](double s) { return _launch(s, m0); }; };
  struct Case {
    const char* name;
    std::function<double(double)> curve;
    double x;
    double want;
  } cases[] = {
      {"clamp", _clamp, -0.2, 0.0},
      {"clamp", _clamp, 1.7, 1.0},
      {"clamp", _clamp, 0.3, 0.3},
      {"clamp", _clamp, NaN, 1.0},
      {"smooth", _smooth, 0.25, 0.15625},
      {"smooth", _smooth, 0.5, 0.5},
      {"smooth", _smooth, 0.75, 0.84375},
      {"smooth", _smooth, -1.0, 0.0},
      {"smooth", _smooth, 2.0, 1.0},
      {"ease_in_out", anim::ease_in_out, 0.25, 0.0625},
      {"ease_in_out", anim::ease_in_out, 0.5, 0.5},
      {"ease_in_out", anim::ease_in_out, 0.75, 0.9375},
      {"ease_in_out", anim::ease_in_out, -1.0, 0.0},
      {"ease_in_out", anim::ease_in_out, 2.0, 1.0},
      {"ease_in_out", anim::ease_in_out, NaN, 1.0},
      {"launch 0", launch(0.0), 0.5, 0.5},
      {"launch 1", launch(1.0), 0.5, 0.625},
      {"launch 2", launch(2.0), 0.5, 0.75},
      {"launch 2.5", launch(2.5), 0.5, 0.8125},
      {"launch 2.5", launch(2.5), 0.25, 0.5078125},
      {"launch 4", launch(4.0), 0.75, 1.03125},  // past 1 on the way
      {"launch 100", launch(100.0), 0.0, 0.0},
      {"launch 100", launch(100.0), -3.0, 0.0},
      {"launch 100", launch(100.0), 1.0, 1.0},
      {"launch 100", launch(100.0), 7.0, 1.0},
      {"launch -5", launch(-5.0), 1.0, 1.0},
      {"ease_out", anim::ease_out, -0.5, 0.0},
      {"ease_out", anim::ease_out, 2.0, 1.0},
      {"ease_out", anim::ease_out, 0.25, 0.578125},
      {"ease_out", anim::ease_out, 0.5, 0.875},
      {"ease_out", anim::ease_out, NaN, 1.0},
  };
  // Where a row feeds NaN the wanted result is 1, the finished state, so a broken progress ends a
  // motion and does not spread.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.curve(c.x), c.want) << c.name << " at " << c.x;
}

TEST(LoginCurves, LaunchWithoutSpeedIsSmoothstepAndAtSpeedThreeTheEaseOut) {
  // The step is 1/16, which a double holds exactly, so the sweep lands on 0 and 1 themselves and
  // also runs past both ends into the clamped range.
  for (double s = -0.25; s <= 1.25; s += 0.0625) {
    EXPECT_NEAR(_launch(s, 0.0), _smooth(s), 1e-12) << s;
    EXPECT_NEAR(_launch(s, 3.0), anim::ease_out(s), 1e-12) << s;
  }
}

TEST(LoginCurves, MixBlendsStoredComponentsAndIsAlwaysOpaque) {
  const QColor grey = _mix("#000000", "#FFFFFF", 0.5);
  // QColor keeps 16 bits per channel, so one half is off by less than 1e-5. A blend rounded to 8
  // bits would give 128 / 255, about 0.502, and fail.
  EXPECT_NEAR(grey.redF(), 0.5, 1e-4);
  EXPECT_NEAR(grey.greenF(), 0.5, 1e-4);
  EXPECT_NEAR(grey.blueF(), 0.5, 1e-4);
  EXPECT_EQ(grey.alpha(), 255);

  const QColor a("#FF7A8A"), b(10, 200, 30);
  EXPECT_EQ(_mix(a, b, 2.0).rgba(), b.rgba());
  EXPECT_EQ(_mix(a, b, -1.0).rgba(), a.rgba());
  // NaN counts as full progress here too, giving the second colour.
  EXPECT_EQ(_mix(a, b, NaN).rgba(), b.rgba());

  // Both inputs are half transparent. Their alpha neither weights the blend nor reaches the
  // result.
  const QColor mixed = _mix(QColor(255, 0, 0, 128), QColor(0, 0, 255, 128), 0.25);
  EXPECT_EQ(mixed.alpha(), 255);
  EXPECT_NEAR(mixed.redF(), 0.75, 1e-4);
  EXPECT_NEAR(mixed.blueF(), 0.25, 1e-4);
}

TEST(LoginCurves, RgbaTruncatesAndClampsOnTheByteScale) {
  // The value is cut and not rounded, so 14.9 gives 14. Limits must apply before the conversion,
  // because turning 1e12 or infinity into an int is undefined in C++. NaN gives 0 here, unlike in
  // the curves, where it gives 1.
  struct Case {
    double alpha;
    int want;
  } cases[] = {{14, 14},      {14.9, 14},    {-0.5, 0},   {-3, 0},  {255.9, 255}, {300, 255},
               {1e12, 255},   {-1e12, 0},    {INF, 255},  {-INF, 0}, {NaN, 0}};
  for (const Case& c : cases) {
    const QColor got = controls::rgba(QStringLiteral("#FFFFFF"), c.alpha);
    EXPECT_EQ(got.alpha(), c.want) << c.alpha;
    EXPECT_EQ(got.rgb(), qRgb(255, 255, 255)) << c.alpha;
  }
  QColor half(10, 20, 30, 128);
  EXPECT_EQ(controls::rgba(half, 200), QColor(10, 20, 30, 200));  // replaced, not scaled
  // The caller's colour keeps its own alpha, as the function returns a changed copy.
  EXPECT_EQ(half.alpha(), 128);
}

}  // namespace
