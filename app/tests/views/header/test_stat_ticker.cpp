// The compact header's stat ticker: its items, width, turning and timer, and its painting.
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include "look/theme.h"
#include "tests/views/header/header_test_support.h"
#include "views/header/stat_ticker.h"
#include "widgets/insights_marks.h"
#include "widgets/overview.h"
#include "widgets/plain.h"

namespace {

using header_test::EventCounter;
using look_test::near_color;

// The streak is left out because it isn't one of the stats: ticker_items() takes it as a separate
// argument. Fields not set here keep their defaults.
models::OverviewStats numbers(std::int64_t left, std::int64_t due, std::int64_t overdue) {
  models::OverviewStats s;
  s.remaining_today_minutes = left;
  s.due_today_count = due;
  s.overdue_count = overdue;
  return s;
}

// The defaults let a test that cares about keys and order leave out the rest. fromLatin1 suffices
// because the texts passed are ASCII.
TickerItem item(const char* key, const char* value = "1", const char* caption = "things", const QString& color = "#FF0000") {
  return {QString::fromLatin1(key), QString::fromLatin1(value), QString::fromLatin1(caption), color};
}

// The first three colours are pure red, blue and green, so the painting test can tell two
// overlapping items apart by colour channel. Several tests also rely on the order: one turn from
// "left" must reach "due".
std::vector<TickerItem> four() {
  return {item("left", "1h", "left today", "#FF0000"), item("due", "3", "due today", "#0000FF"),
          item("overdue", "2", "overdue", "#00FF00"), item("streak", "4", "day streak", "#FF9F43")};
}

// Sends the release alone, with no press before it, straight to the widget. sendEvent() is
// synchronous, so the ticker has already reacted when this returns. The same point serves as local
// and global position.
void release(StatTicker& t, Qt::MouseButton button, QPointF at) {
  QMouseEvent e(QEvent::MouseButtonRelease, at, at, button, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&t, &e);
}

TEST(TickerItems, TheNonZeroNumbersInOrderOrAllClear) {
  const theme::ColorVars& c = theme::colors();
  struct Case {
    std::int64_t left, due, overdue, streak;
    std::vector<TickerItem> want;
  };
  // A zero drops its item and the rest close up in a fixed order; "clear" stands in when nothing
  // is left. 95 minutes is 60 + 35, hence "1h 35m", while 45 shows no hour part. The streak's
  // colour is spelled out in the first row and taken from the constant in the third, so both
  // passing means they agree.
  const std::vector<Case> cases = {
      {95, 3, 0, 4,
       {{"left", "1h 35m", "left today", c.TODAY}, {"due", "3", "due today", c.TEXT},
        {"streak", "4", "day streak", "#FF9F43"}}},
      {45, 0, 2, 0, {{"left", "45m", "left today", c.TODAY}, {"overdue", "2", "overdue", c.DANGER}}},
      {0, 0, 0, 12, {{"streak", "12", "day streak", insights_marks::STREAK_COLOR}}},
      {0, 0, 0, 0, {{"clear", "All clear", "for today", c.SUCCESS}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.left);
    EXPECT_EQ(ticker_items(numbers(k.left, k.due, k.overdue), k.streak), k.want);
  }
}

TEST(StatTicker, WidthIsTheWidestItemWithRoomForTheDots) {
  StatTicker t;
  const QFontMetrics vm(overview::_font(13, QFont::Bold, t.font())), cm(overview::_font(12, QFont::DemiBold, t.font()));
  // An item's text is its value, a 5 px gap and its caption, measured in two different fonts, so
  // the widest item can't be found by counting characters.
  auto advance = [&](const TickerItem& i) { return vm.horizontalAdvance(i.value) + 5 + cm.horizontalAdvance(i.caption); };
  const std::vector<TickerItem> all = four();
  for (std::size_t n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const std::vector<TickerItem> items(all.begin(), all.begin() + static_cast<long>(n));
    int widest = 0;
    for (const auto& i : items) widest = std::max(widest, advance(i));
    // Indexed by the number of items. One item needs no dots; from two on the room is 7 px a dot
    // plus 5, so 2 × 7 + 5 = 19 and 4 × 7 + 5 = 33.
    const int dots[] = {0, 0, 19, 26, 33};
    t.set_items(items);
    EXPECT_EQ(t.width(), widest + 26 + dots[n]);
    // Equal limits mean the width is fixed, so a layout can't stretch or squeeze the ticker as
    // items turn.
    EXPECT_EQ(t.minimumWidth(), t.maximumWidth());
  }
  t.set_items({});
  EXPECT_EQ(t.width(), 31);  // four empty texts: 0 + 5 + 0 + 26
  StatTicker fresh;
  const int before = fresh.maximumWidth();
  fresh.set_items({});
  EXPECT_EQ(fresh.maximumWidth(), before);  // an equal (empty) list fixes nothing
}

TEST(StatTicker, SetItemsKeepsTheShownKeyAndDescribesTheList) {
  StatTicker t;
  t.set_items(four());
  // Moves off the first item, so that keeping the shown key can be told from falling back to index
  // 0.
  t.advance();
  ASSERT_EQ(t.current()->key, "due");
  EXPECT_EQ(t.accessibleName(), "3 due today");
  EXPECT_EQ(t.toolTip(), plain::plain_tooltip("1h left today\n3 due today\n2 overdue\n4 day streak"));

  // Unchanged: nothing happens, no paint arrives.
  t.move(900, 700);
  t.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
  // Lets the paints that follow the first exposure arrive before counting starts; otherwise they
  // would be blamed on set_items().
  QTest::qWait(50);
  EventCounter paints(QEvent::Paint);
  t.installEventFilter(&paints);
  const QString tip = t.toolTip();
  t.set_items(four());
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.count, 0);
  EXPECT_EQ(t.index(), 1);
  EXPECT_EQ(t.toolTip(), tip);

  // The shown key elsewhere, with new texts, stays on show; the slide under way ends.
  std::vector<TickerItem> moved = {item("streak", "5", "day streak"), item("due", "7", "due today")};
  t.set_items(moved);
  EXPECT_EQ(t.index(), 1);
  EXPECT_EQ(t.current()->value, "7");
  EXPECT_EQ(t.accessibleName(), "7 due today");
  EXPECT_EQ(t.phase(), 1.0);
  EXPECT_FALSE(t.previous());
  EXPECT_EQ(t.slide(), nullptr);

  // A missing key shows the first.
  t.set_items({item("left", "9m", "left today"), item("overdue", "1", "overdue")});
  // The shown key was "due" at index 1, which is still a valid index in the new list. Expecting 0
  // shows that a lost key goes back to the start instead of keeping its position.
  EXPECT_EQ(t.index(), 0);

  t.set_items({});
  EXPECT_FALSE(t.current());
  EXPECT_EQ(t.accessibleName(), "");
  EXPECT_EQ(t.toolTip(), plain::plain_tooltip(""));
  EXPECT_FALSE(t.is_running());
  // Turning an empty list must do nothing; wrapping the index by a size of zero would be a
  // division by zero.
  t.advance();
  EXPECT_FALSE(t.current());
}

TEST(StatTicker, TimerRunsOnlyWhenVisibleUnheldWithTwoItems) {
  struct Case {
    const char* name;
    std::size_t items;
    bool shown, held, running;
  };
  // The first three cases each break one condition and meet the others, so a failure points at
  // that condition. The last has exactly two items, the least that can turn.
  for (const Case& c : std::vector<Case>{{"too few", 1, true, false, false},
                                         {"hidden", 4, false, false, false},
                                         {"held", 4, true, true, false},
                                         {"running", 2, true, false, true}}) {
    SCOPED_TRACE(c.name);
    StatTicker t;
    const auto all = four();
    t.set_items(std::vector<TickerItem>(all.begin(), all.begin() + static_cast<long>(c.items)));
    t.move(900, 700);  // away from where the pointer rests
    if (c.shown) t.show();
    if (c.held) header_test::point_at(t, true);
    EXPECT_EQ(t.is_running(), c.running);
    EXPECT_EQ(t.timer()->interval(), 3800);
  }
  StatTicker t;
  t.set_items(four());
  t.move(900, 700);
  t.show();
  header_test::point_at(t, true);
  ASSERT_FALSE(t.is_running());
  header_test::point_at(t, false);
  EXPECT_TRUE(t.is_running());
  // Letting go starts a nearly full 3800 ms wait; the 300 ms of slack covers timer coarseness and
  // a slow machine.
  EXPECT_GT(t.timer()->remainingTime(), 3500);
  // A changed list keeps the schedule: the timer is not restarted.
  QTest::qWait(120);
  // After the 120 ms wait this is clearly below the full interval, so a restart by set_items()
  // would push the remaining time back above it and fail the check.
  const int left = t.timer()->remainingTime();
  t.set_items({item("due", "8", "due today"), item("streak", "2", "day streak")});
  EXPECT_TRUE(t.is_running());
  EXPECT_LE(t.timer()->remainingTime(), left);
  // Hiding mid-slide stops the timer and ends the slide.
  t.advance();
  ASSERT_TRUE(t.slide());
  ASSERT_TRUE(t.previous());
  t.hide();
  EXPECT_FALSE(t.is_running());
  EXPECT_EQ(t.phase(), 1.0);
  EXPECT_FALSE(t.previous());
  header_test::drop_stopped_animations();
  EXPECT_EQ(t.slide(), nullptr);
  // The pointer isn't over the ticker and two items remain, so showing it is enough to start the
  // timer again.
  t.show();
  EXPECT_TRUE(t.is_running());
}

TEST(StatTicker, ALeftReleaseInsideTurnsAndASecondTurnRestartsTheSlide) {
  StatTicker t;
  t.set_items(four());
  t.show();
  // Holding the ticker stops its timer, so the turns checked below come from the clicks and
  // advance() alone.
  header_test::point_at(t, true);
  release(t, Qt::RightButton, QPointF(5, 5));
  // A widget that took the press also gets the release when the pointer has left it, so a position
  // 3 px past the right edge can really arrive and must not turn the item.
  release(t, Qt::LeftButton, QPointF(t.width() + 3, 5));
  EXPECT_EQ(t.index(), 0);
  release(t, Qt::LeftButton, QPointF(5, 5));
  EXPECT_EQ(t.index(), 1);
  EXPECT_FALSE(t.is_running());  // held: the click turns, the timer stays stopped
  EXPECT_EQ(t.previous()->key, "left");
  EXPECT_EQ(t.phase(), 0.0);
  // A QPointer turns null when its object is deleted, which lets the test see below that the
  // replaced slide is gone and not merely stopped.
  QPointer<QVariantAnimation> first = t.slide();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->duration(), 420);
  EXPECT_EQ(first->easingCurve().type(), QEasingCurve::OutCubic);
  // The argument is the phase to reach, not a share of the duration: under OutCubic, 0.4 of the
  // time would already give 1 − 0.6³ = 0.784.
  header_test::hold_at(first, 0.4);
  EXPECT_NEAR(t.phase(), 0.4, 0.01);
  t.advance();  // within the slide: the arriving item leaves, the next starts from 0
  EXPECT_EQ(t.previous()->key, "due");
  EXPECT_EQ(t.current()->key, "overdue");
  EXPECT_EQ(t.phase(), 0.0);
  header_test::drop_stopped_animations();
  EXPECT_FALSE(first);
  EXPECT_TRUE(t.slide());

