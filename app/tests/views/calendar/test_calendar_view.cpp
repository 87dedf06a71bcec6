// The Calendar page: its modes and navigation, rendering the real week and month answers, a bad
// answer refused whole, the transition, the waiting row, unfolded cards and the peek, the look of
// its parts, and widgets replaced inside a chip's drag or menu loop.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include "library_core.hpp"
#include "rules/week_calendar.h"
#include "tests/look/look_test_support.h"
#include "tests/support/tab_focus.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/views/calendar/calendar_test_support.h"
#include "views/calendar/calendar_chip.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/calendar/calendar_grid.h"
#include "views/calendar/calendar_view.h"
#include "views/calendar/task_peek.h"
#include "views/tasks/card_drag.h"
#include "widgets/controls.h"

namespace {

using calendar_test::Json;
using namespace timefmt_testing;

views::Day ymd(int y, unsigned m, unsigned d) { return views::Day{date::year(y), date::month(m), date::day(d)}; }

// An empty due makes an undated task. A given one must be a valid ISO time, since the parse result
// is used without a check. The default list "g1" is one that genres() gives a readable colour.
models::Task task(const std::string& id, const std::optional<std::string>& due, std::int64_t minutes = 30,
                  const std::string& genre = "g1") {
  models::Task t;
  t.id = id;
  t.genre_id = genre;
  t.title = "Task " + id;
  t.minutes = minutes;
  if (due) t.due_at = *timefmt::parse_iso(std::string_view(*due));
  return t;
}

// One list has a good colour and one has text that is no colour. Tests that need an unknown list
// use an id left out here, such as "gone".
views::GenreMap genres() {
  views::GenreMap g;
  g["g1"].id = "g1";
  g["g1"].color = "#4A9FFF";
  g["bad"].id = "bad";
  g["bad"].color = "not a colour";
  return g;
}

// Holds the zone at UTC and the clock at noon on Wednesday 11 November 2026, so that today, the
// overdue tasks and the page's first anchor don't depend on the machine or the day of the run.
class CalendarPage : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    tz_ = std::make_unique<ScopedTz>("UTC");
    clock_ = std::make_unique<ScopedClock>("2026-11-11T12:00:00+00:00");
  }
  // Undone in the reverse order of SetUp: the clock, then the zone, then the base class.
  void TearDown() override {
    clock_.reset();
    tz_.reset();
    LookTest::TearDown();
  }
  // Runs the real calendar rule and returns the JSON the page draws. A change to the shape of that
  // answer therefore shows up in the page's tests as well.
  Json week(const std::vector<models::Task>& tasks, views::Day day) {
    return week_calendar::calendar_week(tasks, {day, false, std::nullopt});
  }
  Json month(const std::vector<models::Task>& tasks, views::Day day) {
    return week_calendar::calendar_month(tasks, {day, false, std::nullopt});
  }

  // Held by pointer so that they can be made after the base SetUp and dropped before the base
  // TearDown; plain members would live as long as the whole fixture.
  std::unique_ptr<ScopedTz> tz_;
  std::unique_ptr<ScopedClock> clock_;
};

TEST_F(CalendarPage, ANewPageAndItsModes) {
  CalendarView page;
  EXPECT_EQ(page.mode, "week");
  EXPECT_EQ(page.anchor, ymd(2026, 11, 11));
  EXPECT_FALSE(page.transition());
  EXPECT_EQ(page.prev_button()->accessibleName(), "Previous week");
  // Before the first render there are no cells, and looking up a day or a task gives null, so
  // callers must be ready for that.
  EXPECT_TRUE(page.cells().empty());
  EXPECT_EQ(page.cell_for(ymd(2026, 11, 11)), nullptr);
  EXPECT_EQ(page.card_for("t1"), nullptr);

  QStringList order;
  // Both slots write to one list, which makes the order of the signals visible: the mode is
  // announced before the view.
  QObject::connect(&page, &CalendarView::mode_changed, [&](const QString& m) { order << "mode " + m; });
  QObject::connect(&page, &CalendarView::view_changed, [&] { order << "view"; });
  page.set_mode("month");
  EXPECT_EQ(page.mode_switch()->value(), "month");
  EXPECT_EQ(page.next_button()->accessibleName(), "Next month");
  EXPECT_EQ(page.transition(), CalendarView::Transition("fade", 0));
  EXPECT_EQ(order, QStringList({"mode month", "view"}));
  EXPECT_EQ(page.anchor, ymd(2026, 11, 11));
  order.clear();
  // Neither the mode already shown nor a name that is no mode may change anything or send a
  // signal.
  page.set_mode("month");
  page.set_mode("day");
  EXPECT_TRUE(order.isEmpty());
  EXPECT_EQ(page.mode, "month");
  // The switch speaks through set_mode.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 15), QPointF(10, 15), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(page.mode_switch(), &release);
  EXPECT_EQ(page.mode, "week");
  EXPECT_EQ(order, QStringList({"mode week", "view"}));
}

// A week step moves the anchor by seven days. A month step goes to the 1st of the target month, so
// 31 March back gives 1 February and never a 31 February. The exception is the month that holds
// today: from 1 November forward the anchor becomes 19 December, not 1 December. January 2026 back
// crosses into December 2025.
TEST_F(CalendarPage, StepsAndToday) {
  // Lies over the fixture's clock for this test alone, making today 19 December 2026.
  ScopedClock december("2026-12-19T12:00:00+00:00");
  struct Case {
    const char* mode;
    views::Day from;
    int direction;
    views::Day want;
  } cases[] = {
      {"week", ymd(2026, 12, 16), 1, ymd(2026, 12, 23)},  {"week", ymd(2026, 12, 23), -1, ymd(2026, 12, 16)},
      {"month", ymd(2027, 3, 31), -1, ymd(2027, 2, 1)},   {"month", ymd(2026, 11, 1), 1, ymd(2026, 12, 19)},
      {"month", ymd(2026, 1, 15), -1, ymd(2025, 12, 1)},
  };
  for (const Case& c : cases) {
    CalendarView page;
    // The fields are set directly, not through set_mode, so each case starts without a transition
    // left by an earlier change.
    page.mode = c.mode;
    page.anchor = c.from;
    QSignalSpy views(&page, &CalendarView::view_changed);
    QSignalSpy modes(&page, &CalendarView::mode_changed);
    page.step(c.direction);
    EXPECT_EQ(page.anchor, c.want) << c.mode << c.direction;
    EXPECT_EQ(page.transition(), CalendarView::Transition("slide", c.direction));
    EXPECT_EQ(views.count(), 1);
    EXPECT_EQ(modes.count(), 0);
  }
  CalendarView page;
  page.anchor = ymd(2026, 12, 19);
  QSignalSpy views(&page, &CalendarView::view_changed);
  // Already on today, the page has nowhere to slide, yet it still asks once for a fresh view.
  page.go_today();
  EXPECT_FALSE(page.transition());
  EXPECT_EQ(views.count(), 1);
  page.anchor = ymd(2027, 1, 5);
  page.go_today();
  // The slide points from the anchor towards today: -1 when today lies before the anchor, as from
  // January 2027, and 1 when it lies after.
  EXPECT_EQ(page.transition(), CalendarView::Transition("slide", -1));
  page.anchor = ymd(2026, 1, 5);
  page.go_today();
  EXPECT_EQ(page.transition(), CalendarView::Transition("slide", 1));

  page.mode = "month";
  QSignalSpy modes(&page, &CalendarView::mode_changed);
  // One call has to bring the mode, the switch, the button names and the anchor along together,
  // with a single mode_changed.
  page.show_week_of(ymd(2026, 12, 3));
  EXPECT_EQ(page.mode, "week");
  EXPECT_EQ(page.mode_switch()->value(), "week");
  EXPECT_EQ(page.prev_button()->accessibleName(), "Previous week");
  EXPECT_EQ(modes.count(), 1);
  EXPECT_EQ(page.anchor, ymd(2026, 12, 3));
}

