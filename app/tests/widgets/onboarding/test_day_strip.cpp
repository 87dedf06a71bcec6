// The week step's day strip: the dates and marks of each first day around month ends, the
// slides (far ones in front), when chips jump, turning back mid-slide, and the four chip looks.
#include <gtest/gtest.h>

#include <memory>

#include "look/anim.h"
#include "look/theme.h"
#include "tests/support/app_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/onboarding/day_strip.h"
#include "widgets/onboarding/onboarding_common.h"

namespace {

using widgets::onboarding::DayChip;
using widgets::onboarding::DayStrip;

class Strip : public widget_test::MotionTest {};

// The result is dereferenced at once, so the text must be a valid ISO date and time with its
// offset.
timefmt::AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

// The chips left to right as "Sun 14", with a "*" for today and a "^" for the first-day mark.
std::vector<std::string> shown(const DayStrip& strip) {
  // Each chip is filed by where it stands and not by its place in chips(), which runs from Monday
  // at 0 to Sunday at 6.
  std::vector<std::string> out(7);
  for (DayChip* c : strip.chips()) {
    // Whole division by the 78 px pitch: x 468 gives slot 6. It holds only for chips at rest,
    // since one in mid-slide would count as the slot to its left or even fall outside the seven.
    const int s = c->x() / (DayStrip::CHIP_W + DayStrip::GAP);
    out[static_cast<std::size_t>(s)] = (c->name() + " " + c->number()).toStdString() + (c->today() ? "*" : "") +
                                       (c->first() ? "^" : "");
  }
  return out;
}

TEST_F(Strip, DatesAndMarksOfEachFirstDay) {
  DayStrip strip;
  // Seven pitches of 78 make 546, less the 8 px gap that does not follow the last chip.
  EXPECT_EQ(strip.size(), QSize(538, 70));
  EXPECT_EQ(strip.first(), QStringLiteral("sun"));
  EXPECT_TRUE(strip._anims().empty());
  // Sunday is the last entry of chips() yet stands leftmost, because a new strip begins its week
  // on Sunday.
  EXPECT_EQ(strip.chips()[6]->pos(), QPoint(0, 0));
  for (int s = 0; s < 7; ++s) EXPECT_EQ(DayStrip::slot(s), QPoint(78 * s, 0));
  struct Case {
    const char* now;
    const char* day;
    std::vector<std::string> want;
  };
  // The strip shows the week that holds `now`. 14 June 2026 is a Sunday, so it opens a Sunday week
  // but closes the Monday week that began on the 8th. The two 1 June cases fall on another date in
  // UTC, 2 June and 31 May, so today must come from the local date. "Mon" and the empty text fall
  // back to Sunday: only the exact lower-case key selects Monday.
  const Case cases[] = {
      {"2026-06-14T10:00:00+02:00", "sun",
       {"Sun 14*^", "Mon 15", "Tue 16", "Wed 17", "Thu 18", "Fri 19", "Sat 20"}},
      {"2026-06-14T10:00:00+02:00", "mon", {"Mon 8^", "Tue 9", "Wed 10", "Thu 11", "Fri 12", "Sat 13", "Sun 14*"}},
      {"2026-06-01T23:30:00-05:00", "sun", {"Sun 31^", "Mon 1*", "Tue 2", "Wed 3", "Thu 4", "Fri 5", "Sat 6"}},
      {"2026-06-01T00:10:00+13:45", "mon", {"Mon 1*^", "Tue 2", "Wed 3", "Thu 4", "Fri 5", "Sat 6", "Sun 7"}},
      {"2026-06-14T10:00:00+02:00", "Mon", {"Sun 14*^", "Mon 15", "Tue 16", "Wed 17", "Thu 18", "Fri 19", "Sat 20"}},
      {"2026-06-14T10:00:00+02:00", "", {"Sun 14*^", "Mon 15", "Tue 16", "Wed 17", "Thu 18", "Fri 19", "Sat 20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.now) + " " + c.day);
    // One strip serves all cases, so marks or numbers left from the case before would show. It is
    // never made visible, so the chips are in their final slots when they are read.
    strip.set_first(QString::fromUtf8(c.day), {.now = at(c.now)});
    EXPECT_EQ(shown(strip), c.want);
    EXPECT_EQ(strip.chips()[6]->accessibleName(), QStringLiteral("Sun ") + strip.chips()[6]->number());
  }
  // order() lists weekday indexes from left to right. The last case fell back to Sunday, hence 6
  // in front.
  EXPECT_EQ(strip.order(), (std::array<int, 7>{6, 0, 1, 2, 3, 4, 5}));
}

TEST_F(Strip, ChangingTheFirstDaySlidesEveryChip) {
  auto strip = widget_test::shown<DayStrip>();
  const auto now = at("2026-06-14T10:00:00+02:00");
  // The chips already stand in the Sunday order, so this sets the dates and starts no slide.
  strip->set_first(QStringLiteral("sun"), {.now = now});
  EXPECT_TRUE(strip->_anims().empty());
  strip->set_first(QStringLiteral("mon"), {.now = now});
  EXPECT_EQ(strip->order(), (std::array<int, 7>{0, 1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(strip->_anims().size(), 7u);
  int far = 0;
  // Sunday crosses six slots, 6 × 78 = 468 px, while each other chip moves one slot to the left.
  // The long way gets the longer, smoother slide, and the short ones overshoot a little and
  // settle.
  for (const auto& a : strip->_anims()) {
    ASSERT_TRUE(a && a->state() == QAbstractAnimation::Running);
    auto* chip = static_cast<DayChip*>(a->targetObject());
    const int distance = std::abs(a->endValue().toPoint().x() - a->startValue().toPoint().x());
    if (chip == strip->chips()[6]) {
      ++far;
      EXPECT_EQ(distance, 468);
      EXPECT_EQ(a->duration(), 460);
      EXPECT_EQ(a->easingCurve().type(), QEasingCurve::InOutCubic);
    } else {
      EXPECT_EQ(distance, 78);
      EXPECT_EQ(a->duration(), 380);
      EXPECT_EQ(a->easingCurve().type(), QEasingCurve::OutBack);
    }
  }
  EXPECT_EQ(far, 1);
  // The far chip passes in front.
  QWidget* top = nullptr;
  // Qt keeps child widgets in stacking order, so the last chip met in this walk is the one in
  // front.
  for (QObject* child : strip->children())
    if (auto* chip = dynamic_cast<DayChip*>(child)) top = chip;
  EXPECT_EQ(top, strip->chips()[6]);
  // The dates move with the chips at once.
  EXPECT_EQ(strip->chips()[0]->number(), QStringLiteral("8"));
  // Turned back half way: every chip heads home from where it stands.
  for (const auto& a : strip->_anims()) widget_test::hold(a, 200);
  std::vector<QPoint> stood;
  for (DayChip* c : strip->chips()) stood.push_back(c->pos());
  // A copy is needed, because set_first puts new animations in the strip's own list. An entry that
  // reads null belongs to an animation already deleted, which counts as stopped.
  const auto previous = strip->_anims();
  strip->set_first(QStringLiteral("sun"), {.now = now});
  for (const auto& a : previous) EXPECT_TRUE(!a || a->state() == QAbstractAnimation::Stopped);
  // Turning back must not make a chip jump: each is still where it stood, and the next check shows
  // that its new slide starts there.
  for (std::size_t w = 0; w < 7; ++w) EXPECT_EQ(strip->chips()[w]->pos(), stood[w]);
  for (const auto& a : strip->_anims()) EXPECT_EQ(a->startValue().toPoint(), static_cast<QWidget*>(a->targetObject())->pos());
  widget_test::finish_animations(*strip);
  EXPECT_EQ(shown(*strip), (std::vector<std::string>{"Sun 14*^", "Mon 15", "Tue 16", "Wed 17", "Thu 18", "Fri 19", "Sat 20"}));
}

TEST_F(Strip, ChipsJumpWhenTheyCannotBeSeenMoving) {
  const auto now = at("2026-06-14T10:00:00+02:00");
  {
    DayStrip hidden;
    hidden.set_first(QStringLiteral("mon"), {.now = now});
    EXPECT_TRUE(hidden._anims().empty());
    // Without a slide Sunday still has to reach the last slot, 6 × 78.
    EXPECT_EQ(hidden.chips()[6]->pos(), QPoint(468, 0));
  }
  auto strip = widget_test::shown<DayStrip>();
  strip->set_first(QStringLiteral("mon"), {.animate = false, .now = now});
  EXPECT_TRUE(strip->_anims().empty());
  // The strip is now in the Monday order, so the next change would slide all seven chips if
  // reduced motion were not set.
  app_testing::ScopedEnv calm(anim::REDUCE_MOTION_ENV, "1");
  strip->set_first(QStringLiteral("sun"), {.now = now});
  EXPECT_TRUE(strip->_anims().empty());
  EXPECT_EQ(shown(*strip)[0], "Sun 14*^");
}

TEST_F(Strip, TwoHundredPixelsIsNear) {
  auto strip = widget_test::shown<DayStrip>();
  const auto now = at("2026-06-14T10:00:00+02:00");
  // The limit belongs to the near side: 200 px still takes 380 ms, and one pixel more takes 460.
  for (const auto& [distance, ms] : {std::pair{200, 380}, std::pair{201, 460}}) {
    // Back to rest without a slide, so that the other six chips have nowhere to go.
    strip->set_first(QStringLiteral("sun"), {.animate = false, .now = now});
    DayChip* monday = strip->chips()[0];  // slot 1, at x = 78
    monday->move(78 + distance, 0);
    // The first day is the same as before, yet the displaced chip slides home. What starts a slide
    // is the gap between a chip's place and its slot, not a change of day.
    strip->set_first(QStringLiteral("sun"), {.now = now});
    ASSERT_EQ(strip->_anims().size(), 1u) << distance;
    EXPECT_EQ(strip->_anims()[0]->duration(), ms) << distance;
  }
}

TEST_F(Strip, FourChipLooks) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor accent(t.accent);
  struct Look {
    bool today, first;
  };
  for (const Look& l : {Look{false, false}, Look{false, true}, Look{true, false}, Look{true, true}}) {
    SCOPED_TRACE(testing::Message() << "today " << l.today << " first " << l.first);
    DayChip chip;
    chip.set_day(QStringLiteral("Sun"), QStringLiteral("14"), l.today, l.first);
    const QImage img = widget_test::paint(chip);
    // The outline's middle on the left edge, the fill inside, the today dot.
    const QColor edge = img.pixelColor(1, 45);
    if (l.first) {
      // The two tolerances differ on purpose: a first-day edge must be within 40 of the accent,
      // and any other must miss it by more than 60, so an in-between colour fails in both cases.
      EXPECT_TRUE(look_test::near_color(edge, accent, 40));
    } else {
      EXPECT_FALSE(look_test::near_color(edge, accent, 60)) << edge.name(QColor::HexArgb).toStdString();
    }
    // Every look has an outline. Only its colour tells the first day apart.
    EXPECT_GT(edge.alpha(), 100);
    // The fill depends on today alone, so a first day that is not today keeps the plain panel
    // colour.
    const QColor fill = l.today ? widgets::onboarding::_alpha(t.accent, 46) : controls::_color(t.panel_soft);
    EXPECT_TRUE(widget_test::near_ink(img.pixelColor(12, 56), fill));
    // The dot is compared exactly, so the pixel must be fully covered by the accent, and the
    // comparison must be false on days other than today.
    EXPECT_EQ(img.pixelColor(35, 62) == accent, l.today);
  }
}

TEST_F(Strip, DeletedMidSlide) {
  auto strip = widget_test::shown<DayStrip>();
  strip->set_first(QStringLiteral("mon"));
  for (const auto& a : strip->_anims()) widget_test::hold(a, 100);
  // Nothing is expected in words: the test passes if deleting the strip under seven unfinished
  // slides, and then handling the events still queued, does not crash.
  strip.reset();
  QApplication::processEvents();
}

}  // namespace
