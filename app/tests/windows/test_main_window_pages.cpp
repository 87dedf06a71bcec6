// The page switches, the calendar's week and month, and the two calendar-day actions.
#include "rules/timefmt.h"
#include "tests/windows/window_test_support.h"

namespace {

using main_window::MainWindowTestAccess;
using window_testing::WindowFixture;

// Switches the main window between its pages, moves the calendar between week and month, and drops
// tasks on calendar days. The outcome is read from the visible page, the header's render count,
// the sidebar's current entry and the store. A fresh opening of the calendar anchors on 4 March
// 2025, so tests set the anchor to some other day to tell a reset from a view left alone. Due
// dates are compared as ISO text with the offset included where the wall clock matters.
date::year_month_day day(int y, unsigned m, unsigned d) { return date::year{y} / date::month{m} / date::day{d}; }

class Pages : public WindowFixture {};

TEST_F(Pages, EachSwitchFollowsTheStateTable) {
  open();
  struct Case {
    const char* name;
    void (main_window::MainWindow::*show)();
    QWidget* (*page)(main_window::MainWindow&);
    const char* destination;
  };
  // Getters without a capture convert to plain function pointers, so a row can be compared with
  // another row by its page.
  const std::vector<Case> cases = {
      {"calendar", &main_window::MainWindow::show_calendar, [](auto& w) -> QWidget* { return w.calendar_view(); },
       "calendar"},
      {"projects", &main_window::MainWindow::show_projects, [](auto& w) -> QWidget* { return w.projects_view(); },
       "projects"},
      {"insights", &main_window::MainWindow::show_insights, [](auto& w) -> QWidget* { return w.insights_view(); },
       "insights"},
      {"imports", &main_window::MainWindow::show_imports, [](auto& w) -> QWidget* { return w.imports_view(); },
       "imports"},
  };
  // Four pages give sixteen pairs. In four of them the page is switched to itself, which must
  // change nothing.
  for (const auto& from : cases) {
    for (const auto& to : cases) {
      SCOPED_TRACE(std::string(from.name) + " to " + to.name);
      (window.get()->*from.show)();
      // Steps the calendar and the week card elsewhere: a switch brings them back.
      calendar().anchor = day(2024, 1, 10);
      window->insights_view()->week_back = 3;
      // Counted after the first switch, so the difference belongs to the second one alone.
      const int renders = header().renders;
      (window.get()->*to.show)();
      EXPECT_TRUE(to.page(*window)->isVisibleTo(window.get()));
      for (const auto& other : cases)
        if (other.page != to.page) {
          EXPECT_FALSE(other.page(*window)->isVisibleTo(window.get())) << other.name;
        }
      EXPECT_EQ(rail().current, to.destination);
      // Compares the pointers and not the text. That holds because both rows come from the same
      // table, where each name is a separate literal; the comparisons with literals further down
      // build a std::string first.
      const bool same = from.name == to.name;
      EXPECT_EQ(header().renders - renders, same ? 0 : 1);
      if (!same) {
        EXPECT_TRUE(header().animate);
      }
      if (std::string(to.name) == "calendar") {
        // Going to the calendar again keeps the day stepped to; arriving from another page resets
        // it.
        EXPECT_EQ(calendar().anchor, same ? day(2024, 1, 10) : day(2025, 3, 4));
      }
      if (std::string(to.name) == "insights") {
        EXPECT_EQ(window->insights_view()->week_back, same ? 3 : 0);
      }
    }
  }
}

TEST_F(Pages, WeekAndMonthSwitchInPlaceOrOpenTheCalendar) {
  open();
  // From another page: the mode is stored, then the calendar opens with one render.
  int renders = header().renders;
  window->show_calendar_in("month");
  EXPECT_EQ(store->get_meta("calendar_view"), "month");
  EXPECT_EQ(calendar().mode, "month");
  EXPECT_EQ(calendar().switch_value, "month");
  // Mode and page both change, yet the header is rendered once.
  EXPECT_EQ(header().renders - renders, 1);
  EXPECT_TRUE(window->calendar_view()->isVisibleTo(window.get()));

  // On the calendar page: the view turns into the week in place.
  calendar().anchor = day(2025, 5, 20);
  window->show_calendar_in("week");
  EXPECT_EQ(store->get_meta("calendar_view"), "week");
  EXPECT_EQ(calendar().mode, "week");
  // Changing the mode in place keeps the day being looked at.
  EXPECT_EQ(calendar().anchor, day(2025, 5, 20));

  // The menu's Month item reaches the same switch.
  window->show_insights();
  store->set_meta("calendar_view", std::nullopt);
  // The stored mode was removed above, so the value checked next can only come from this item.
  for (QAction* action : window->_lockable_actions())
    if (action->text() == "Month") action->trigger();
  EXPECT_EQ(store->get_meta("calendar_view"), "month");
  EXPECT_TRUE(window->calendar_view()->isVisibleTo(window.get()));
}

TEST_F(Pages, ADropKeepsTheTimeOfDayAsOneStep) {
  open();
  const std::string genre = first_genre();
  auto timed = add(genre, "Dentist");
  store::TaskEdit edit;
  edit.due_at = store::DueEdit::set(*timefmt::parse_iso(std::string_view("2025-03-04T14:30:00+00:00")));
  store->update_task(timed.id, edit);

  // Two days later with 14:30 unchanged: the day is replaced and the time of day kept.
  window->move_task_to_day(timed.id, day(2025, 3, 6));
  EXPECT_EQ(timefmt::to_iso(*store->task(timed.id)->due_at), "2025-03-06T14:30:00+00:00");
  EXPECT_EQ(store->undo_label(), "Move to day");

  // Its own day, or a forged id: nothing.
  store->clear_undo();
  // The task is already on 6 March after the move above, so this drop must not leave an undo step.
  emit window->calendar_view()->move_to_day(QString::fromStdString(timed.id), day(2025, 3, 6));
  window->move_task_to_day("forged-id", day(2025, 3, 7));
  EXPECT_FALSE(store->can_undo());

  // A task without a due date has no time to keep, so the stored default time is used.
  store->set_meta("due_time", "09:00");
  auto undated = add(genre, "Whenever");
  window->move_task_to_day(undated.id, day(2025, 3, 8));
  // The first 16 characters end with the minutes; seconds and offset are left out of the
  // comparison.
  EXPECT_EQ(timefmt::to_iso(*store->task(undated.id)->due_at).substr(0, 16), "2025-03-08T09:00");
  store->undo();
  // One undo takes the task back to no due date at all, so day and time were set in one step.
  EXPECT_FALSE(store->task(undated.id)->due_at);
}

TEST_F(Pages, ADropAcrossADaylightSavingChangeKeepsTheWallClock) {
  // Set before open(), so the window and the due dates below work in New York time.
  app_testing::ScopedTz zone("America/New_York");
  open();
  auto task = add(first_genre(), "Standup");
  store::TaskEdit edit;
  edit.due_at = store::DueEdit::set(*timefmt::parse_iso(std::string_view("2025-03-08T09:00:00-05:00")));
  store->update_task(task.id, edit);
  // Clocks there go forward on 9 March 2025. From 09:00-05:00 on the 8th to 09:00-04:00 on the
  // 10th is 47 hours, so adding two days of 24 hours would land on 10:00.
  window->move_task_to_day(task.id, day(2025, 3, 10));
  EXPECT_EQ(timefmt::to_iso(*store->task(task.id)->due_at), "2025-03-10T09:00:00-04:00");
}

TEST_F(Pages, PlusOnADayOpensTheComposerOnThatDay) {
  open();
  window->show_calendar();
  window->add_task_on_day(day(2025, 3, 12));
  // Counts how often the composer was opened; a single plus must open it once.
  EXPECT_EQ(composer().expansions, 1);
  EXPECT_EQ(composer().day, day(2025, 3, 12));
}

}  // namespace
