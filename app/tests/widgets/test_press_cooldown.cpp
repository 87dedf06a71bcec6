// The rest after a press: whole seconds left, rounded up, per key, over a clock the test moves.
#include <gtest/gtest.h>

#include "tests/widgets/press_cooldown_test_support.h"
#include "widgets/press_cooldown.h"

namespace {

// Checks a per-key countdown by pressing a key, moving the fixture's clock with at(), and reading
// back what is left. at() takes the time since the test began, not a step.
class PressCooldown : public press_cooldown_testing::ClockTest {};

TEST_F(PressCooldown, CountsWholeSecondsUp) {
  EXPECT_EQ(press_cooldown::cooldown_left("sync"), 0) << "never pressed";
  press_cooldown::_press("sync");
  // Rounding up ignores a last sliver: at 29.998 s the remaining 0.002 s still reads 1, at 29.9995
  // s the remaining 0.0005 s reads 0.
  const struct {
    double after;
    int left;
  } cases[] = {{0.0, 30}, {0.5, 30}, {1.0005, 29}, {15.2, 15}, {29.998, 1}, {29.9995, 0}, {30.0, 0}, {3600.0, 0}};
  for (const auto& c : cases) {
    at(c.after);
    EXPECT_EQ(press_cooldown::cooldown_left("sync"), c.left) << c.after << " s after the press";
  }
}

TEST_F(PressCooldown, APressDuringTheRestStartsItAgainAndKeysStayApart) {
  press_cooldown::_press("sync");
  at(10.0);
  EXPECT_EQ(press_cooldown::cooldown_left("sync"), 20);
  press_cooldown::_press("sync");
  EXPECT_EQ(press_cooldown::cooldown_left("sync"), 30);
  EXPECT_EQ(press_cooldown::cooldown_left("updates"), 0);
  EXPECT_EQ(press_cooldown::cooldown_left("calendar:7"), 0);
  press_cooldown::_press("calendar:7");
  at(25.0);
  EXPECT_EQ(press_cooldown::cooldown_left("sync"), 15);
  EXPECT_EQ(press_cooldown::cooldown_left("calendar:7"), 15);
  // Asking about "updates" stored nothing; only the two pressed keys have entries.
  EXPECT_EQ(press_cooldown::_pressed_at().size(), 2u);
}

TEST_F(PressCooldown, AClockBehindThePressGivesTheWholeRest) {
  at(5.0);
  press_cooldown::_press("updates");
  at(0.0);
  // Unclamped this would be 30 + 5 = 35.
  EXPECT_EQ(press_cooldown::cooldown_left("updates"), 30);
}

}  // namespace
