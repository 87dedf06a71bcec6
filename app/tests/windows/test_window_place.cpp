// Where a top-level window opens: a saved place counts only where its top edge lies on a
// screen, and a window opens beside another on that window's screen.
#include <gtest/gtest.h>

#include "windows/window_place.h"

namespace {

using window_place::beside;
using window_place::on_a_screen;

// Feeds fixed rectangles to the two placement functions and compares the answers, with no window
// shown and no real screen asked. The first test decides whether a saved place still counts
// against a list of screen areas; the second computes where a window goes next to an anchor. Both
// run through tables whose rows are independent, and a failing row prints its own description.
TEST(WindowPlace, ASavedPlaceCountsOnlyWhereItsTopEdgeLiesOnAScreen) {
  const QRect laptop(0, 0, 1280, 800);
  const QRect right_of_it(1280, 0, 1920, 1080);
  // The two rows that cross a side edge bracket how much of the top edge must remain. From -400, a
  // width of 520 leaves 120 px on the laptop and counts; from 1200, 80 px are left and it does
  // not.
  struct Case {
    const char* what;
    QRect place;
    std::vector<QRect> areas;
    bool on;
  } cases[] = {
      {"inside", {100, 100, 520, 680}, {laptop}, true},
      {"its bottom below the screen", {100, 500, 520, 680}, {laptop}, true},
      {"its left part off the screen", {-400, 100, 520, 680}, {laptop}, true},
      {"a sliver of its top edge left", {1200, 100, 520, 680}, {laptop}, false},
      {"right of a 1280 px screen", {3000, 200, 520, 680}, {laptop}, false},
      {"the same on a second screen there", {3000, 200, 520, 680}, {laptop, right_of_it}, true},
      {"above the screen, its title bar out of reach", {100, -300, 520, 680}, {laptop}, false},
      {"below the screen", {100, 900, 520, 680}, {laptop}, false},
      {"no screen at all", {100, 100, 520, 680}, {}, false},
      {"empty", {100, 100, 0, 0}, {laptop}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(on_a_screen(c.place, c.areas), c.on) << c.what;
}

TEST(WindowPlace, BesideTheAnchorOnItsScreenOverlappingItOnlyAsTheScreenNeeds) {
  const QSize size(520, 680);
  const QMargins frame(1, 24, 1, 1);  // a title bar and thin borders
  const QRect wide(0, 0, 1920, 1080);
  const QRect laptop(0, 0, 1280, 800);
  struct Case {
    const char* what;
    QRect anchor, area;
    // The frame is added around this rectangle. In the first row the anchor ends at 100 + 1000 =
    // 1100, and 1113 is that plus a gap of 12 and the left border of 1.
    QRect expected;  // the content area
  } cases[] = {
      {"room on the right", {100, 50, 1000, 800}, wide, {1113, 74, 520, 680}},
      {"room on the left only", {700, 50, 1000, 800}, wide, {167, 74, 520, 680}},
      {"no room beside, more on the left: at the left edge", {150, 40, 1126, 750}, laptop, {1, 64, 520, 680}},
      {"no room beside, more on the right: at the right edge", {4, 40, 1126, 750}, laptop, {759, 64, 520, 680}},
      {"an anchor low on the screen: kept inside it", {100, 600, 1000, 400}, wide, {1113, 399, 520, 680}},
      {"a second screen's anchor stays on it", {2000, 100, 1000, 800}, {1920, 0, 1920, 1080}, {3013, 124, 520, 680}},
      {"a screen lower than the window: cut to it", {0, 0, 600, 500}, {0, 0, 1280, 600}, {613, 24, 520, 575}},
  };
  for (const Case& c : cases) EXPECT_EQ(beside(c.anchor, size, frame, c.area), c.expected) << c.what;
}

}  // namespace
