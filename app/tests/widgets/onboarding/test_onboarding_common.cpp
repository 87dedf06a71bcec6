// The onboarding pieces' shared rules: a colour at a set alpha, the two easings, the running
// test of a guarded animation, a theme's display name and the coming Friday.
#include <gtest/gtest.h>

#include <QVariantAnimation>
#include <cmath>
#include <limits>

#include "look/anim.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/onboarding/onboarding_common.h"

namespace {

namespace ob = widgets::onboarding;

TEST(OnboardingRules, AlphaIsSetClampedAndTruncated) {
  // 0.196 * 255 = 49.98, rounded to 50. Starting from a translucent colour shows that _alpha
  // replaces the alpha: multiplied in, 200 would come out as 39.
  const QString half = QStringLiteral("rgba(74, 159, 255, 0.196)");  // alpha 50
  ASSERT_EQ(controls::_color(half).alpha(), 50);
  struct Case {
    double alpha;
    int want;
  };
  // The ends show the clamp and 127.9 the truncation. NaN and infinity have no int value, and
  // converting them is undefined in C++, so they have to be settled while still doubles.
  for (const Case& c : {Case{200, 200}, Case{300, 255}, Case{-4, 0}, Case{127.9, 127}, Case{255.9, 255},
                        Case{std::numeric_limits<double>::quiet_NaN(), 0},
                        Case{std::numeric_limits<double>::infinity(), 255}}) {
    const QColor got = ob::_alpha(half, c.alpha);
    EXPECT_EQ(got.alpha(), c.want) << c.alpha;
    // QColor::rgb() reports full opacity whatever the alpha, so this compares red, green and blue
    // alone.
    EXPECT_EQ(got.rgb(), QColor(74, 159, 255).rgb()) << "the colour itself is kept";
  }
  EXPECT_EQ(ob::_alpha(QStringLiteral("#4A9FFF"), 110), QColor(74, 159, 255, 110)) << "hex text too";
}

TEST(OnboardingRules, Easings) {
  struct Case {
    double (*curve)(double);
    double x, want;
  };
  // Outside 0 to 1 both curves stay at their ends. Inside, ease_out fits 1 - (1 - x)^3, so 0.5
  // gives 0.875; ease_in_out fits 4x^3 in the first half, so 0.25 gives 0.0625, and mirrors it in
  // the second, so 0.75 gives 0.9375.
  for (const Case& c : {Case{anim::ease_out, -0.5, 0.0}, Case{anim::ease_out, 0.5, 0.875}, Case{anim::ease_out, 1.7, 1.0},
                        Case{anim::ease_in_out, -1.0, 0.0}, Case{anim::ease_in_out, 0.25, 0.0625},
                        Case{anim::ease_in_out, 0.5, 0.5}, Case{anim::ease_in_out, 0.75, 0.9375},
                        Case{anim::ease_in_out, 2.0, 1.0}})
    EXPECT_DOUBLE_EQ(c.curve(c.x), c.want) << c.x;
}

TEST(OnboardingRules, RunningOnlyWhileAliveAndRunning) {
  QObject owner;
  EXPECT_FALSE(ob::running(QPointer<QVariantAnimation>()));
  QPointer<QVariantAnimation> a = anim::animate_variant(0.0, 1.0, 1000, {}, {.parent = &owner});
  EXPECT_TRUE(ob::running(a));
  a->pause();
  EXPECT_FALSE(ob::running(a)) << "paused";
  a->resume();
  a->stop();
  EXPECT_FALSE(ob::running(a)) << "stopped";
  QPointer<QVariantAnimation> b = anim::animate_variant(0.0, 1.0, 1000, {}, {.parent = &owner});
  // Setting the time to the full duration ends the run, and dropping stopped animations then
  // deletes it, so running() has to take a QPointer that went null as well as one that was never
  // set.
  b->setCurrentTime(1000);
  widget_test::drop_stopped_animations();
  EXPECT_TRUE(b.isNull());
  EXPECT_FALSE(ob::running(b)) << "finished and gone";
}

// A key with no theme behind it, the empty one included, comes back unchanged instead of failing.
TEST(OnboardingRules, ThemeNames) {
  EXPECT_EQ(ob::theme_name(QStringLiteral("azure")), QStringLiteral("Deep Blue"));
  EXPECT_EQ(ob::theme_name(QStringLiteral("moonlight")), QStringLiteral("Moonlight"));
  EXPECT_EQ(ob::theme_name(QStringLiteral("zzz")), QStringLiteral("zzz"));
  EXPECT_EQ(ob::theme_name(QString()), QString());
}

// The answer lies strictly after the given day, 1 to 7 days on: Thursday gives 1, Friday even at
// midnight gives 7. The day is read in the offset that `now` carries, not in UTC.
TEST(OnboardingRules, NextFriday) {
  using timefmt_testing::at;
  timefmt_testing::ScopedTz utc("UTC");
  struct Case {
    const char* now;
    QDate want;
  };
  // 2026-03-05 is a Thursday.
  for (const Case& c : {Case{"2026-03-05T10:00:00+00:00", QDate(2026, 3, 6)},
                        Case{"2026-03-06T00:00:00+00:00", QDate(2026, 3, 13)},
                        Case{"2026-03-07T12:00:00+00:00", QDate(2026, 3, 13)},
                        Case{"2026-03-08T23:59:00+00:00", QDate(2026, 3, 13)},
                        Case{"2026-03-05T23:30:00-10:00", QDate(2026, 3, 6)},
                        Case{"2026-12-28T08:00:00+14:00", QDate(2027, 1, 1)}})
    EXPECT_EQ(ob::next_friday(at(c.now)), c.want) << c.now;

  // By the clock: Thursday 23:30 at -10:00 is already Friday in UTC, so today's coming Friday
  // is a week on, while the same moment given as `now` keeps its own Thursday.
  timefmt_testing::ScopedClock clock("2026-03-05T23:30:00-10:00");
  EXPECT_EQ(ob::next_friday(), QDate(2026, 3, 13));
  EXPECT_EQ(ob::next_friday(timefmt::now_local()), QDate(2026, 3, 13));
  EXPECT_EQ(ob::next_friday(at("2026-03-05T23:30:00-10:00")), QDate(2026, 3, 6));
}

TEST(OnboardingRules, PreviewList) {
  const models::Genre& g = ob::PREVIEW_LIST();
  EXPECT_EQ(g.id, "onboarding-preview");
  EXPECT_EQ(g.name, "School");
  EXPECT_EQ(g.color, "#4A9FFF");
  EXPECT_EQ(g.sort_order, 0);
}

}  // namespace