TEST_F(CalendarPage, LeftAndRightStepAShownPage) {
  CalendarView page;
  page.resize(900, 600);
  page.show();
  page.activateWindow();
  QApplication::setActiveWindow(&page);
  const views::Day start = page.anchor;
  QTest::keyClick(&page, Qt::Key_Right);
  // The sum goes through sys_days because a year-month-day value has no arithmetic in days. That
  // also carries it over the end of a month.
  EXPECT_EQ(page.anchor, date::year_month_day(date::sys_days(start) + date::days(7)));
  QTest::keyClick(&page, Qt::Key_Left);
  // One step right and two left end a week before the start: 11, 18, 11, then 4 November.
  QTest::keyClick(&page, Qt::Key_Left);
  EXPECT_EQ(page.anchor, date::year_month_day(date::sys_days(start) - date::days(7)));
}

TEST_F(CalendarPage, RendersTheRealWeekAndMonth) {
  // Monday has two tasks and Tuesday five, two more than a month cell shows. Tuesday also holds
  // the unknown list and the unreadable colour, and two tasks have no date.
  const std::vector<models::Task> tasks = {
      task("a", "2026-11-09T09:30:00+00:00", 90), task("b", "2026-11-09T10:00:00+00:00", 30),
      task("c", "2026-11-10T10:00:00+00:00", 30, "gone"), task("d", "2026-11-10T11:00:00+00:00", 30, "bad"),
      task("e", "2026-11-10T12:00:00+00:00"), task("f", "2026-11-10T13:00:00+00:00"),
      task("g", "2026-11-10T14:00:00+00:00"), task("u1", std::nullopt), task("u2", std::nullopt)};
  CalendarView page;
  QSignalSpy to_go(&page, &CalendarView::to_go_changed);
  page.render(week(tasks, ymd(2026, 11, 9)), genres(), {});
  ASSERT_EQ(page.cells().size(), 7u);
  EXPECT_EQ(page.title()->text(), QString::fromUtf8("Nov 8 – 14, 2026"));
  EXPECT_EQ(page.grid()->minimumHeight(), 360);
  EXPECT_EQ(page.grid()->rows(), 1);
  EXPECT_EQ(to_go.count(), 1);
  // 90 and 30 on Monday plus five times 30 on Tuesday make 270. The two undated tasks add nothing.
  EXPECT_EQ(page.open_minutes(), 90 + 30 + 5 * 30);
  EXPECT_FALSE(page.today_button()->isEnabled()) << "the week holds today";
  EXPECT_EQ(static_cast<DayCell*>(page.cell_for(ymd(2026, 11, 10)))->cards().size(), 5u);
  // An unknown list and an unreadable colour are no colour.
  EXPECT_EQ(page.card_for("c")->color(), theme::current_tokens().text_dim);
  EXPECT_EQ(page.card_for("d")->color(), theme::current_tokens().text_dim);
  EXPECT_EQ(page.card_for("a")->color(), "#4A9FFF");
  EXPECT_FALSE(page.note()->isVisibleTo(&page)) << "the undated tasks wait in the row";
  EXPECT_EQ(page.waiting().size(), 2u);

  page.render(month(tasks, ymd(2026, 11, 9)), genres(), {});
  EXPECT_EQ(page.title()->text(), "November 2026");
  EXPECT_EQ(page.mode_switch()->value(), "month") << "a month answer draws a month in week mode";
  const int rows = page.grid()->rows();
  // The height grows with the number of week rows, which differs between months. Five rows would
  // give 84 * 5 + 28 = 448.
  EXPECT_EQ(page.grid()->minimumHeight(), 84 * rows + 28);
  DayCell* busy = static_cast<DayCell*>(page.cell_for(ymd(2026, 11, 10)));
  // A month cell stops at three chips and counts the rest in its button, 5 - 3 = 2. The same day
  // in the week view above showed all five.
  EXPECT_EQ(busy->cards().size(), 3u);
  ASSERT_TRUE(busy->more_button());
  EXPECT_EQ(busy->more_button()->text(), "+2 more");
  EXPECT_FALSE(static_cast<DayCell*>(page.cell_for(ymd(2026, 11, 9)))->more_button());
  // Each of the two renders announced the minutes to go once.
  EXPECT_EQ(to_go.count(), 2);
}