  StatTicker single;
  single.set_items({item("clear", "All clear", "for today")});
  single.show();
  release(single, Qt::LeftButton, QPointF(5, 5));
  EXPECT_EQ(single.index(), 0);
  EXPECT_FALSE(single.slide());
}

class TickerPaint : public look_test::LookTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TickerPaint, ChipSlideAndDots) {
  theme::set_tahoe(GetParam());
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  const theme::ThemeTokens& tk = theme::current_tokens();
  StatTicker t;
  t.set_items(four());
  // The width was fixed by set_items(), but no layout gives this ticker its height, so it is set
  // by hand before painting.
  t.resize(t.width(), StatTicker::HEIGHT);
  const int w = t.width();

  // Chip fill low in the middle, where no text is; the outline stronger under the pointer.
  QImage idle = widget_test::paint(t);
  EXPECT_TRUE(near_color(idle.pixelColor(w / 2, 25), overview::_qc(tk.chip), 3));
  const int idle_edge = idle.pixelColor(w / 2, 0).alpha();
  header_test::point_at(t, true);
  QImage lit = widget_test::paint(t);
  EXPECT_GT(lit.pixelColor(w / 2, 0).alpha(), idle_edge);
  header_test::point_at(t, false);

  // Dots: 7 px apart, the rightmost centred at the chip's right − 11, the current in its colour.
  const double right = (w - 0.5) - 11;
  for (int i = 0; i < 4; ++i) {
    // Subtracting 0.5 turns a centre coordinate into the index of the pixel centred there. The
    // rightmost dot at w − 11.5 is read at w − 12, the leftmost, 21 px further left, at w − 33.
    const QColor got = idle.pixelColor(static_cast<int>(right - (3 - i) * 7 - 0.5), 13);
    if (i == 0) {
      EXPECT_TRUE(near_color(got, QColor("#FF0000"), 40)) << i;
    } else {
      QColor dim = overview::_qc(tk.text_dim);
      dim.setAlphaF(0.55);
      EXPECT_TRUE(near_color(got, dim, 40)) << i;
    }
  }
  // Between two dots, the chip.
  EXPECT_TRUE(near_color(idle.pixelColor(static_cast<int>(right - 3.5 - 0.5), 13), overview::_qc(tk.chip), 6));

