// The update light's shared rules: the named curves and colour rules, the breath, the edge
// sweep's rhythm on a floored remainder, and the frame record's ring colours and strength.
#include <gtest/gtest.h>

#include <QColor>

#include "widgets/update/update_aura.h"

namespace {

using update_aura::Look;

const QColor A(200, 40, 10, 128), B(20, 240, 110);

TEST(UpdateAura, TheSharedRulesAndTheTiming) {
  // Mixing gives an opaque colour: the alpha of 128 in the first one is dropped even at 0.0.
  // Amounts above 1 count as 1, and 0.5 is the middle of each channel, such as (200 + 20) / 2 =
  // 110.
  EXPECT_EQ(update_aura::mix(A, B, 0.0), QColor(200, 40, 10, 255));
  EXPECT_EQ(update_aura::mix(A, B, 1.5), update_aura::mix(A, B, 1.0));
  EXPECT_EQ(update_aura::mix(A, B, 0.5), QColor(110, 140, 60));
  const QColor c(12, 34, 56, 78);
  const struct {
    double alpha;
    int want;
  } tones[] = {{300, 255}, {-5, 0}, {127.9, 127}};
  // Alpha is limited to 0–255 and the fraction cut, so 127.9 becomes 127; the colour itself stays.
  for (const auto& t : tones) {
    const QColor toned = update_aura::tone(c, t.alpha);
    EXPECT_EQ(toned.alpha(), t.want) << t.alpha;
    EXPECT_EQ(toned.rgb(), c.rgb());
  }
  EXPECT_EQ(c.alpha(), 78);
  EXPECT_EQ(update_aura::_clamp(-0.2), 0.0);
  // 1 − 0.75³ = 0.578125. The input is limited first: −3 unclamped would give 1 − 64 = −63 instead
  // of 0.
  EXPECT_EQ(update_aura::_ease_out(0.25), 0.578125);
  EXPECT_EQ(update_aura::_ease_out(-3), 0.0);

  for (const double t : {-3.0, 0.0, 1.4, 9.9}) EXPECT_EQ(update_aura::breath(t, true), 0.5);
  // One breath takes 5.6 s, starts in the middle and rises; when still it rests at that middle of
  // 0.5.
  const struct {
    double t, want;
  } breaths[] = {{0, 0.5}, {1.4, 1.0}, {2.8, 0.5}, {4.2, 0.0}, {5.6, 0.5}};
  for (const auto& b : breaths) EXPECT_NEAR(update_aura::breath(b.t, false), b.want, 1e-12) << b.t;

  // Sweeping fills the first 2.4 s of each 7.5 s: 9.8 and −5.2 both lie 2.3 s into their period,
  // 10.0 lies 2.5 s in.
  for (const double t : {0.0, 7.5, 9.8, -5.2}) EXPECT_TRUE(update_aura::sweeping(t)) << t;
  // −1 lies 6.5 s into its period: a truncating remainder would call it sweeping.
  for (const double t : {2.4, 10.0, -1.0}) EXPECT_FALSE(update_aura::sweeping(t)) << t;
  EXPECT_DOUBLE_EQ(update_aura::SUCCESS_END, 2.35);
}

Look look(double warmth, std::optional<double> success = std::nullopt, double progress = 0.0) {
  return {.colours = {QColor("#8FB8FF"), QColor("#C4A8FF"), QColor("#FFD89A")},
          .muted = QColor("#6B7280"),
          .done = QColor("#81C784"),
          .warmth = warmth,
          .progress = progress,
          .success = success};
}

TEST(UpdateAura, TheLooksMotesRingsAndStrength) {
  // A set motes value wins over ambient; ambient decides between 1 and 0 when motes is empty.
  EXPECT_EQ(Look{.ambient = true}.mote_level(), 1.0);
  EXPECT_EQ(Look{.ambient = false}.mote_level(), 0.0);
  EXPECT_EQ((Look{.ambient = true, .motes = 0.3}).mote_level(), 0.3);
  EXPECT_EQ((Look{.ambient = false, .motes = 0.3}).mote_level(), 0.3);

  const Look warm = look(1.0), cold = look(0.0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(warm.ring(i).rgb(), warm.colours[static_cast<std::size_t>(i)].rgb()) << i;
    EXPECT_EQ(warm.ring(i).alpha(), 255);
    EXPECT_EQ(cold.ring(i).rgb(), cold.muted.rgb()) << i;
  }
  const QColor base0 = warm.ring(0), base1 = warm.ring(1);
  auto toward = [&](const QColor& from, double f) { return update_aura::mix(from, warm.done, f); };
  EXPECT_EQ(look(1.0, 0.4).ring(0), base0);
  // Ring 0 turns up to 0.7 of the way to the done colour, with half of that at 0.75 s; the other
  // two stop at 0.35. Past the end the amount is held.
  EXPECT_EQ(look(1.0, 0.75).ring(0), toward(base0, 0.35));
  EXPECT_EQ(look(1.0, 1.0).ring(0), toward(base0, 0.7));
  EXPECT_EQ(look(1.0, 3.0).ring(0), toward(base0, 0.7));
  EXPECT_EQ(look(1.0, 3.0).ring(1), toward(base1, 0.35));
  EXPECT_EQ(look(1.0, 1.0).ring(2), toward(warm.ring(2), 0.35));

  EXPECT_DOUBLE_EQ(look(1.0, std::nullopt, 0.0).strength(), 0.55);
  EXPECT_DOUBLE_EQ(look(1.0, std::nullopt, 1.0).strength(), 1.0);
  EXPECT_DOUBLE_EQ(look(0.0, std::nullopt, 1.0).strength(), 0.45);
  // Once there is a success the progress of 0.1 no longer dims the light; warmth alone sets it, as
  // in 0.45 + 0.55 × 0.4 = 0.67.
  for (const double warmth : {0.0, 0.4, 1.0})
    EXPECT_DOUBLE_EQ(look(warmth, 0.2, 0.1).strength(), 0.45 + 0.55 * warmth) << warmth;
}

}  // namespace