TEST_F(CalendarPage, OpenMinutesNotesAndToday) {
  // The days are written by hand to get totals that isolate one rule at a time. The dates repeat,
  // as the checks below look at the sums and not at the days.
  auto day = [](const char* iso, int minutes, int done, bool in_month) {
    return Json{{"day", iso}, {"is_today", false}, {"label", "Mon"}, {"minutes", minutes},
                {"done_minutes", done}, {"in_month", in_month}, {"items", Json::array()}};
  };
  Json answer{{"month", "2026-11"}, {"is_this_month", false}, {"undated_count", 1}, {"overdue", Json::array()}};
  answer["days"] = Json::array();
  for (int i = 0; i < 35; ++i) answer["days"].push_back(day("2026-11-02", i == 0 ? 90 : 0, i == 0 ? 30 : 0, true));
  // This day lies outside the month. Its 500 minutes must stay out of the open total, which is 90
  // - 30 = 60, but still set the busiest figure that the first cell receives.
  answer["days"][1] = day("2026-10-31", 500, 0, false);
  CalendarView page;
  page.render(answer, genres(), {});
  EXPECT_EQ(page.open_minutes(), 60) << "only the shown month's days count";
  EXPECT_EQ(static_cast<DayCell*>(page.cells().front())->busiest(), 500) << "busiest over every day";
  EXPECT_EQ(page.note()->text(), "1 task without a date");
  EXPECT_TRUE(page.note()->isVisibleTo(&page));
  EXPECT_TRUE(page.today_button()->isEnabled());
  // The note has a singular and a plural form, and at zero it is hidden.
  answer["undated_count"] = 2;
  page.render(answer, genres(), {});
  EXPECT_EQ(page.note()->text(), "2 tasks without a date");
  answer["undated_count"] = 0;
  page.render(answer, genres(), {});
  EXPECT_FALSE(page.note()->isVisibleTo(&page));
}

TEST_F(CalendarPage, ABadAnswerChangesNothing) {
  const Json good = week({task("a", "2026-11-09T09:30:00+00:00")}, ymd(2026, 11, 9));
  CalendarView page;
  page.render(good, genres(), {});
  const QString title = page.title()->text();
  CalendarGrid* grid = page.grid();
  // Each copy spoils one field, at different depths: one at the top of the answer, others inside a
  // day. The missing items sit in the fourth day, so a page that drew while it read would already
  // have changed three days before it noticed.
  Json no_overdue = good;
  no_overdue.erase("overdue");
  Json no_items = good;
  no_items["days"][3].erase("items");
  Json bad_date = good;
  // Text in the shape of a date that is no real day, so checking the shape alone would let it
  // through.
  bad_date["days"][0]["day"] = "2026-13-40";
  Json no_done = good;
  no_done["days"][2].erase("done_minutes");
  Json no_undated = good;
  no_undated.erase("undated_count");
  Json later = week({}, ymd(2026, 11, 20));
  // Taken by copy, because the elements of the list are constant and the next line changes the
  // answer.
  for (Json bad : {no_overdue, no_items, bad_date, no_done, no_undated}) {
    bad["days"][6]["minutes"] = 999;  // would change the minutes if drawn
    QSignalSpy to_go(&page, &CalendarView::to_go_changed);
    EXPECT_THROW(page.render(bad, genres(), {}), orvane_core::CoreException);
    // A refused answer must leave the page as it was: no signal, the same title and the very same
    // grid object.
    EXPECT_EQ(to_go.count(), 0);
    EXPECT_EQ(page.title()->text(), title);
    EXPECT_EQ(page.grid(), grid);
  }
  (void)later;
}

// Chips are widgets: a refresh of the same days keeps those of the tasks that did not change,
// still wired to the page once, and builds only what changed, in the answer's order.
TEST_F(CalendarPage, ARefreshKeepsTheChipsOfUnchangedTasks) {
  const std::vector<models::Task> before = {task("a", "2026-11-09T09:30:00+00:00", 30), task("b", "2026-11-09T10:30:00+00:00", 30),
                                            task("c", "2026-11-10T10:00:00+00:00")};
  CalendarView page;
  page.resize(1000, 700);
  page.show();
  page.render(week(before, ymd(2026, 11, 9)), genres(), {{"a", "notes of a"}});
  // A QPointer becomes null when its widget is deleted, so these tell a chip that was kept from
  // one that was replaced, even after the delete.
  QPointer<CalendarGrid> grid = page.grid();
  QPointer<TaskChip> a = page.card_for("a");
  QPointer<TaskChip> b = page.card_for("b");
  QPointer<TaskChip> c = page.card_for("c");
  auto* monday = static_cast<DayCell*>(page.cell_for(ymd(2026, 11, 9)));
  EXPECT_EQ(monday->load_text(), "1h");
  QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(60, 10));
  ASSERT_TRUE(a->notes_open());

  // b takes longer, c is gone, d is new before a.
  const std::vector<models::Task> after = {task("d", "2026-11-09T08:00:00+00:00"), task("a", "2026-11-09T09:30:00+00:00", 30),
                                           task("b", "2026-11-09T10:30:00+00:00", 60)};
  // Compared with the first answer, a is unchanged, b goes from 30 to 60 minutes, c is missing and
  // d comes in front. With d at 30 the day now holds 30 + 30 + 60 minutes, the "2h" checked below.
  page.render(week(after, ymd(2026, 11, 9)), genres(), {{"a", "notes of a"}});
  EXPECT_EQ(page.grid(), grid.data()) << "the same week keeps its grid";
  EXPECT_EQ(page.card_for("a"), a.data());
  EXPECT_TRUE(a->notes_open()) << "a kept card stays unfolded";
  EXPECT_NE(page.card_for("b"), b.data());
  EXPECT_EQ(page.card_for("b")->item().minutes, 60);
  EXPECT_FALSE(page.card_for("c"));
  QApplication::processEvents();
  // processEvents leaves objects marked with deleteLater alone when no event loop runs, as in a
  // test. They have to be flushed by name before the pointers are checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(b) << "the replaced chip went";
  EXPECT_FALSE(c);
  EXPECT_EQ(monday->load_text(), "2h") << "the kept day shows its new hours";
  std::vector<QString> order;
  int y = -1;
  for (TaskChip* chip : monday->cards()) {
    order.push_back(chip->task_id());
    EXPECT_TRUE(chip->isVisible()) << chip->task_id().toStdString();
    EXPECT_GT(chip->y(), y) << "laid out in the answer's order";
    y = chip->y();
  }
  EXPECT_EQ(order, (std::vector<QString>{"d", "a", "b"}));

  // The kept chip and day speak once, as before.
  QSignalSpy toggled(&page, &CalendarView::toggled);
  QTest::mouseClick(a->check(), Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_EQ(toggled.count(), 1);
  QSignalSpy moved(&page, &CalendarView::move_to_day);
  // No QDrag takes over this data, so the test owns it and must keep it alive until the drop has
  // been handled.
  const std::unique_ptr<QMimeData> data(card_drag::drag_data(QStringLiteral("a"), QStringLiteral("Task a")));
  QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page.cell_for(ymd(2026, 11, 11)), &enter);
  QDropEvent drop(QPointF(20, 20), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page.cell_for(ymd(2026, 11, 11)), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(moved.count(), 1);

  // A new colour for the list draws the chips anew, shown at once however many.
  std::vector<models::Task> many = after;
  // The hours run from 20 to 23 and repeat, giving twelve more tasks on Monday. Together with d, a
  // and b that makes 15.
  for (int i = 0; i < 12; ++i) many.push_back(task("m" + std::to_string(i), "2026-11-09T2" + std::to_string(i % 4) + ":00:00+00:00"));
  page.render(week(many, ymd(2026, 11, 9)), genres(), {{"a", "notes of a"}});
  views::GenreMap recoloured = genres();
  recoloured["g1"].color = "#FF8800";
  // The tasks are the same as in the render before; just the list's colour differs. That alone
  // must replace the chips, so a chip can't be kept on the strength of its task only.
  page.render(week(many, ymd(2026, 11, 9)), recoloured, {{"a", "notes of a"}});
  EXPECT_EQ(page.card_for("a")->color(), "#FF8800");
  ASSERT_EQ(monday->cards().size(), 15u);
  for (TaskChip* chip : monday->cards()) {
    EXPECT_EQ(chip->color(), "#FF8800");
    EXPECT_TRUE(chip->isVisible()) << chip->task_id().toStdString();
  }
  EXPECT_TRUE(monday->isVisible());
}