  // Half-way: the leaving item (red) 9.45 up, the arriving one (blue) 9.45 down, both at 0.5.
  const QFontMetrics vm(overview::_font(13, QFont::Bold, t.font()));
  // The text starts at x = 13 and the caption 5 px after the value, so 2 px of slack catches the
  // value's soft edge and still stops short of the caption.
  const int value_end = 13 + vm.horizontalAdvance("1h") + 2;
  const header_test::Ink rest = header_test::ink_of(idle, 0, 0, value_end);
  ASSERT_GT(rest.pixels, 0);
  t.advance();
  header_test::hold_at(t.slide(), 0.5);
  ASSERT_NEAR(t.phase(), 0.5, 0.01);
  const QImage mid = widget_test::paint(t);
  const header_test::Ink leaving = header_test::ink_of(mid, 0, 0, value_end);
  // Channel 2 is blue and channel 0 red, so the two values can be measured separately although
  // they share the same columns in mid-slide.
  const header_test::Ink arriving = header_test::ink_of(mid, 2, 0, 13 + vm.horizontalAdvance("3") + 2);
  ASSERT_GT(leaving.pixels, 0);
  ASSERT_GT(arriving.pixels, 0);
  EXPECT_LT(leaving.mean_y, rest.mean_y - 5);
  EXPECT_GT(arriving.mean_y, rest.mean_y + 5);
  // Half of 255 is about 128; the bounds of 100 and 170 leave room for text smoothing and the fill
  // beneath, yet exclude an item painted at full strength.
  EXPECT_LE(leaving.strongest_alpha, 170);  // half the ink over the chip's fill
  EXPECT_GE(leaving.strongest_alpha, 100);
  // Almost arrived: the leaving item at opacity 0.01 is not painted at all.
  header_test::hold_at(t.slide(), 0.99);
  EXPECT_EQ(header_test::ink_of(widget_test::paint(t), 0, 0, value_end).pixels, 0);
}

// The parameter goes to theme::set_tahoe(), so the same pixel checks must hold with it on and off.
INSTANTIATE_TEST_SUITE_P(BothLooks, TickerPaint, ::testing::Values(true, false));

}  // namespace
