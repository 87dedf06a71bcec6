// The Insights page: its label factory, flame, tiles and legend rows; the page's structure and
// theme step; what a render writes; the week card stepping back through the history; the page's
// keys.
#include <QApplication>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "look/glass_card.h"
#include "look/theme.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/insights/insights_view.h"
#include "widgets/controls.h"
#include "widgets/insights/bar_chart.h"
#include "widgets/plain.h"
#include "widgets/rings.h"

namespace {

using look_test::near_color;
using timefmt_testing::ScopedClock;
using timefmt_testing::ScopedPrefs;
using timefmt_testing::ScopedTz;

// Reads the style sheet set on the widget itself. The tests compare it whole or by its leading
// "color: ...;" part, so the order and spacing of its properties are pinned too.
QString sheet(QWidget* w) { return w->styleSheet(); }

TEST(InsightsPieces, LabelFactory) {
  const QString text = theme::colors().TEXT;
  // The label comes back without a parent, so the caller owns it and the unique_ptr frees it. The
  // text holds markup to show that it is still taken as plain text.
  std::unique_ptr<QLabel> plain_label(plain::label(QStringLiteral("<b>x</b>")));
  EXPECT_EQ(sheet(plain_label.get()),
            QStringLiteral("color: %1; font-size: 13px; font-weight: 500; background: transparent;").arg(text));
  EXPECT_EQ(plain_label->textFormat(), Qt::PlainText);
  EXPECT_FALSE(plain_label->wordWrap());
  EXPECT_EQ(plain_label->parent(), nullptr);
  // The style's fields are size, weight, colour and wrapping, in that order. The first label left
  // them out and got 13, 500, the theme's text colour and no wrapping.
  std::unique_ptr<QLabel> styled(plain::label(QStringLiteral("a"), {26, 700, QStringLiteral("#123456"), true}));
  EXPECT_EQ(sheet(styled.get()), QStringLiteral("color: #123456; font-size: 26px; font-weight: 700; background: transparent;"));
  EXPECT_TRUE(styled->wordWrap());
  // An empty colour string stands for the theme's text colour, so the sheet does not end up with
  // an empty color property.
  std::unique_ptr<QLabel> empty_colour(plain::label(QString(), {12, 500, QString()}));
  EXPECT_TRUE(sheet(empty_colour.get()).startsWith(QStringLiteral("color: ") + text + QLatin1Char(';')));
}

TEST(InsightsPieces, FlameDropsAndColours) {
  // The third argument scales the drop's offsets from the middle line, the fourth lowers its tip
  // by that share of the height. At 40 by 40 the tip moves from 2.4 to 2.4 + 0.34 * 40 = 16, the
  // offset 18.72 halves to 9.36, and the foot stays at 37.6.
  const QPainterPath outer = insights_parts::drop(40, 40, 1.0, 0.0);
  const QPainterPath inner = insights_parts::drop(40, 40, 0.5, 0.34);
  // One move and two curves of three points each make seven elements. The assertion stops the test
  // before the loop could read past the end of a shorter path.
  ASSERT_EQ(outer.elementCount(), 7);
  const auto at = [](const QPainterPath& p, int i) { return QPointF(p.elementAt(i).x, p.elementAt(i).y); };
  // The upper control points lie 38 percent of the way from tip to foot: 2.4 + 0.38 * 35.2 =
  // 15.776 for the outer drop, 16 + 0.38 * 21.6 = 24.208 for the inner. The first and last points
  // coincide, which closes the outline.
  const std::vector<QPointF> outer_points{{20, 2.4},    {38.72, 15.776}, {34.4, 37.6}, {20, 37.6},
                                          {5.6, 37.6}, {1.28, 15.776},  {20, 2.4}};
  const std::vector<QPointF> inner_points{{20, 16},     {29.36, 24.208}, {27.2, 37.6}, {20, 37.6},
                                          {12.8, 37.6}, {10.64, 24.208}, {20, 16}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(at(outer, i).x(), outer_points[i].x(), 1e-9) << i;
    EXPECT_NEAR(at(outer, i).y(), outer_points[i].y(), 1e-9) << i;
    EXPECT_NEAR(at(inner, i).x(), inner_points[i].x(), 1e-9) << i;
    EXPECT_NEAR(at(inner, i).y(), inner_points[i].y(), 1e-9) << i;
  }
  EXPECT_EQ(Flame().size(), QSize(30, 30));
  Flame flame(40);
  // Two themes are tried because the lit colours must stay the same under both, while the unlit
  // flame takes its colour from the theme.
  for (const auto& t : {theme::THEMES().front(), theme::THEMES().back()}) {
    theme::apply_theme(qApp, t.id);
    flame.set_lit(true);
    const QImage lit = widget_test::paint(flame);
    // On the middle line y = 12 lies between the outer tip at 2.4 and the inner tip at 16, so it
    // shows the outer drop alone. y = 30 lies within both and shows the inner drop painted over
    // the outer.
    EXPECT_TRUE(near_color(QColor::fromRgba(lit.pixel(20, 12)), QColor("#FF9F43"), 2));
    EXPECT_TRUE(near_color(QColor::fromRgba(lit.pixel(20, 30)), QColor(255, 226, 160), 2));
    flame.set_lit(false);
    const QImage dim = widget_test::paint(flame);
    EXPECT_TRUE(near_color(QColor::fromRgba(dim.pixel(20, 12)), controls::_color(t.text_dim, 0.7), 3));
  }
  // The theme belongs to the whole application and outlives the test, so it is put back for the
  // tests that run later in the same process.
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
}

TEST(InsightsPieces, TilesAndLegendRows) {
  StatTile tile(QStringLiteral("Focus time"));
  EXPECT_EQ(tile.caption()->text(), QStringLiteral("FOCUS TIME"));
  EXPECT_EQ(tile.value()->text(), QStringLiteral("-"));
  EXPECT_EQ(tile.note()->text(), QString());
  EXPECT_EQ(tile.minimumHeight(), 104);
  tile.set(QStringLiteral("3h"), QStringLiteral("note"));
  // Without a colour argument set() falls back to the theme's text colour; a colour passed in
  // takes its place.
  EXPECT_EQ(sheet(tile.value()), plain::label_sheet({26, 700, theme::colors().TEXT}));
  tile.set(QStringLiteral("3h"), QStringLiteral("note"), QStringLiteral("#00FF00"));
  EXPECT_TRUE(sheet(tile.value()).startsWith(QStringLiteral("color: #00FF00;")));
  // Painting needs a size first. At 200 by 104 the pixel (100, 95) lies near the foot, in the
  // tile's fill, and (100, 0) lies on its top edge.
  tile.resize(200, 104);
  const auto& t = theme::current_tokens();
  const QImage image = widget_test::paint(tile);
  EXPECT_TRUE(near_color(QColor::fromRgba(image.pixel(100, 95)), controls::_color(t.panel_muted), 10));  // a faint fill: rounding
  // rgb() drops the alpha, so the edge is compared by red, green and blue alone, within a margin
  // of 40.
  EXPECT_TRUE(near_color(QColor::fromRgba(image.pixel(100, 0)).rgb(), controls::_color(t.line).rgb(), 40));

  LegendRow row(QStringLiteral("Today"), QStringLiteral("#FF0000"));
  EXPECT_EQ(row.pct()->text(), QStringLiteral("0%"));
  EXPECT_EQ(row.detail()->text(), QString());
  // The text is not capped at 100: a value of 140 is written out as it is.
  row.set(140, QStringLiteral("d"));
  EXPECT_EQ(row.pct()->text(), QStringLiteral("140%"));
  row.restyle(QStringLiteral("#00FF00"));
  EXPECT_EQ(row.dot()->color(), QStringLiteral("#00FF00"));
  EXPECT_EQ(sheet(row.pct()), QStringLiteral("color: #00FF00; font-size: 28px; font-weight: 700; background: transparent;"));
}

TEST(InsightsPage, Structure) {
  InsightsView page;
  // Two dividers separate three legend rows: today, week and all.
  EXPECT_EQ(page.legend_dividers.size(), 2u);
  EXPECT_EQ(page.streak_card->body()->count(), 7);  // heading, spacing, top, text, heat, active, stretch
  EXPECT_EQ(page.lists_caption->text(), QStringLiteral("How each list is doing this week."));
  for (QPushButton* b : {page.week_prev, page.week_next}) {
    EXPECT_EQ(b->size(), QSize(28, 26));
    // A stop of Tab's road; a click leaves the focus where it was.
    EXPECT_EQ(b->focusPolicy(), Qt::TabFocus);
    EXPECT_TRUE(b->toolTip().isEmpty());
  }
  EXPECT_EQ(page.week_prev->accessibleName(), QStringLiteral("Earlier week"));
  EXPECT_EQ(page.week_next->accessibleName(), QStringLiteral("Later week"));
  const auto& t = theme::current_tokens();
  // The expected sheet is built from the current theme's tokens and compared whole, so a change to
  // the buttons' style has to be made here as well. A disabled step turns its border transparent
  // instead of removing it, which keeps the button's box the same.
  EXPECT_EQ(sheet(page.week_prev),
            "QPushButton#weekStep { color: " + t.text + "; background: " + t.glass + "; border: 1px solid " + t.line +
                "; border-radius: 8px; font-size: 17px; font-weight: 600; padding: 0px 0px 2px 0px; }"
                "QPushButton#weekStep:hover { background: " +
                t.glass_hover + "; }QPushButton#weekStep:disabled { color: " + t.text_dim +
                "; background: transparent; border-color: transparent; }");
  // Widths are settled by a layout pass, so the page gets a size, is shown and has its events
  // processed before anything is measured.
  page.resize(1000, 900);
  page.show();
  QApplication::processEvents();
  const int w = page.tile_focus->width();
  // One pixel of difference is allowed because the row's width need not divide evenly by five.
  for (StatTile* tile : {page.tile_ontime, page.tile_typical, page.tile_open, page.tile_pushed})
    EXPECT_NEAR(tile->width(), w, 1);
  // The two cards share their row five to three: the week card's width times 3, divided by the
  // streak card's, comes to 5. The margin leaves room for rounding to whole pixels.
  EXPECT_NEAR(page.week_card->width() * 3.0 / page.streak_card->width(), 5.0, 0.3);
  EXPECT_NEAR(page.lists_card->width(), page.soon_card->width(), 1);
}

// Gives day, week and month the same slice. Its minutes are derived so that they agree:
// slice_stats(2, 5, 90) holds 60, then 60 + 90 = 150, then the 90 left.
models::OverviewStats slice_stats(std::int64_t done, std::int64_t total, std::int64_t left) {
  models::OverviewStats s;
  s.today = {done, total, 60, 60 + left, left};
  s.week = s.today;
  s.month = s.today;
  return s;
}

TEST(InsightsPage, RenderFillsEveryWidget) {
  const theme::ColorVars& c = theme::colors();
  InsightsView page;
  page.apply_theme();  // before any render: renders nothing
  EXPECT_EQ(page.renders(), 0);

  // An empty library.
  page.render(models::OverviewStats{}, insights::Insights{}, {}, 0, false);
  // With nothing planned the percentage is 100, not 0, and the detail line says that nothing was
  // planned instead of counting tasks.
  EXPECT_EQ(page.legend_today->pct()->text(), QStringLiteral("100%"));
  EXPECT_EQ(page.legend_today->detail()->text(), QStringLiteral("Nothing timed today"));
  EXPECT_EQ(page.legend_week->detail()->text(), QStringLiteral("Nothing planned"));
  EXPECT_EQ(page.legend_all->pct()->text(), QStringLiteral("100%"));
  EXPECT_EQ(page.tile_focus->value()->text(), QString::fromStdString(timefmt::format_hours(0)));
  EXPECT_EQ(page.tile_focus->note()->text(), QStringLiteral("across 0 finished tasks"));
  // An empty library has neither an on-time rate nor a typical length, so those tiles show a dash,
  // whereas the open tile shows a real zero.
  EXPECT_EQ(page.tile_ontime->value()->text(), QStringLiteral("-"));
  EXPECT_EQ(page.tile_ontime->note()->text(), QStringLiteral("Finish tasks with due dates to see this."));
  EXPECT_EQ(page.tile_typical->value()->text(), QStringLiteral("-"));
  EXPECT_EQ(page.tile_open->value()->text(), QStringLiteral("0"));
  EXPECT_EQ(page.tile_open->note()->text(), QString::fromStdString(timefmt::format_hours(0)) + " of work waiting");
  EXPECT_EQ(page.tile_pushed->note()->text(), QStringLiteral("nothing pushed this week"));
  EXPECT_EQ(page.soon_caption->text(), QStringLiteral("Deadlines, soonest first."));
  EXPECT_EQ(page.week_title->text(), QStringLiteral("This week"));
  EXPECT_EQ(page.week_foot->text(), QStringLiteral("0 tasks finished  ·  dashed = still planned"));
  EXPECT_EQ(page.week_compare->text(), QStringLiteral("focused so far.  Nothing logged yet this week."));

  // The first check follows the shared hour format wherever it goes; the second pins the wording,
  // with 90 minutes read as 1.5 hours.
  EXPECT_EQ(insights_view::tasks_line(2, 5, 90), "2 of 5 tasks · " + QString::fromStdString(timefmt::format_hours(90)) + " left");
  EXPECT_EQ(insights_view::tasks_line(2, 5, 90), QStringLiteral("2 of 5 tasks · 1.5 hours left"));
  // No minutes left switches the line's tail to "all done" and drops the time. The word "tasks"
  // stays plural even for one.
  EXPECT_EQ(insights_view::tasks_line(3, 3, 0), QStringLiteral("3 of 3 tasks · all done"));
  EXPECT_EQ(insights_view::tasks_line(1, 1, 0), QStringLiteral("1 of 1 tasks · all done"));

  struct Case {
    std::optional<double> rate;
    std::int64_t sample;
    const char* value;
    const char* note;
    QString color;
  };
  // The rows sit around the point where the colour turns: 0.80 already has the success colour,
  // 0.79 does not, even with a sample of 100. 0.625 is 62.5 percent and appears as 62, a rate of
  // zero appears as "0%" and not as a dash, and a sample of one takes the singular.
  for (const Case& k : std::vector<Case>{{0.625, 8, "62%", "of 8 deadlines met", c.TEXT},
                                         {0.80, 5, "80%", "of 5 deadlines met", c.SUCCESS},
                                         {0.79, 100, "79%", "of 100 deadlines met", c.TEXT},
                                         {0.0, 1, "0%", "of 1 deadline met", c.TEXT}}) {
    insights::Insights ins;
    ins.on_time_rate = k.rate;
    ins.on_time_sample = k.sample;
    ins.lifetime_count = 1;
    ins.avg_task_minutes = 125;
    ins.streak = 0;
    ins.longest_streak = 5;
    // The fifth field marks an entry as overdue. Two of the three carry it, which gives the
    // caption "2 overdue" checked after the loop.
    ins.upcoming = {{"a", "x", "#fff", "Tue", true, 5}, {"b", "y", "#fff", "Wed", true, 5}, {"c", "z", "#fff", "Thu", false, 5}};
    page.render(slice_stats(2, 5, 90), ins, {}, 2, false);
    EXPECT_EQ(page.tile_ontime->value()->text(), QString::fromUtf8(k.value));
    EXPECT_EQ(page.tile_ontime->note()->text(), QString::fromUtf8(k.note));
    EXPECT_TRUE(sheet(page.tile_ontime->value()).startsWith("color: " + k.color + ";")) << k.value;
  }
  // From here the checks read the page as the last row left it. The values they depend on were the
  // same in each pass, so the order of the rows does not matter to them.
  EXPECT_EQ(page.tile_focus->note()->text(), QStringLiteral("across 1 finished task"));
  EXPECT_EQ(page.tile_typical->value()->text(), QStringLiteral("2h 5m"));
  EXPECT_EQ(page.tile_pushed->value()->text(), QStringLiteral("2"));
  // Two pushes exceed the allowance of 1 and turn the value to the danger colour. Further down a
  // single push just meets the allowance and keeps the text colour.
  EXPECT_EQ(page.tile_pushed->note()->text(), QStringLiteral("this week · allowance 1"));
  EXPECT_TRUE(sheet(page.tile_pushed->value()).startsWith("color: " + c.DANGER + ";"));
  EXPECT_EQ(page.legend_today->detail()->text(), QStringLiteral("2 of 5 tasks · 1.5 hours left"));
  EXPECT_EQ(page.soon_caption->text(), QStringLiteral("2 overdue. Knock those out first."));
  // The best run is named when it beats the current one, here 5 against 0. With a streak of 3 and
  // a best of 1 further down, the sentence is left out.
  EXPECT_TRUE(page.streak_text->text().endsWith(QStringLiteral(" Your best run was 5.")));
  // A streak of 0 dims the number and leaves the flame unlit; the streak of 3 below lights the
  // flame and gives the number the flame's own #FF9F43.
  EXPECT_TRUE(sheet(page.streak_num).startsWith("color: " + c.TEXT_DIM + ";"));
  EXPECT_FALSE(page.flame->lit());

  insights::Insights lit;
  lit.streak = 3;
  lit.longest_streak = 1;
  page.render(slice_stats(3, 3, 0), lit, {}, 1, false);
  EXPECT_TRUE(page.flame->lit());
  EXPECT_TRUE(sheet(page.streak_num).startsWith(QStringLiteral("color: #FF9F43;")));
  EXPECT_FALSE(page.streak_text->text().contains(QStringLiteral("best run")));
  EXPECT_EQ(page.tile_pushed->note()->text(), QStringLiteral("this week · allowance 1"));
  EXPECT_TRUE(sheet(page.tile_pushed->value()).startsWith("color: " + c.TEXT + ";"));
  EXPECT_EQ(page.legend_today->detail()->text(), QStringLiteral("3 of 3 tasks · all done"));

  // After a render the theme step renders the same data once more, without animation.
  const int before = page.renders();
  theme::apply_theme(qApp, theme::THEMES().back().id);
  page.apply_theme();
  EXPECT_EQ(page.renders(), before + 1);
  // The colours are asked for again because the theme has changed since the test began. A page
  // that kept its old sheets would fail here.
  EXPECT_TRUE(sheet(page.tile_open->value()).startsWith("color: " + theme::colors().TODAY + ";"));
  EXPECT_EQ(page.rings->animation(), nullptr);
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
}

TEST(InsightsPage, QuotedTitlesStayPlainText) {
  InsightsView page;
  models::Task quick;
  quick.id = "q";
  quick.title = "<b>x</b><img src=x>";
  quick.minutes = 5;
  insights::Insights ins;
  ins.quick_win = quick;
  models::OverviewStats stats = slice_stats(0, 2, 60);
  stats.open_count = 2;
  stats.overdue_count = 1;  // the headline then says to start with the quick win
  stats.remaining_today_minutes = 60;
  page.render(stats, ins, {}, 0, false);
  // The format has to be set on the labels: a QLabel by default guesses it from the text, and
  // would show this title as bold text and an image.
  for (QLabel* l : {page.headline, page.subline}) EXPECT_EQ(l->textFormat(), Qt::PlainText);
  // The two texts are joined so that the check does not depend on which label quotes the title.
  // The markup must arrive unchanged, neither stripped nor escaped.
  EXPECT_TRUE((page.headline->text() + page.subline->text()).contains(QStringLiteral("<b>x</b><img src=x>")));
}

// ---- The week card over a history ------------------------------------------------------------

timefmt::AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

// Makes an open task unless a completion time is given; then the flag and the time are set
// together. The id doubles as the title. The times must be well-formed ISO strings, since at()
// dereferences the parsed result.
models::Task made(const char* id, const char* created, const char* completed = nullptr, std::int64_t minutes = 30) {
  models::Task t;
  t.id = id;
  t.title = id;
  t.minutes = minutes;
  t.created_at = at(created);
  if (completed) {
    t.completed = true;
    t.completed_at = at(completed);
  }
  return t;
}

// Zone, clock and week start are fixed before a test body builds its page, because the limits of a
// week depend on all three. Being members, they stay in force until the fixture is destroyed.
struct WeekFixture : ::testing::Test {
  ScopedTz tz{"UTC"};
  ScopedClock clock{"2025-03-19T12:00:00+00:00"};  // a Wednesday; this week began on Monday 17 March
  ScopedPrefs prefs{{"week_start", "mon@09"}};
};

TEST_F(WeekFixture, StepsBackThroughTheHistory) {
  InsightsView page;
  // Only this week: no stepping.
  page.set_history({made("a", "2025-03-18T09:00:00+00:00")}, {}, {});
  // A bound of 0 means there is no earlier week to visit, and a render then hides both steps
  // instead of disabling them.
  EXPECT_EQ(page.oldest_week_back(), 0);
  page.render(models::OverviewStats{}, insights::Insights{}, {}, 0, false);
  EXPECT_TRUE(page.week_prev->isHidden());
  EXPECT_TRUE(page.week_next->isHidden());
  EXPECT_EQ(page.week_title->text(), QStringLiteral("This week"));

  // The earliest made 8 days before this week's first day: two weeks back.
  const std::vector<models::Task> tasks{made("old", "2025-03-09T10:00:00+00:00", "2025-03-04T10:00:00+00:00", 125),
                                        made("b", "2025-03-10T10:00:00+00:00", "2025-03-11T10:00:00+00:00", 60)};
  page.set_history(tasks, {}, {});
  // 9 March falls in the week of 3 March, and 17 March less two weeks is 3 March, so the bound is
  // 2.
  EXPECT_EQ(page.oldest_week_back(), 2);
  page.render(models::OverviewStats{}, insights::Insights{}, {}, 0, false);
  EXPECT_FALSE(page.week_prev->isHidden());
  EXPECT_FALSE(page.week_next->isEnabled());
  // The week of 10 to 16 March holds "b" alone, finished on Tuesday the 11th with 60 minutes:
  // hence one task, a total of 1h and that best day.
  page.week_prev->click();
  EXPECT_EQ(page.week_back, 1);
  EXPECT_EQ(page.week_title->text(), QStringLiteral("Last week"));
  EXPECT_EQ(page.week_total->text(), QStringLiteral("1h"));
  EXPECT_EQ(page.week_foot->text(), QStringLiteral("1 task finished  ·  best day Tuesday (1h)"));
  // The clock's Wednesday lies in the current week, so no bar of an earlier week may be marked as
  // today.
  for (const auto& d : page.chart->days()) EXPECT_FALSE(d.is_today);
  page.week_prev->click();
  EXPECT_EQ(page.week_back, 2);
  EXPECT_EQ(page.week_title->text(), QStringLiteral("Week of Mar 3"));
  EXPECT_EQ(page.week_foot->text(), QStringLiteral("1 task finished  ·  best day Tuesday (2h 5m)"));
  EXPECT_FALSE(page.week_prev->isEnabled());
  EXPECT_TRUE(page.week_next->isEnabled());
  // Nothing was finished in the week of 24 February, so the comparison speaks of an empty week and
  // takes the success colour.
  EXPECT_EQ(page.week_compare->text(), QStringLiteral("focused that week.  Up from an empty week before."));
  EXPECT_TRUE(sheet(page.week_compare).startsWith("color: " + theme::colors().SUCCESS + ";"));

  // show_week() clamps its argument to the range from 0 to the oldest week: 99 lands on 2 and -1
  // on 0.
  page.show_week(99);
  EXPECT_EQ(page.week_back, 2);
  page.show_week(-1);
  EXPECT_EQ(page.week_back, 0);
  EXPECT_EQ(page.week_title->text(), QStringLiteral("This week"));

  // The history shrinks while three weeks back would be asked: one week's title and numbers.
  page.show_week(2);
  // Without "old" the earliest task was made on 10 March, so the bound falls to 1 while the page
  // still stands at 2. Once the render is done week_back must have come down as well, or the title
  // and the numbers would speak of different weeks.
  page.set_history({tasks[1]}, {}, {});
  page.render(models::OverviewStats{}, insights::Insights{}, {}, 0, false);
  EXPECT_EQ(page.week_back, 1);
  EXPECT_EQ(page.week_title->text(), QStringLiteral("Last week"));
  EXPECT_EQ(page.week_total->text(), QStringLiteral("1h"));

  // An open task made on 9 March alone: the core's clamp reads when it was made.
  page.set_history({made("open", "2025-03-09T10:00:00+00:00")}, {}, {});
  page.show_week(5);
  // The 5 comes down to 2: an unfinished task counts towards the bound through its creation time
  // alone.
  EXPECT_EQ(page.week_back, 2);
  EXPECT_EQ(page.week_title->text(), QStringLiteral("Week of Mar 3"));
  EXPECT_EQ(page.week_foot->text(), QStringLiteral("0 tasks finished"));

  // Still open and due in that week: its bars' dashed part is named.
  models::Task due = made("due", "2025-03-04T10:00:00+00:00");
  // 5 March lies in the week of 3 to 9 March. For a past week the foot says "still open", where
  // the current week says "still planned".
  due.due_at = at("2025-03-05T17:00:00+00:00");
  page.set_history({due}, {}, {});
  page.show_week(2);
  EXPECT_EQ(page.week_foot->text(), QStringLiteral("0 tasks finished  ·  dashed = still open"));

  // Without a history: this week's numbers.
  InsightsView fresh;
  // The index is forced to 3 on a page that was given no history. The render resets it to 0 and
  // shows the 45 minutes of the insights passed in.
  fresh.week_back = 3;
  insights::Insights now;
  now.week_done_minutes = 45;
  fresh.render(models::OverviewStats{}, now, {}, 0, false);
  EXPECT_EQ(fresh.week_back, 0);
  EXPECT_EQ(fresh.week_title->text(), QStringLiteral("This week"));
  EXPECT_EQ(fresh.week_total->text(), QStringLiteral("45m"));
}

// The page keeps of its history only what the week's command reads, in storage it reuses: its
// weeks are those of the window's full lists, as the history grows, shrinks and changes.
// The page is a stop that scrolls by keys, on itself and on the week's steps: Page Down, Down,
// End, Up, Page Up, Home.
TEST_F(WeekFixture, ThePageScrollsByKeysOnItselfAndOnTheSteps) {
  InsightsView page;
  page.set_history({made("old", "2025-03-09T10:00:00+00:00", "2025-03-04T10:00:00+00:00")}, {}, {});
  page.render(models::OverviewStats{}, insights::Insights{}, {}, 0, false);
  // The low height makes the content taller than the view; otherwise there would be nothing to
  // scroll and the keys could not be told apart.
  page.resize(1000, 420);
  page.show();
  QApplication::processEvents();
  EXPECT_EQ(page.focusPolicy(), Qt::StrongFocus);
  QScrollBar* bar = page.verticalScrollBar();
  ASSERT_GT(bar->maximum(), bar->pageStep()) << "taller than its view";
  ASSERT_FALSE(page.week_prev->isHidden());
  // The same keys go to the page and then to the week's step, which has to let them reach the
  // scrolling instead of using them itself.
  for (QWidget* on : {static_cast<QWidget*>(&page), static_cast<QWidget*>(page.week_prev)}) {
    SCOPED_TRACE(on == &page ? "the page" : "the earlier week's step");
    bar->setValue(0);
    const int page_step = bar->pageStep(), line = bar->singleStep(), end = bar->maximum();
    const struct {
      Qt::Key key;
      int value;
    } steps[] = {{Qt::Key_PageDown, std::min(end, page_step)},
                 {Qt::Key_Down, std::min(end, page_step + line)},
                 {Qt::Key_End, end},
                 {Qt::Key_Up, end - line},
                 {Qt::Key_PageUp, std::max(0, end - line - page_step)},
                 {Qt::Key_Home, 0}};
    for (const auto& step : steps) {
      QTest::keyClick(on, step.key);
      EXPECT_EQ(bar->value(), step.value) << QKeySequence(step.key).toString().toStdString();
    }
  }
  EXPECT_EQ(page.week_back, 0) << "the keys scrolled, they stepped no week";
}

TEST_F(WeekFixture, KeptHistoryGivesTheWeeksOfTheFullLists) {
  models::Task project = made("p", "2025-02-20T10:00:00+00:00");
  project.is_project = true;
  project.title = "Garden";
  project.genre_id = "g1";
  models::Task session = made("s", "2025-02-21T10:00:00+00:00");
  session.parent_id = "p";
  session.title = "Garden - Session 1";
  session.genre_id = "g1";
  session.due_at = at("2025-03-20T09:00:00+00:00");
  models::Task done = made("d", "2025-03-01T10:00:00+00:00", "2025-03-05T18:00:00+00:00", 50);
  done.genre_id = "g2";
  done.due_at = at("2025-03-06T00:00:00+00:00");
  done.description = "notes the page need not keep";
  models::Task open = made("o", "2025-03-02T10:00:00+00:00");
  open.genre_id = "g1";
  open.due_at = at("2025-03-12T12:00:00+00:00");
  open.description = "more notes";
  const std::vector<models::Genre> genres{{"g1", "Work", "#112233"}, {"g2", "Home", "#445566"}};
  const std::set<std::string> excluded{"g2"};
  std::vector<models::Task> longer{done, open, session, project, made("x", "2025-01-02T10:00:00+00:00")};
  // The long title stands first, where the next histories put shorter ones, so remains of it in
  // reused storage would show up in the comparison.
  longer[0].title = "a much longer title than the one that follows it here";
  // One page takes these in turn: five tasks, four, one, then five again, so it has to both shrink
  // and grow what it keeps.
  const std::vector<std::vector<models::Task>> histories{
      longer, {project, session, done, open}, {open}, {open, done, session, project, made("y", "2025-03-18T08:00:00+00:00")}};
  // Everything but the two chosen tasks' own records, which the page keeps without their notes.
  auto comparable = [](insights::Insights ins) {
    ins.quick_win.reset();
    ins.next_due.reset();
    return ins;
  };
  InsightsView page;
  for (const auto& tasks : histories) {
    page.set_history(tasks, genres, excluded);
    // The page's own bound, from the earliest activity it kept, is the core's over the full lists.
    EXPECT_EQ(page.oldest_week_back(), insights::week_insights(tasks, genres, 0, excluded).oldest_weeks_back)
        << tasks.size();
    // "x" of 2 January lies 11 weeks back, so 9 is a real week in the first history. In the second
    // the earliest task, of 20 February, lies 4 weeks back; there 9 goes past the bound and both
    // sides must settle on the same week.
    for (int back : {0, 1, 2, 9}) {
      const auto kept = page.week_insights(back);
      const auto full = insights::week_insights(tasks, genres, back, excluded);
      ASSERT_TRUE(kept.has_value());
      EXPECT_EQ(kept->weeks_back, full.weeks_back);
      EXPECT_EQ(kept->oldest_weeks_back, full.oldest_weeks_back);
      EXPECT_EQ(comparable(kept->insights), comparable(full.insights)) << tasks.size() << " tasks, " << back << " back";
      // comparable() has removed next_due from both sides, so its presence and its id are compared
      // here on their own.
      EXPECT_EQ(kept->insights.next_due.has_value(), full.insights.next_due.has_value());
      if (kept->insights.next_due) {
        EXPECT_EQ(kept->insights.next_due->id, full.insights.next_due->id);
      }
    }
  }
}

// New York's clocks go back on 1 November 2026, so the week of that Sunday starts at -04:00 and
// ends at -05:00. Were its end taken in the starting offset, it would fall at 23:00 on Saturday 7
// November in the later one, and a task finished at 23:30 would be lost from the week.
TEST(InsightsWeek, AnEarlierWeekEndsInItsOwnOffset) {
  ScopedTz tz{"America/New_York"};
  ScopedClock clock{"2026-11-18T12:00:00-05:00"};
  ScopedPrefs prefs{{"week_start", "sun@09"}};
  InsightsView page;
  // Finished at 23:30 on Saturday 7 November, the last day of the week of Sunday 1 November.
  page.set_history({made("late", "2026-10-20T10:00:00-04:00", "2026-11-07T23:30:00-05:00", 40)}, {}, {});
  page.render(models::OverviewStats{}, insights::Insights{}, {}, 0, false);
  // With weeks starting on Sunday, 18 November belongs to the week of the 15th; two steps back
  // lead past the 8th to the 1st.
  page.show_week(2);
  EXPECT_EQ(page.week_title->text(), QStringLiteral("Week of Nov 1"));
  EXPECT_EQ(page.week_total->text(), QStringLiteral("40m"));
}

}  // namespace