// A month day's "+N more" follows its count on a kept grid, and goes at three or fewer.
TEST_F(CalendarPage, AKeptMonthDayFollowsItsCount) {
  auto tasks_on_tuesday = [](int n) {
    std::vector<models::Task> out;
    for (int i = 0; i < n; ++i) out.push_back(task("t" + std::to_string(i), "2026-11-10T1" + std::to_string(i) + ":00:00+00:00"));
    return out;
  };
  CalendarView page;
  page.resize(1000, 700);
  page.show();
  struct Case {
    int tasks;
    const char* more;  // nothing: no button
  } cases[] = {{5, "+2 more"}, {4, "+1 more"}, {3, nullptr}, {6, "+3 more"}};
  QPointer<CalendarGrid> grid;
  for (const Case& c : cases) {
    page.render(month(tasks_on_tuesday(c.tasks), ymd(2026, 11, 9)), genres(), {});
    // The grid of the first case is remembered and the later ones compared with it, which proves
    // that the cell was updated in place.
    if (!grid) grid = page.grid();
    EXPECT_EQ(page.grid(), grid.data());
    // Lets the layout run first; positions and visibility read before it could be stale.
    QApplication::processEvents();
    auto* tuesday = static_cast<DayCell*>(page.cell_for(ymd(2026, 11, 10)));
    EXPECT_EQ(tuesday->cards().size(), 3u) << c.tasks;
    if (!c.more) {
      EXPECT_FALSE(tuesday->more_button()) << c.tasks;
      continue;
    }
    ASSERT_TRUE(tuesday->more_button()) << c.tasks;
    EXPECT_EQ(tuesday->more_button()->text(), c.more);
    EXPECT_TRUE(tuesday->more_button()->isVisible());
    EXPECT_GT(tuesday->more_button()->y(), tuesday->cards().back()->y()) << "under the chips";
  }
}

