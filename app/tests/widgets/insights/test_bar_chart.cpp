// The week chart: its boxes per column, when new days ease in, the column under the pointer and
// its tooltip, and the colours its bars and stubs are painted in.
#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QToolTip>

#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/insights/bar_chart.h"

namespace {

using date::March;
using date::year;
using insights::DayBar;
using look_test::near_color;

// Expected positions are written to three decimals, such as 71.333 for 71.3333, so boxes are
// compared within a hundredth of a pixel.
constexpr double kTol = 0.01;

// A week from Monday 3 March 2025; `minutes` holds (done, planned) per day.
std::vector<DayBar> week(const std::vector<std::pair<int, int>>& minutes, int today = -1) {
  std::vector<DayBar> days;
  const date::sys_days monday = date::sys_days(year(2025) / March / 3);
  for (std::size_t i = 0; i < minutes.size(); ++i) {
    DayBar d;
    d.day = date::year_month_day(monday + date::days(static_cast<int>(i)));
    d.label = std::string(insights::WEEKDAYS[i % 7]);
    d.done_minutes = minutes[i].first;
    // Any day with minutes counts 2 tasks and a day without counts 0; tests that care about the
    // count overwrite it afterwards.
    d.done_count = minutes[i].first ? 2 : 0;
    d.planned_minutes = minutes[i].second;
    d.is_today = static_cast<int>(i) == today;
    // With the default today of -1 no day is marked today or future. With today = 1, every day
    // from index 2 on is future.
    d.is_future = today >= 0 && static_cast<int>(i) > today;
    days.push_back(d);
  }
  return days;
}

// Compares edges, not sizes. QRectF's right and bottom are the true edges, without the one-pixel
// offset of the integer QRect.
void expect_rect(const QRectF& got, double left, double top, double right, double bottom) {
  EXPECT_NEAR(got.left(), left, kTol);
  EXPECT_NEAR(got.top(), top, kTol);
  EXPECT_NEAR(got.right(), right, kTol);
  EXPECT_NEAR(got.bottom(), bottom, kTol);
}

// The scale of 180 equals Wednesday's 120 + 60 minutes, so that column fills the plot from 166 up
// to 24. Its done part is 142 × 120 / 180 = 94.667 high and ends at 71.333, where the planned box
// begins. Slots are 700 / 7 = 100 wide, so column 2 is centred on 250 and its 38 px bar runs from
// 231 to 269.
TEST(BarChartLayout, TheWorkedExample) {
  const auto l = bar_chart::layout(week({{30, 0}, {0, 0}, {120, 60}, {0, 0}, {0, 0}, {0, 0}, {10, 0}}), 700, 190, 1.0);
  EXPECT_EQ(l.base_y, 166);
  EXPECT_EQ(l.plot_top, 24);
  EXPECT_EQ(l.plot_h, 142);
  EXPECT_EQ(l.scale, 180);
  EXPECT_EQ(l.slot_w, 100);
  EXPECT_EQ(l.bar_w, 38);
  EXPECT_EQ(l.radius, 8);
  const auto& c = l.columns[2];
  ASSERT_TRUE(c.done && c.planned);
  expect_rect(*c.done, 231, 71.333, 269, 166);
  expect_rect(*c.planned, 231, 24, 269, 71.333);
  EXPECT_NEAR(c.figure.top(), 3, kTol);
  EXPECT_NEAR(c.figure.bottom(), 23, kTol);
  EXPECT_NEAR(c.name.top(), 170, kTol);
  EXPECT_NEAR(c.name.bottom(), 190, kTol);
  expect_rect(c.backdrop, 203, 0, 297, 190);
  EXPECT_FALSE(c.stub);
  const auto& empty = l.columns[5];
  ASSERT_TRUE(empty.stub);
  EXPECT_FALSE(empty.done || empty.planned);
  // The stub is 16 px wide around the column's centre at 550 and 4 px high, standing on the base
  // line.
  expect_rect(*empty.stub, 542, 162, 558, 166);
}

TEST(BarChartLayout, NarrowEmptyTinyAndLow) {
  const auto narrow = bar_chart::layout(week({{120, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}), 210, 190, 1.0);
  EXPECT_EQ(narrow.slot_w, 30);
  // In a 30 px slot the bar is 0.52 of the slot and the radius half the bar. In the 100 px slots
  // of the worked example, the bar stays at 38 and the radius at 8.
  EXPECT_NEAR(narrow.bar_w, 15.6, 1e-9);
  EXPECT_NEAR(narrow.radius, 7.8, 1e-9);

  const auto empty = bar_chart::layout(week(std::vector<std::pair<int, int>>(7, {0, 0})), 700, 190, 1.0);
  // With no minutes at all the scale is still 60, so heights never divide by zero.
  EXPECT_EQ(empty.scale, 60);
  for (const auto& c : empty.columns) {
    EXPECT_TRUE(c.stub);
    EXPECT_FALSE(c.done || c.planned);
  }

  // One minute against 600: still radius × 1.4 high, also at the very start of an ease.
  for (double eased : {1.0, 0.0}) {
    const auto tiny = bar_chart::layout(week({{600, 0}, {1, 0}}), 700, 190, eased);
    ASSERT_TRUE(tiny.columns[1].done);
    // The true share would be 142 / 600, about 0.24 px. The floor is the radius of 8 × 1.4 = 11.2,
    // and easing does not shrink it, as the pass with eased 0 shows.
    EXPECT_NEAR(tiny.columns[1].done->height(), 11.2, 1e-9);
  }
  // The plot is the height less 48, but at least 10: 57 would leave 9 and is raised to 10, 58
  // leaves exactly 10, and 59 leaves 11.
  EXPECT_EQ(bar_chart::layout(week({{30, 0}}), 100, 57, 1.0).plot_h, 10);
  EXPECT_EQ(bar_chart::layout(week({{30, 0}}), 100, 58, 1.0).plot_h, 10);
  EXPECT_EQ(bar_chart::layout(week({{30, 0}}), 100, 59, 1.0).plot_h, 11);

  // However small a bar, its figure stands clear above it and above its dashed box, inside the
  // chart: a day's minutes (done, planned) beside a big day, at the end and the start of an ease.
  struct Small {
    std::pair<int, int> day;
    double eased;
  };
  // In each case the done bar's own share is under 2 px, so the 11.2 floor applies. The last is
  // the tightest: 11.2 plus 142 × 899 / 900 is about 153, more than the 142 px plot, and the
  // figure must still fit above it.
  for (const Small& s : {Small{{10, 0}, 1.0}, Small{{1, 0}, 1.0}, Small{{10, 0}, 0.7}, Small{{1, 20}, 1.0},
                         Small{{1, 899}, 1.0}}) {
    SCOPED_TRACE(testing::Message() << s.day.first << "m done, " << s.day.second << "m planned, eased " << s.eased);
    const auto l = bar_chart::layout(week({{900, 0}, s.day}), 700, 190, s.eased);
    const auto& c = l.columns[1];
    ASSERT_TRUE(c.done);
    EXPECT_NEAR(c.done->height(), std::max(11.2, 142.0 * s.day.first / 900 * s.eased), 1e-9);
    EXPECT_LE(c.figure.bottom(), c.done->top());
    if (c.planned) {
      EXPECT_NEAR(c.planned->bottom(), c.done->top(), 1e-9) << "rides on the bar as drawn";
      EXPECT_LE(c.figure.bottom(), c.planned->top());
    }
    EXPECT_GE(c.figure.top(), 0);
  }

  // The dashed box keeps its height and rides on the growing bar.
  const auto early = bar_chart::layout(week({{120, 60}}), 100, 190, 0.5);
  // Only the done bar is eased. At 0.5 it is 94.667 / 2 = 47.333 high, while the planned box keeps
  // its full 142 × 60 / 180, which happens to be 47.333 too.
  EXPECT_NEAR(early.columns[0].planned->height(), 47.333, kTol);
  EXPECT_NEAR(early.columns[0].planned->bottom(), 166 - 47.333, kTol);
  // This fits a cubic ease-out, 1 - (1 - 0.5)³ = 0.875.
  EXPECT_DOUBLE_EQ(bar_chart::ease(0.5), 0.875);
}

TEST(BarChart, NewDataEasesInOnlyWhenDatesOrMinutesChange) {
  BarChart chart;
  chart.resize(700, 190);
  chart.show();
  widget_test::EventCounter paints(QEvent::Paint);
  chart.installEventFilter(&paints);
  const auto days = week({{30, 0}, {0, 20}, {0, 0}}, 1);
  chart.set_days(days);
  EXPECT_EQ(chart.progress(), 0.0);
  // A QPointer turns null when its object is deleted, so the test can keep it after the chart has
  // replaced or dropped the animation.
  QPointer<QVariantAnimation> easing = chart.animation();
  ASSERT_FALSE(easing.isNull());
  // The animation's time is set by hand, so nothing here waits on the real clock.
  easing->setCurrentTime(200);
  const double midway = chart.progress();
  ASSERT_GT(midway, 0.0);

  // Another count, label or today flag: a repaint, the same ease going on.
  struct Tweak {
    const char* what;
    std::function<void(std::vector<DayBar>&)> apply;
    bool eases;
  };
  const std::vector<Tweak> tweaks{
      {"count", [](auto& d) { d[0].done_count = 9; }, false},
      {"label", [](auto& d) { d[0].label = "Xyz"; }, false},
      {"today", [](auto& d) { d[2].is_today = true; }, false},
      {"future", [](auto& d) { d[2].is_future = true; }, false},
      {"date", [](auto& d) { d[0].day = date::year(2025) / March / 10; }, true},
      {"done", [](auto& d) { d[2].done_minutes = 5; }, true},
      {"planned", [](auto& d) { d[0].planned_minutes = 5; }, true},
      {"length", [](auto& d) { d.pop_back(); }, true},
  };
  for (const auto& tweak : tweaks) {
    SCOPED_TRACE(tweak.what);
    chart.set_days(days, false);
    chart.set_days(days);
    easing = chart.animation();
    easing->setCurrentTime(200);
    easing->pause();  // so the event loop below moves nothing
    const double before = chart.progress();
    auto changed = days;
    tweak.apply(changed);
    // Pending paints are delivered before the counter is zeroed; otherwise they would be credited
    // to the set_days call under test.
    QApplication::processEvents();
    paints.count = 0;
    chart.set_days(changed);
    if (tweak.eases) {
      EXPECT_EQ(chart.progress(), 0.0);
      // A new ease is a different animation object starting again from 0, not the old one rewound.
      EXPECT_NE(chart.animation(), easing);
    } else {
      // A requested repaint is delivered through the event loop, so the events must run before the
      // paints are counted.
      QApplication::processEvents();
      EXPECT_GE(paints.count, 1);
      EXPECT_EQ(chart.progress(), before);
      EXPECT_EQ(chart.animation(), easing);
    }
  }

  // Without animation: everything at once, also mid-ease, and the ease stopped.
  chart.set_days(days);
  easing = chart.animation();
  easing->setCurrentTime(100);
  chart.set_days(week({{45, 0}}), false);
  EXPECT_EQ(chart.progress(), 1.0);
  widget_test::drop_stopped_animations();
  // The pointer is null only if the replaced ease had been stopped and then deleted, not left
  // running beside the finished chart.
  EXPECT_TRUE(easing.isNull());
}

// No button is held during the move, and Qt passes such a move on only to a widget that has mouse
// tracking on.
void move(QWidget& w, double x, double y = 50) {
  QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w.mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

TEST(BarChart, HoverFollowsThePointerWithItsTooltip) {
  EXPECT_EQ(bar_chart::hover_index(300, 700, 7), 3);
  // A column owns its left edge but not its right: with 100 px slots, 300 belongs to column 3 and
  // 299.99 to column 2. Positions outside the chart clamp to the first or last column, and a chart
  // without columns gives -1.
  EXPECT_EQ(bar_chart::hover_index(299.99, 700, 7), 2);
  EXPECT_EQ(bar_chart::hover_index(699.5, 700, 7), 6);
  EXPECT_EQ(bar_chart::hover_index(-5, 700, 7), 0);
  EXPECT_EQ(bar_chart::hover_index(900, 700, 7), 6);
  EXPECT_EQ(bar_chart::hover_index(10, 700, 0), -1);

  BarChart chart;
  chart.resize(700, 190);
  chart.show();
  move(chart, 250);
  EXPECT_EQ(chart.hover(), -1);  // an empty chart ignores the pointer
  EXPECT_FALSE(QToolTip::isVisible());

  auto days = week({{0, 0}, {85, 45}, {40, 0}, {0, 0}});
  days[1].done_count = 3;
  days[2].done_count = 1;
  days[3].done_count = 4;
  chart.set_days(days, false);
  for (int k = 0; k < 4; ++k) {
    // Four days over 700 px make 175 px slots, so each move lands exactly on a column's left edge.
    move(chart, 175.0 * k);
    EXPECT_EQ(chart.hover(), k);
  }
  move(chart, 699.5);
  EXPECT_EQ(chart.hover(), 3);
  move(chart, 175.0 + 20);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Tuesday, Mar 4\n3 tasks · 1h 25m done\n45m still planned"));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&chart, &leave);
  EXPECT_EQ(chart.hover(), -1);
  // The tooltip is shared by the whole application, so it is hidden here rather than left showing
  // for later tests.
  QToolTip::hideText();
}

TEST(BarChart, TooltipLines) {
  auto days = week({{0, 0}, {85, 45}, {40, 0}, {0, 30}, {0, 0}, {0, 0}, {0, 0}});
  days[1].done_count = 3;
  days[2].done_count = 1;
  days[3].done_count = 4;  // a count without minutes reads as nothing finished
  days[0].done_count = 0;
  struct Case {
    std::size_t index;
    QStringList lines;
  };
  // A default-constructed QLocale copies the current default, which is put back at the end. With
  // German set in between, the English day and month names show that the lines do not follow the
  // locale. A failed EXPECT does not return, so the restoring line is still reached.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  for (const Case& c : std::vector<Case>{
           {0, {"Monday, Mar 3", "Nothing finished"}},
           {1, {"Tuesday, Mar 4", "3 tasks · 1h 25m done", "45m still planned"}},
           {2, {"Wednesday, Mar 5", "1 task · 40m done"}},
           {3, {"Thursday, Mar 6", "Nothing finished", "30m still planned"}},
       })
    EXPECT_EQ(bar_chart::tooltip_lines(days[c.index]), c.lines) << c.index;
  // Minutes decide whether anything was finished, so 40 minutes with a count of 0 still gives a
  // done line. The singular is kept for exactly 1.
  days[2].done_count = 0;
  EXPECT_EQ(bar_chart::tooltip_lines(days[2])[1], QStringLiteral("0 tasks · 40m done"));
  QLocale::setDefault(before);
}

TEST(BarChart, PaintsBarsStubsAndBackdropInTheThemeColours) {
  using controls::_color;
  const auto& t = theme::current_tokens();
  BarChart chart;
  chart.resize(700, 190);
  EXPECT_EQ(widget_test::paint(chart), [] {
    QImage clear(700, 190, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    return clear;
  }());

  // Tuesday today with 120 done; Monday past with 120 done; Sunday future; Saturday past.
  auto days = week({{120, 0}, {120, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, 1);
  // With today at index 1, week marked Saturday as future.
  days[5].is_future = false;  // so Saturday is a past day
  chart.set_days(days, false);
  move(chart, 420);  // hover Friday (index 4), which holds only a stub
  ASSERT_EQ(chart.hover(), 4);
  const QImage image = widget_test::paint(chart);
  // fromRgba keeps the alpha; building a QColor straight from the pixel value would make it
  // opaque.
  const auto at = [&](int x, int y) { return QColor::fromRgba(image.pixel(x, y)); };
  const QColor accent = _color(t.accent);
  EXPECT_TRUE(near_color(at(150, 120), accent, 2));
  // A past day's bar is the accent moved 0.28 of the way towards panel_strong, while today's keeps
  // the plain accent.
  EXPECT_TRUE(near_color(at(50, 120), controls::_lerp(accent, _color(t.panel_strong), 0.28), 3));
  // Stubs cover only the 4 px from 162 to 166, so both samples are taken at 164 in the middle of
  // their columns.
  EXPECT_TRUE(near_color(at(650, 164), _color(t.text_dim, 0.35), 3));  // Sunday, still to come
  EXPECT_TRUE(near_color(at(550, 164), _color(t.text_dim, 0.6), 3));   // Saturday, gone by
  QColor backdrop = _color(t.glass_hover);
  backdrop.setAlphaF(backdrop.alphaF() * 0.6);
  // 415 lies inside Friday's backdrop, which starts 3 px into the slot at 403, and well left of
  // its stub, which starts at 442.
  EXPECT_TRUE(near_color(at(415, 100), backdrop, 3));
  EXPECT_EQ(qAlpha(image.pixel(350, 100)), 0);  // no backdrop elsewhere
}

}  // namespace