TEST_F(CalendarPage, TransitionSlidesTheOldViewAway) {
  CalendarView page;
  page.resize(900, 600);
  page.step(1);
  page.render(week({}, page.anchor), genres(), {});
  EXPECT_FALSE(page.ghost()) << "the first render has nothing to slide";
  EXPECT_FALSE(page.transition());
  page.step(1);
  // The transition is used up by a render even when nothing is played, so it can't turn up later
  // when the page is shown.
  page.render(week({}, page.anchor), genres(), {});
  EXPECT_FALSE(page.ghost()) << "a hidden page plays nothing";
  EXPECT_FALSE(page.transition());

  page.show();
  for (int direction : {1, -1}) {
    page.step(direction);
    page.render(week({}, page.anchor), genres(), {});
    ASSERT_TRUE(page.ghost());
    QVariantAnimation* out = page.ghost_animation();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->duration(), 200);
    QEasingCurve ease(QEasingCurve::OutCubic);
    int ms = 0;
    while (ease.valueForProgress(ms / 200.0) < 0.5) ++ms;
    out->setCurrentTime(ms);
    const double p = out->currentValue().toDouble();
    // The ghost moves against the direction of the step by up to 56 px, so halfway it stands about
    // 28 px off. Widget positions are whole pixels, hence the tolerance of 1.
    EXPECT_NEAR(page.ghost()->x(), -56 * direction * p, 1);
    EXPECT_NEAR(std::abs(page.ghost()->x()), 28, 2);
    auto* fx = qobject_cast<QGraphicsOpacityEffect*>(page.ghost()->graphicsEffect());
    ASSERT_TRUE(fx);
    EXPECT_NEAR(fx->opacity(), 1.0 - p, 0.01);
    // The fading picture lies over the new grid and must let clicks through to it.
    EXPECT_TRUE(page.ghost()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(page.grid()->graphicsEffect()) << "the new grid fades in";
  }
  // Two quick steps, then the end: no ghost and no effect left.
  page.step(1);
  page.render(week({}, page.anchor), genres(), {});
  // This step comes while the slide before it is still running, so the first ghost has to be
  // cleared away as well as the second.
  page.step(1);
  page.render(week({}, page.anchor), genres(), {});
  // Twice the 200 ms of the slide, to let the animations finish on a slow machine.
  QTest::qWait(400);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(page.scroll()->viewport()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
  EXPECT_FALSE(page.grid()->graphicsEffect());
}

TEST_F(CalendarPage, WaitingRowLabelsAndFit) {
  CalendarView page;
  page.resize(1000, 600);
  page.show();
  // The prefix keeps the ids of overdue and undated tasks apart when both lists are filled.
  const auto items = [](int n, const char* prefix) {
    Json list = Json::array();
    for (int i = 0; i < n; ++i) list.push_back(calendar_test::item_json(prefix + std::to_string(i)));
    return list;
  };
  Json answer = week({}, ymd(2026, 11, 9));
  struct Case {
    int overdue, undated;
    const char* label;
    const char* name;
  } cases[] = {{3, 0, "3 overdue · drag onto a day", "calendarOverdue"},
               {0, 2, "2 without a date · drag onto a day", "calendarWaiting"},
               {3, 2, "3 overdue · 2 without a date · drag onto a day", "calendarOverdue"}};
  // The label names just the groups that are present. Its object name turns to the overdue one as
  // soon as there is an overdue task, even beside undated ones.
  for (const Case& c : cases) {
    answer["overdue"] = items(c.overdue, "o");
    answer["undated"] = items(c.undated, "u");
    page.render(answer, genres(), {});
    QApplication::processEvents();
    auto* label = qobject_cast<QLabel*>(page.overdue_layout()->itemAt(0)->widget());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(label->objectName(), c.name);
  }
  // The fit, at a row 1000 wide: label 250, "+N more" 60.
  page.overdue_row()->resize(1000, 30);
  answer["overdue"] = items(5, "o");
  answer["undated"] = Json::array();
  page.render(answer, genres(), {});
  page.overdue_row()->resize(1000, 30);
  // With five tasks some must be left out, so the 60 px note takes its share too: 1000 - 250 - 60
  // leaves 690 px before spacing, and three chips fit. With four, as below, no note is needed, and
  // the 750 px hold them all.
  EXPECT_EQ(page._waiting_fit(250, 60), 3);
  answer["overdue"] = items(4, "o");
  page.render(answer, genres(), {});
  page.overdue_row()->resize(1000, 30);
  EXPECT_EQ(page._waiting_fit(250, 60), 4);
  // A label of 990 leaves 10 px, less than the note alone needs. The count must stop at 0 and not
  // go negative.
  EXPECT_EQ(page._waiting_fit(990, 60), 0) << "never below 0";

  // A resize that keeps the count keeps the chips.
  answer["overdue"] = items(5, "o");
  page.render(answer, genres(), {});
  page.resize(700, 600);
  QApplication::processEvents();
  std::vector<QPointer<QWidget>> chips;
  for (int i = 0; i < page.overdue_layout()->count(); ++i)
    if (auto* chip = qobject_cast<TaskChip*>(page.overdue_layout()->itemAt(i)->widget())) chips.emplace_back(chip);
  ASSERT_FALSE(chips.empty());
  // Three pixels more don't change how many chips fit, so the widgets must survive the resize.
  page.resize(703, 600);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const auto& chip : chips) EXPECT_TRUE(chip);
  // Narrower: fewer chips and "+N more" for the rest.
  page.resize(page.minimumSizeHint().width(), 600);
  QApplication::processEvents();
  int shown = 0;
  QString more;
  for (int i = 0; i < page.overdue_layout()->count(); ++i) {
    QWidget* w = page.overdue_layout()->itemAt(i)->widget();
    if (qobject_cast<TaskChip*>(w)) ++shown;
    else if (auto* l = qobject_cast<QLabel*>(w); l && l->objectName() == "calendarNote") more = l->text();
  }
  EXPECT_LT(shown, 5) << "a narrower row shows fewer";
  // The chips shown and the number in the note must add up to the five waiting tasks.
  EXPECT_EQ(more, QStringLiteral("+%1 more").arg(5 - shown));

  answer["overdue"] = Json::array();
  page.render(answer, genres(), {});
  EXPECT_FALSE(page.overdue_row()->isVisibleTo(&page));
  EXPECT_TRUE(page.waiting().empty());
  // A resize normally fits the chips again. With nothing waiting it must not bring back the label
  // or a note.
  page.overdue_row()->resize(900, 30);
  EXPECT_EQ(page.overdue_layout()->count(), 0) << "nothing waiting: no refill";
}

// "+N more" is plain text and no stop, since no key could make it do anything: Tab goes from
// the last chip shown on to the week's first day. Its description still names the tasks left
// out.
TEST_F(CalendarPage, TabPassesOverTheWaitingRowsMoreNote) {
  CalendarView page;
  page.resize(720, 600);
  page.show();
  QApplication::setActiveWindow(&page);
  Json answer = week({}, ymd(2026, 11, 9));
  answer["overdue"] = Json::array();
  for (int i = 0; i < 5; ++i)
    answer["overdue"].push_back(calendar_test::item_json("o" + std::to_string(i), "Task " + std::to_string(i)));
  answer["undated"] = Json::array();
  page.render(answer, genres(), {});
  QApplication::processEvents();
  std::vector<TaskChip*> chips;
  QLabel* more = nullptr;
  for (int i = 0; i < page.overdue_layout()->count(); ++i) {
    QWidget* w = page.overdue_layout()->itemAt(i)->widget();
    if (auto* chip = qobject_cast<TaskChip*>(w)) chips.push_back(chip);
    else if (auto* label = qobject_cast<QLabel*>(w); label && label->objectName() == "calendarNote") more = label;
  }
  ASSERT_TRUE(more);
  ASSERT_FALSE(chips.empty());
  ASSERT_LT(chips.size(), 5u);
  QStringList left_out;
  // The names follow the order of the answer. If three chips are shown, the description reads
  // "Task 3, Task 4".
  for (std::size_t i = chips.size(); i < 5; ++i) left_out << QStringLiteral("Task %1").arg(i);
  EXPECT_EQ(more->accessibleDescription(), left_out.join(", "));
  EXPECT_EQ(more->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(more->contentsMargins(), QMargins()) << "no room kept for a ring";

  app_testing::focus_by_tab(chips.back()->check());
  app_testing::press_key(chips.back()->check(), Qt::Key_Tab);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus);
  EXPECT_NE(focus, more);
  // The focus lands on something inside the first day's cell and not on the cell itself, so the
  // test asks for an ancestor.
  EXPECT_TRUE(page.cells().front()->isAncestorOf(focus))
      << "Tab from the last chip shown goes on to the first day, not to " << focus->metaObject()->className();
}

// The waiting row's chips are kept: a narrower row hides those past the fit and a wider one
// shows the same widgets again; a render keeps the chips of waiting tasks that did not change.
TEST_F(CalendarPage, TheWaitingRowKeepsItsChips) {
  CalendarView page;
  page.resize(1400, 600);
  page.show();
  Json answer = week({}, ymd(2026, 11, 9));
  answer["overdue"] = Json::array();
  for (int i = 0; i < 5; ++i) answer["overdue"].push_back(calendar_test::item_json("o" + std::to_string(i)));
  answer["undated"] = Json::array();
  page.render(answer, genres(), {});
  QApplication::processEvents();
  // Reads the layout, which holds just the chips that fit at the moment. Chips hidden for lack of
  // room are found through the held pointers instead.
  const auto shown = [&page] {
    std::vector<TaskChip*> out;
    for (int i = 0; i < page.overdue_layout()->count(); ++i)
      if (auto* chip = qobject_cast<TaskChip*>(page.overdue_layout()->itemAt(i)->widget())) out.push_back(chip);
    return out;
  };
  const std::vector<TaskChip*> wide = shown();
  ASSERT_EQ(wide.size(), 5u);
  std::vector<QPointer<TaskChip>> held(wide.begin(), wide.end());
  // Narrow first, then back to the first width. The second pass shows that the hidden chips return
  // as the same widgets in the same places.
  for (int width : {700, 1400}) {
    page.resize(width, 600);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::vector<TaskChip*> now = shown();
    ASSERT_FALSE(now.empty());
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i], held[i].data()) << width << " " << i;
      EXPECT_TRUE(now[i]->isVisible());
    }
    // A chip past the fit has to be alive and hidden; deleting it would force a new one when the
    // row widens.
    for (std::size_t i = now.size(); i < held.size(); ++i) {
      ASSERT_TRUE(held[i]) << "kept for a wider row";
      EXPECT_FALSE(held[i]->isVisible());
    }
  }
  EXPECT_EQ(shown().size(), 5u);

  // o1 changes: its chip is built anew, the others stay, in the answer's order.
  answer["overdue"][1]["title"] = "Renamed";
  page.render(answer, genres(), {});
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const std::vector<TaskChip*> after = shown();
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0], held[0].data());
  EXPECT_FALSE(held[1]) << "the changed task's chip went";
  EXPECT_EQ(after[1]->item().title, "Renamed");
  EXPECT_TRUE(after[1]->isVisible());
  EXPECT_EQ(after[2], held[2].data());
}

// A waiting chip made again (its task ticked, then brought back by an undo) takes its place on
// Tab's road again: from ›, the chips in the order they stand, then the first day.
TEST_F(CalendarPage, AWaitingChipMadeAgainKeepsItsPlaceOnTabsRoad) {
  // The application's style: the page's scroll area is no stop of its own.
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  // Takes out the first chip, whose neighbour before it is the › button, and then one from the
  // middle, with chips on both sides.
  for (const std::size_t again : {std::size_t{0}, std::size_t{2}}) {
    SCOPED_TRACE(again);
    CalendarView page;
    page.resize(1400, 600);
    page.show();
    QApplication::setActiveWindow(&page);
    Json answer = week({}, ymd(2026, 11, 9));
    answer["overdue"] = Json::array();
    for (int i = 0; i < 4; ++i)
      answer["overdue"].push_back(calendar_test::item_json("o" + std::to_string(i), "Task " + std::to_string(i)));
    answer["undated"] = Json::array();
    // Tab's road from ›, each stop by the waiting task it stands for, else by its day.
    const auto road = [&page]() -> std::string {
      app_testing::focus_by_tab(page.next_button());
      QStringList stops;
      // Four chips and the first day make five stops, and the sixth shows where the road goes
      // next.
      for (int i = 0; i < 6; ++i) {
        app_testing::press_key(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* at = QApplication::focusWidget();
        QString name = at ? QString::fromLatin1(at->metaObject()->className()) : QStringLiteral("nowhere");
        // Climbs from the focused widget to the window, and the outermost match gives the name. A
        // chip inside a day is thus named by its day, while a waiting chip, which has no day
        // around it, keeps its task id.
        for (QWidget* w = at; w; w = w->parentWidget()) {
          if (auto* chip = qobject_cast<TaskChip*>(w)) name = QString::fromStdString(chip->item().id);
          if (auto* cell = qobject_cast<DayCell*>(w)) name = QString::number(unsigned(cell->day().day()));
        }
        stops << name;
      }
      return stops.join(QLatin1Char(' ')).toStdString();
    };
    page.render(answer, genres(), {});
    QApplication::processEvents();
    const std::string first = road();
    const std::string first_day = std::to_string(unsigned(page.cells().front()->day().day()));
    ASSERT_NE(first.find("o0 o1 o2 o3 " + first_day), std::string::npos) << first;
    Json ticked = answer;
    ticked["overdue"].erase(again);
    // Drawing without the task drops its chip, so the next render has to build a new one and fit
    // it in between the old stops.
    page.render(ticked, genres(), {});
    QApplication::processEvents();
    page.render(answer, genres(), {});
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(road(), first);
  }
}

TEST_F(CalendarPage, UnfoldedCardsStayUnfoldedAndThePeekFollowsTheNewest) {
  const std::vector<models::Task> tasks = {task("a", "2026-11-09T09:30:00+00:00"), task("b", "2026-11-09T10:30:00+00:00")};
  CalendarView page;
  page.resize(1000, 700);
  page.show();
  page.render(week(tasks, ymd(2026, 11, 9)), genres(), {{"a", "notes of a"}});
  // In week mode a click on the card unfolds its notes, and the page remembers the id in
  // expanded(), which lets a later render unfold the card again.
  QTest::mouseClick(page.card_for("a"), Qt::LeftButton, {}, QPoint(60, 10));
  EXPECT_TRUE(page.expanded().count("a"));
  page.render(week(tasks, ymd(2026, 11, 9)), genres(), {{"a", "notes of a"}});
  EXPECT_TRUE(page.card_for("a")->notes_open());
  EXPECT_EQ(page.card_for("a")->notes_shown(), "notes of a");

  page.render(month(tasks, ymd(2026, 11, 9)), genres(), {});
  TaskChip* a = page.card_for("a");
  TaskChip* b = page.card_for("b");
  // In month mode the same click opens a peek instead of unfolding the card.
  QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(60, 10));
  QPointer<TaskPeek> first = page.peek();
  ASSERT_TRUE(first);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(60, 10));
  QPointer<TaskPeek> second = page.peek();
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  // The first peek goes after the second has opened. Its end must not clear the page's pointer,
  // which belongs to the second by then.
  delete first.data();
  EXPECT_EQ(page.peek(), second.data());
  QSignalSpy toggled(&page, &CalendarView::toggled);
  QTest::mouseClick(second->done_button(), Qt::LeftButton);
  ASSERT_EQ(toggled.count(), 1);
  EXPECT_EQ(toggled.at(0).at(0).toString(), "b");
  EXPECT_TRUE(toggled.at(0).at(1).toBool());
  // Done also closes the peek, but by a deferred delete, so it is gone only after this flush.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(page.peek());
}

// What a render inside a chip's loop replaces: the chip of a task that moved or changed (the
// grid of the same week stays), or the whole grid of another week.
struct LoopRefresh {
  const char* what;
  std::vector<models::Task> tasks;  // the library the render inside the loop draws
  views::Day shown;                 // a day of the week it draws
  // True when the day to draw lies in another week: then the old grid must be deleted after the
  // loop ends. Within the same week it stays.
  bool grid_replaced;
};

// The page shown over the week of Monday 9 November with task "a" on it at 09:30.
void show_task_a(CalendarView& page) {
  page.resize(1000, 700);
  page.show();
  page.render(week_calendar::calendar_week({task("a", "2026-11-09T09:30:00+00:00")}, {ymd(2026, 11, 9), false, std::nullopt}),
              genres(), {});
}

// In the first two cases just the chip is replaced, because the task is on another day or is now
// done. 16 November lies in the following week, so the last case replaces the grid around the chip
// too.
std::vector<LoopRefresh> loop_refreshes() {
  models::Task done = task("a", "2026-11-09T09:30:00+00:00");
  done.completed = true;
  return {{"the task moved", {task("a", "2026-11-11T09:30:00+00:00")}, ymd(2026, 11, 9), false},
          {"the task changed", {done}, ymd(2026, 11, 9), false},
          {"another week", {task("a", "2026-11-09T09:30:00+00:00")}, ymd(2026, 11, 16), true}};
}

TEST_F(CalendarPage, ADropInsideTheDragLoopKeepsWhatItReplacesUntilItEnds) {
  for (const LoopRefresh& c : loop_refreshes()) {
    SCOPED_TRACE(c.what);
    CalendarView page;
    show_task_a(page);
    QPointer<CalendarGrid> old_grid = page.grid();
    QPointer<TaskChip> chip = page.card_for("a");
    int moves = 0;
    // The main window's answer to a drop: move, then render anew at once.
    QObject::connect(&page, &CalendarView::move_to_day, [&](const QString& id, const views::Day& day) {
      ++moves;
      EXPECT_EQ(id, "a");
      EXPECT_EQ(day, ymd(2026, 11, 11));
      page.render(week(c.tasks, c.shown), genres(), {});
    });
    // Takes the place of the real, blocking drag, which a test could not steer. The function
    // captures local variables by reference, so the earlier runner must be put back before this
    // round of the loop ends.
    const auto previous = card_drag::set_drag_runner([&](QDrag& drag, Qt::DropActions) {
      // The drop arrives inside a nested loop, as Qt delivers it.
      QEventLoop loop;
      QTimer::singleShot(0, &loop, [&] {
        DayCell* target = static_cast<DayCell*>(page.cell_for(ymd(2026, 11, 11)));
        ASSERT_TRUE(target);
        QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(20, 20), Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted()) << drag.mimeData()->formats().join(",").toStdString();
        // Flushed inside the nested loop, where a plain deleteLater posted during the drop would
        // take effect. A chip still alive after this line was held back until the drag ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(chip) << "the dragged chip lives while its drag runs";
        EXPECT_TRUE(old_grid);
        EXPECT_NE(page.card_for("a"), chip.data()) << "the page shows the new state at once";
        loop.quit();
      });
      loop.exec();
    });
    // Returns only when the runner does, so the whole drop and render have happened by the next
    // line.
    chip->start_drag();
    card_drag::set_drag_runner(previous);
    EXPECT_EQ(moves, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(chip) << "deleted once the drag is over";
    // The old grid must be gone exactly when another week was drawn. For the same week it has to
    // be the one still in use.
    EXPECT_EQ(!old_grid, c.grid_replaced);
    EXPECT_NE(page.grid(), nullptr);
  }
}

TEST_F(CalendarPage, ARefreshInsideTheMenuKeepsWhatItReplacesUntilItCloses) {
  for (const LoopRefresh& c : loop_refreshes()) {
    SCOPED_TRACE(c.what);
    CalendarView page;
    show_task_a(page);
    QPointer<TaskChip> chip = page.card_for("a");
    QPointer<CalendarGrid> old_grid = page.grid();
    QSignalSpy deletes(&page, &CalendarView::delete_requested);
    // Stands in for the open menu: the page is redrawn first and "Delete" is picked afterwards.
    // The chip that opened the menu is replaced by then, but still has to report its own task.
    const auto previous = card_drag::set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
      QEventLoop loop;
      QTimer::singleShot(0, &loop, [&] {
        page.render(week(c.tasks, c.shown), genres(), {});  // a sync or the day's roll-over
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        loop.quit();
      });
      loop.exec();
      EXPECT_TRUE(chip);
      EXPECT_TRUE(old_grid);
      for (QAction* a : menu.actions())
        if (a->text() == "Delete") return a;
      return nullptr;
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), chip->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(chip, &event);
    card_drag::set_menu_runner(previous);
    // The request must come from the old chip once, with the right id, although the page has
    // already moved on.
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes.at(0).at(0).toString(), "a");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(chip);
    EXPECT_EQ(!old_grid, c.grid_replaced);
  }
}

// A week of hundreds of tasks a day makes chips only near the screen; scrolled, it makes the
// ones that come near, the scroll range as it was, and a chip made so takes its menu.
TEST_F(CalendarPage, ALongWeekMakesChipsAsTheyComeIntoView) {
  std::vector<models::Task> tasks;
  // 2100 tasks over the seven dates from 10 to 16 November are 300 a day. Lengths of 15 to 60
  // minutes and a long title on each third task make the cards differ in height, so the total
  // can't be one height times the count.
  for (int i = 0; i < 2100; ++i) {
    const std::string day = std::to_string(10 + i % 7);
    tasks.push_back(task("w" + std::to_string(i), "2026-11-" + day + "T09:30:00+00:00", 15 + i % 4 * 15));
    if (i % 3 == 0) tasks.back().title += " with a title long enough to wrap";
  }
  CalendarView page;
  page.resize(1100, 760);
  page.show();
  page.render(week(tasks, ymd(2026, 11, 12)), genres(), {});
  QApplication::processEvents();
  auto chips = [&] {
    std::size_t n = 0;
    for (DayCell* cell : page.cells()) n += cell->cards().size();
    return n;
  };
  // A few hundred tasks fall on each filled day, yet fewer than 200 chips may exist in all.
  EXPECT_LT(chips(), 200u);
  EXPECT_TRUE(page.card_for("w0"));
  QScrollBar* bar = page.scroll()->verticalScrollBar();
  const int range = bar->maximum();
  ASSERT_GT(range, 10000);
  bar->setValue(range);
  QApplication::processEvents();
  // The range has to be right before the chips exist. If heights were corrected as chips are made,
  // the bar would shift under the person scrolling.
  EXPECT_EQ(bar->maximum(), range);
  EXPECT_LT(chips(), 200u);
  // Chips far from the view are given up again, so their number stays small wherever the page is
  // scrolled.
  EXPECT_FALSE(page.card_for("w0"));
  // The longest day's last card.
  const DayCell* longest = nullptr;
  // week_cards() lists a day's cards whether or not they have chips, so it gives the true length
  // of a day; cards() would count just the chips made so far.
  for (const DayCell* cell : page.cells())
    if (!longest || cell->week_cards().size() > longest->week_cards().size()) longest = cell;
  ASSERT_TRUE(longest && !longest->week_cards().empty());
  const QString last_id = QString::fromStdString(longest->week_cards().back().item.id);
  QPointer<TaskChip> last = page.card_for(last_id);
  ASSERT_TRUE(last);
  const QRect shown(QPoint(0, 0), page.scroll()->viewport()->size());
  // The last card must be wholly visible at the end of the range, which shows that the computed
  // height reaches far enough.
  EXPECT_TRUE(shown.contains(QRect(last->mapTo(page.scroll()->viewport(), QPoint(0, 0)), last->size())));
  QSignalSpy deletes(&page, &CalendarView::delete_requested);
  const auto previous = card_drag::set_menu_runner([](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* a : menu.actions())
      if (a->text() == "Delete") return a;
    return nullptr;
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), last->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(last, &event);
  card_drag::set_menu_runner(previous);
  ASSERT_EQ(deletes.count(), 1);
  EXPECT_EQ(deletes.at(0).at(0).toString(), last_id);
}

// The page holding the keyboard wears the ring just outside its edge: the ring stands clear of
// the title's letters and of the buttons beside it, corners included. Against the page focused
// by a click, every pixel the ring sets apart lies 3 px or more from the title's ink and
// outside the switch and the three buttons.
TEST_F(CalendarPage, ItsRingStandsClearOfTheTitleAndTheButtons) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QWidget host;
  auto* around = new QHBoxLayout(&host);
  // Leaves 12 px around the page, so that a ring drawn outside its edge is inside the picture.
  around->setContentsMargins(12, 12, 12, 12);
  auto* page = new CalendarView;
  around->addWidget(page);
  page->render(week({}, ymd(2026, 11, 9)), genres(), {});
  host.resize(960, 640);
  host.show();
  QApplication::setActiveWindow(&host);
  // As it shows on the window's background, which the ring's wash lies over.
  const auto seen = [&](Qt::FocusReason reason) {
    app_testing::focus_by_tab(page, reason);
    QApplication::processEvents();
    QImage shown(host.size(), QImage::Format_RGB32);
    shown.fill(QColor(theme::current_tokens().bg));
    QPainter(&shown).drawImage(0, 0, host.grab().toImage());
    return shown;
  };
  const QImage ringed = seen(Qt::TabFocusReason);
  const QImage bare = seen(Qt::MouseFocusReason);
  const auto in_host = [&](const QWidget* w) { return QRect(w->mapTo(&host, QPoint()), w->size()); };
  // The title's ink: its light pixels without the ring.
  std::vector<QPoint> ink;
  const QRect title = in_host(page->title());
  // The bounds are inclusive because QRect's bottom and right are its last pixels. The threshold
  // of 128 tells letters from ground in this theme, whose text is light on dark.
  for (int y = title.top(); y <= title.bottom(); ++y)
    for (int x = title.left(); x <= title.right(); ++x)
      if (bare.pixelColor(x, y).lightness() > 128) ink.emplace_back(x, y);
  // Without this, a title that was not painted would leave no ink to compare, and the distance
  // check would pass on nothing.
  ASSERT_GT(ink.size(), 50u);
  const QRect buttons[] = {in_host(page->mode_switch()), in_host(page->prev_button()), in_host(page->today_button()),
                           in_host(page->next_button())};
  const std::vector<QPoint> line = app_testing::points_apart(ringed, bare);
  EXPECT_GT(line.size(), 100u) << "the ring shows";
  for (const QPoint& p : line) {
    for (const QRect& button : buttons) ASSERT_FALSE(button.contains(p)) << "on a button at " << p.x() << "," << p.y();
    for (const QPoint& letter : ink)
      ASSERT_GE(std::max(std::abs(letter.x() - p.x()), std::abs(letter.y() - p.y())), 3)
          << "beside the title at " << p.x() << "," << p.y();
  }
}

TEST_F(CalendarPage, PaintedLookFollowsTheTheme) {
  // Two themes, so that a colour fixed in the code or left over from the theme before would fail
  // in at least one of them.
  for (const char* id : {"moonlight", "ember"}) {
    // Applied before the widgets are made, so that they are built under this theme, and the tokens
    // are read again after it.
    theme::apply_theme(qApp, QString::fromLatin1(id));
    const theme::ThemeTokens& t = theme::current_tokens();
    calendar_view::CalendarDay outside;
    outside.day = ymd(2026, 10, 31);
    outside.label = "Sat";
    outside.in_month = false;
    DayCell cell(outside, calendar_view::MONTH, 1);
    EXPECT_EQ(cell.number_button()->ink(), controls::_color(t.text_dim));
    EXPECT_EQ(cell.number_button()->text_font().weight(), QFont::Medium);
    // The same day is turned into today and into the month. Its number must then be drawn in the
    // background colour instead of the dim one.
    calendar_view::CalendarDay today = outside;
    today.is_today = true;
    today.in_month = true;
    DayCell today_cell(today, calendar_view::MONTH, 1);
    EXPECT_EQ(today_cell.number_button()->ink(), controls::_color(t.bg));
    CalendarView page;
    Json answer = week({}, ymd(2026, 11, 9));
    answer["overdue"] = Json::array({calendar_test::item_json()});
    page.render(answer, genres(), {});
    auto* label = qobject_cast<QLabel*>(page.overdue_layout()->itemAt(0)->widget());
    ASSERT_TRUE(label);
    // The page is never shown here, and a style sheet's colours reach the palette only when a
    // widget is polished. Without this call the palette could still hold the defaults.
    label->ensurePolished();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), controls::_color(t.danger)) << id;
    page.title()->ensurePolished();
    EXPECT_EQ(page.title()->palette().color(QPalette::WindowText), controls::_color(t.text)) << id;
  }
}

}  // namespace
