// refresh over a real library and recording stand-in views, and what keeps it current: store
// changes, the day and the overdue timer.
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "cloud/sync/engine.h"
#include "views/tasks/task_board.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_list_view.h"

#include "tests/rules/test_timefmt_support.h"
#include "tests/support/library_fixture.h"
#include "tests/support/store_test_access.h"
#include "tests/windows/window_test_support.h"
#include "widgets/switch.h"

namespace {

using main_window::MainWindowTestAccess;
using Pages = MainWindowTestAccess::Pages;
using window_testing::WindowFixture;
namespace engine = cloud::engine;

using Refresh = WindowFixture;

// Takes the parsed moment out unchecked, so the text must be one that parse_iso accepts; the
// callers below pass literals with a full date, time and offset.
timefmt::AwareDateTime at(const std::string& iso) { return *timefmt::parse_iso(std::string_view(iso)); }

// The list is chosen through the selected_genre setting before open(), so the window starts on its
// page. text() gives back the raw string under any format, so the format check is the one that
// proves the point: with QLabel's default AutoText the same string would be drawn as a bold x.
TEST_F(Refresh, AListNameWithMarkupShowsAsCharacters) {
  const auto odd = store->add_genre("<b>x</b>");
  store->set_meta("selected_genre", odd.id);
  open();
  EXPECT_EQ(window->view_title()->text(), "<b>x</b>");
  EXPECT_EQ(window->view_title()->textFormat(), Qt::PlainText);
}

// No refresh is called after the deletion. The stale selection has to be dropped during the render
// that the store sets off, and the title, the sidebar's current entry and the composer's locked
// list must all follow it.
TEST_F(Refresh, ASelectedListDeletedElsewhereGivesAllTasks) {
  const auto doomed = store->add_genre("Errands");
  store->set_meta("selected_genre", doomed.id);
  open();
  EXPECT_EQ(window->view_title()->text(), "Errands");
  EXPECT_TRUE(composer().lock_list);
  store->delete_genre(doomed.id);  // its changed signal renders the window
  EXPECT_EQ(window->selected_genre_id(), std::nullopt);
  EXPECT_EQ(window->view_title()->text(), "All tasks");
  EXPECT_EQ(rail().current, "all");
  EXPECT_FALSE(composer().lock_list);
}

// A split project gives way to its open sessions in the counts, a project without sessions counts
// as one task, and a project whose sessions are all done counts as itself as long as it is open.
TEST_F(Refresh, OpenCountsCountSessionsInsteadOfTheirProject) {
  const std::string school = store->add_genre("Essays").id;
  const std::string other = first_genre();
  const auto project = add(school, "Thesis", 240);
  // Two sessions of 120 minutes cover the project's 240, and both stay open, so Thesis adds two to
  // its list's count and nothing for the project row.
  store->split_project(project.id, at("2025-03-10T17:00:00+00:00"),
                       {{at("2025-03-05T09:00:00+00:00"), 120}, {at("2025-03-06T09:00:00+00:00"), 120}});
  add(school, "Lone project");
  // Every session done, the project itself still open: unfinished work that keeps counting.
  const auto finished = add(school, "Essay", 60);
  store->split_project(finished.id, at("2025-03-10T17:00:00+00:00"), {{at("2025-03-05T09:00:00+00:00"), 60}});
  for (const auto& s : store->work_sessions(finished.id)) store->toggle_complete(s.id, true);
  // The store completes such a project itself; a synced row can still arrive open.
  store->_conn()->execute("UPDATE tasks SET completed = 0, completed_at = NULL WHERE id = ?", {finished.id});
  store->set_meta("commit", "1");
  const auto done = add(other, "Done already");
  store->toggle_complete(done.id, true);
  add(other, "Open one");
  open();
  // The empty key holds the total over all lists. The school list has two Thesis sessions, Lone
  // project and the reopened Essay, which makes 4; the other list has Open one, as Done already is
  // finished; 4 + 1 = 5.
  const views::OpenCounts expected = {{std::nullopt, 5}, {school, 4}, {other, 1}};
  EXPECT_EQ(rail().counts, expected);
}

// Hiding a list takes its tasks out of the page for all tasks in both layouts, yet the sidebar and
// the header's total still include them.
TEST_F(Refresh, AListHiddenFromTheBoardKeepsItsCount) {
  const std::string shown = first_genre();
  const std::string hidden = store->add_genre("Hidden").id;
  const auto kept = add(shown, "Kept");
  const auto gone = add(hidden, "Gone");
  store->set_meta("hidden_board_lists", "[\"" + hidden + "\"]");

  open();  // the board
  const auto columns = window->board()->columns();
  EXPECT_TRUE(columns.count(shown));
  EXPECT_FALSE(columns.count(hidden));
  // One open task in each list: the hidden one keeps its 1 and the total stays 2, though the board
  // draws a column for the shown list alone.
  EXPECT_EQ(rail().counts.at(hidden), 1);
  EXPECT_EQ(rail().counts.at(std::nullopt), 2);
  EXPECT_EQ(header().stats->open_count, 2);
  // The window goes before the layout setting is written, so the second half tests a window that
  // starts out with the list layout instead of one that switches to it.
  window.reset();

  store->set_meta("board_layout", "list");  // All tasks as one list
  open();
  // Gone is left out because its list is hidden from the board, and the setting holds for the flat
  // list too.
  EXPECT_EQ(list().given_ids, std::vector<std::string>{kept.id});
  EXPECT_TRUE(list().last_options.show_genre);
  EXPECT_TRUE(list().last_options.undated_last);
  EXPECT_EQ(rail().counts.at(hidden), 1);
}

// One window goes through all the cases in turn, so each refresh must also take down what the case
// before had put up. The last case leaves a list selected beneath the insights page to show that
// the page wins over the selection.
TEST_F(Refresh, EachPageShowsWhatBelongsToIt) {
  const std::string genre = first_genre();
  open();
  struct Case {
    const char* name;
    // The four flags stand for insights, projects, imports and calendar, in that order. All false
    // means the page comes from the selection: the board without a selected list, otherwise that
    // list.
    Pages pages;
    bool list_selected;
    // insights, projects, imports, calendar, board, list, composer, completed control, gear, search
    std::array<bool, 10> visible;
    views::HeaderMode mode;
    // Null stands for the selected list's own name, which is looked up in the store when the title
    // is compared.
    const char* title;
  };
  const std::vector<Case> cases = {
      {"board", {}, false, {0, 0, 0, 0, 1, 0, 0, 1, 0, 1}, {false, true, false}, "All tasks"},
      {"one list", {}, true, {0, 0, 0, 0, 0, 1, 1, 1, 1, 0}, {false, true, false}, nullptr},
      {"insights", {true, false, false, false}, false, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {true, true, false}, "Insights"},
      {"projects",
       {false, true, false, false},
       false,
       {0, 1, 0, 0, 0, 0, 0, 1, 0, 0},
       {false, true, false},
       "Projects"},
      {"imports", {false, false, true, false}, false, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {true, true, false}, "Imports"},
      {"calendar", {false, false, false, true}, false, {0, 0, 0, 1, 0, 0, 1, 0, 0, 0}, {false, true, true}, "Calendar"},
      {"insights over a list",
       {true, false, false, false},
       true,
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {true, true, false},
       "Insights"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Pages and selection are set straight on the window, past its own actions, so that refresh
    // alone has to work out the whole layout from the two.
    MainWindowTestAccess::set_pages(*window, c.pages);
    MainWindowTestAccess::select(*window, c.list_selected ? std::optional<std::string>(genre) : std::nullopt);
    window->refresh();
    auto* w = window.get();
    // isVisibleTo asks whether a widget would show if the window did, so the test does not depend
    // on the window being on screen. The order must match the comment on Case::visible, since the
    // two arrays are compared by position.
    const std::array<bool, 10> visible = {window->insights_view()->isVisibleTo(w),
                                          window->projects_view()->isVisibleTo(w),
                                          window->imports_view()->isVisibleTo(w),
                                          window->calendar_view()->isVisibleTo(w),
                                          window->board()->isVisibleTo(w),
                                          window->tasks()->isVisibleTo(w),
                                          window->composer()->isVisibleTo(w),
                                          header().completed_visible,
                                          window->overview()->list_gear()->isVisibleTo(w),
                                          window->overview()->search_button()->isVisibleTo(w)};
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(header().mode.insights, c.mode.insights);
    EXPECT_EQ(header().mode.slim, c.mode.slim);
    // A selected list counts as the page only when none of the four page flags is set. In the case
    // of insights over a list this is false although a list is selected.
    const bool list_page = c.list_selected &&
                           !(c.pages.insights || c.pages.projects || c.pages.imports || c.pages.calendar);
    // Tasks dropped on the list view go to the selected list only on that list's page; elsewhere
    // the target must be empty, also when a selection remains from before.
    EXPECT_EQ(window->tasks()->drop_genre_id, list_page ? std::optional<std::string>(genre) : std::nullopt);
    // The header is given one list on a list's page and all the store's lists elsewhere.
    EXPECT_EQ(header().genre_ids.size(), list_page ? 1u : store->genres().size());
    EXPECT_EQ(window->view_title()->text().toStdString(), c.title ? c.title : store->genre(genre)->name);
    // The sidebar marks the page first, then the selected list, then all tasks, so insights over a
    // list gives "insights" and not the list's id.
    EXPECT_EQ(rail().current, c.pages.insights   ? "insights"
                              : c.pages.projects ? "projects"
                              : c.pages.imports  ? "imports"
                              : c.pages.calendar ? "calendar"
                              : c.list_selected  ? genre
                                                 : "all");
  }
}

// Two tasks are completed in one list and one in the other. The label says 3 even on the second
// list's page, whose own figure would be 1, and it drops the number when completed tasks are
// shown.
TEST_F(Refresh, TheCompletedLabelCountsEveryListWhenHidden) {
  const std::string a = first_genre();
  const std::string b = store->add_genre("Other").id;
  for (const auto& [genre, title] : {std::pair{a, "One"}, {a, "Two"}, {b, "Three"}})
    store->toggle_complete(add(genre, title).id, true);
  open();
  for (bool hide : {true, false}) {
    for (const auto& selected : {std::optional<std::string>(), std::optional<std::string>(b)}) {
      SCOPED_TRACE(std::string(hide ? "hidden" : "shown") + " on " + selected.value_or("All tasks"));
      MainWindowTestAccess::set_hide_completed(*window, hide);
      MainWindowTestAccess::select(*window, selected);
      int toggles = 0;
      // Connected after the setting is changed and cut before the checks, so it hears only what
      // refresh does to the switch. It holds a reference to this turn's counter and must not
      // outlive the turn.
      auto spy = QObject::connect(window->hide_switch(), &ToggleSwitch::toggled, [&] { ++toggles; });
      window->refresh();
      QObject::disconnect(spy);
      EXPECT_EQ(window->completed_label()->text(), hide ? "3 Completed" : "Completed");
      EXPECT_EQ(header().completed_count, 3);
      EXPECT_EQ(window->hide_switch()->isChecked(), hide);
      // refresh may move the switch to match the setting, but must not make it emit toggled, which
      // would look the same as a click by the user.
      EXPECT_EQ(toggles, 0);
    }
  }
}

// The subtitle changes with the page: the greeting appears on the page for all tasks once a name
// is set, a list's page leaves it out, and the projects page puts its own sentence in place of the
// figures.
TEST_F(Refresh, TheSubtitleNamesTheDayTheOpenWorkAndTheName) {
  open();
  EXPECT_EQ(window->view_subtitle()->text(), "Tuesday, March 4 \u00B7 0 open \u00B7 0 hours of work");

  const std::string genre = first_genre();
  // Six tasks of 30 minutes and six of 35 give 180 + 210 = 390 minutes, shown as 6.5 hours. Each
  // add renders the window, so no refresh is needed before the next check.
  for (int i = 0; i < 12; ++i) add(genre, "Task " + std::to_string(i), i < 6 ? 30 : 35);
  EXPECT_EQ(window->view_subtitle()->text(), "Tuesday, March 4 \u00B7 12 open \u00B7 6.5 hours of work");

  store->set_meta("profile_name", "Ada");
  window->refresh();
  EXPECT_EQ(window->view_subtitle()->text(),
            "Hello Ada \u00B7 Tuesday, March 4 \u00B7 12 open \u00B7 6.5 hours of work");

  MainWindowTestAccess::select(*window, genre);
  window->refresh();
  EXPECT_EQ(window->view_subtitle()->text(), "Tuesday, March 4 \u00B7 12 open \u00B7 6.5 hours of work");
  // The second flag turns the projects page on. The list selected above stays selected, and the
  // page's sentence still takes the place of the open count and the hours.
  MainWindowTestAccess::set_pages(*window, {false, true, false, false});
  window->refresh();
  EXPECT_EQ(window->view_subtitle()->text(), "Tuesday, March 4 \u00B7 each project's sessions, in order");
}

// Follows the signal that carries the rings: a full ring for an empty day, a fraction once tasks
// are due, and an empty value when the setting turns the rings off.
TEST_F(Refresh, TheRingsGoToTheDock) {
  open();
  std::vector<main_window::RingFractions> sent;
  // Each emission is kept as a copy, so the test can count the reports as well as read the latest
  // one. The vector is declared in the test and filled through a reference.
  QObject::connect(window.get(), &main_window::MainWindow::ring_progress,
                   [&](const main_window::RingFractions& r) { sent.push_back(r); });
  window->report_rings();  // nothing due today: a full today ring
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0]);
  EXPECT_DOUBLE_EQ((*sent[0])[0], 1.0);

  store::NewTask due;
  due.genre_id = first_genre();
  due.title = "Today";
  due.minutes = 40;
  due.due_at = at("2025-03-04T15:00:00+00:00");
  const auto task = store->add_task(due);
  // A copy of the first task with the same 40 minutes and due time. With one of the two completed,
  // the today ring stands at 40 / 80 = 0.5.
  store::NewTask other = due;
  other.title = "Also today";
  store->toggle_complete(store->add_task(other).id, true);
  // Renders report the rings without being asked. The size is asserted because back() must refer
  // to a report made after the changes, not to the first one.
  ASSERT_GE(sent.size(), 2u);  // every render reports
  EXPECT_DOUBLE_EQ((*sent.back())[0], 0.5);

  store->set_meta("dock_rings", "0");
  window->report_rings();
  // Turning the rings off still sends a report, an empty one, so the receiver learns that there is
  // nothing left to draw.
  EXPECT_EQ(sent.back(), std::nullopt);
  (void)task;
}

// The rings the last render worked out go to the Dock again without asking the library or the
// core; a change made since, even one no render followed, is counted anew.
TEST_F(Refresh, TheLastRendersRingsAreSentAgainUntilTheLibraryChanges) {
  open();
  std::vector<main_window::RingFractions> sent;
  QObject::connect(window.get(), &main_window::MainWindow::ring_progress,
                   [&](const main_window::RingFractions& r) { sent.push_back(r); });
  // Forces the core's mode for the rest of the test, and the recorder beneath it notes the names
  // of the core's methods as they are called. Both come after open(), so the first render's own
  // calls are not in the record.
  auto forced = corebridge::force(std::string(corebridge::kCoreMode));
  timefmt_testing::PureRecorder core;
  window->report_rings();
  // No core method was called, so the full ring sent below came from what the render at open() had
  // kept.
  EXPECT_TRUE(core.methods().empty());
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0]);
  EXPECT_DOUBLE_EQ((*sent[0])[0], 1.0);

  // With renders held back, the two tasks change the library while the window's kept rings stay as
  // they were. That is the state in which sending them again would give a stale 1.0.
  MainWindowTestAccess::set_suppress(*window, true);
  store::NewTask due;
  due.genre_id = first_genre();
  due.title = "Today";
  due.minutes = 40;
  due.due_at = at("2025-03-04T15:00:00+00:00");
  store->add_task(due);
  due.title = "Also today";
  store->toggle_complete(store->add_task(due).id, true);
  MainWindowTestAccess::set_suppress(*window, false);
  ASSERT_EQ(sent.size(), 1u);  // no render followed
  window->report_rings();
  const auto methods = core.methods();
  // One computation and no more: the changed library makes the kept rings unusable, and a single
  // overview is enough to replace them. Of the two tasks due today one is done, hence 0.5.
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "compute_overview"), 1);
  ASSERT_TRUE(sent.back());
  EXPECT_DOUBLE_EQ((*sent.back())[0], 0.5);
}

TEST_F(Refresh, AStoreChangeRendersOnceWithoutRingsUnlessSuppressed) {
  open();
  const int before = header().renders;
  EXPECT_TRUE(header().animate);  // the first render animates

  MainWindowTestAccess::set_suppress(*window, true);
  add(first_genre(), "Quiet");
  EXPECT_EQ(header().renders, before);

  MainWindowTestAccess::set_suppress(*window, false);
  add(first_genre(), "Loud");
  EXPECT_EQ(header().renders, before + 1);
  // Only the opening render asked for the animation; one caused by an edit must not replay it.
  EXPECT_FALSE(header().animate);
}

// invalidate_day takes the day that has ended. A calendar standing on that day moves on to today,
// while one standing anywhere else is left where the user put it.
TEST_F(Refresh, ANewDayRebuildsTheCardsAndMovesOnlyItsOwnAnchor) {
  const date::year_month_day today{date::year{2025}, date::month{3}, date::day{4}};
  const date::year_month_day yesterday{date::year{2025}, date::month{3}, date::day{3}};
  const date::year_month_day monday_week_before{date::year{2025}, date::month{2}, date::day{24}};
  open();
  auto* column = dynamic_cast<stand_ins::TaskList*>(window->board()->columns().begin()->second->tasks());
  ASSERT_NE(column, nullptr);

  struct Case {
    std::optional<date::year_month_day> anchor, ended, expected;
  };
  // An anchor of 3 March with 3 March ended moves to 4 March. An anchor of 24 February stays. With
  // no ended day given, even an anchor on yesterday stays, as there is nothing to match it with.
  const std::vector<Case> cases = {
      {yesterday, yesterday, today},
      {monday_week_before, yesterday, monday_week_before},
      {yesterday, std::nullopt, yesterday},
  };
  for (const auto& c : cases) {
    window->calendar_view()->anchor = *c.anchor;
    // The counters run on across the cases, so each case compares with the values taken just
    // before its own call.
    const int lists = list().invalidations, columns = column->invalidations, renders = header().renders;
    // Cleared by hand, so that finding it true afterwards proves this very render asked for the
    // animation and that it is not left over from open() or an earlier case.
    header().animate = false;
    window->invalidate_day(c.ended);
    EXPECT_EQ(window->calendar_view()->anchor, *c.expected);
    EXPECT_EQ(list().invalidations, lists + 1);
    EXPECT_EQ(column->invalidations, columns + 1);
    EXPECT_EQ(header().renders, renders + 1);
    EXPECT_TRUE(header().animate);
  }
}

// The timer runs only while an open task has a timed due ahead. Adding such a task starts it and
// completing the task stops it, both through the render that the store change causes.
TEST_F(Refresh, TheOverdueTimerWaitsForTheNextTimedDue) {
  open();
  EXPECT_FALSE(window->overdue_timer()->isActive());
  store::NewTask due;
  due.genre_id = first_genre();
  due.title = "Soon";
  due.due_at = at("2025-03-04T10:00:10+00:00");
  const auto soon = store->add_task(due);
  EXPECT_TRUE(window->overdue_timer()->isActive());
  EXPECT_TRUE(window->overdue_timer()->isSingleShot());
  // The interval is in milliseconds. If the clock stands at 10:00:00, the due is 10 seconds off
  // and the wait is one second longer, so the timer fires once the due has passed and the task
  // really is overdue.
  EXPECT_EQ(window->overdue_timer()->interval(), 11000);

  store->toggle_complete(soon.id, true);
  EXPECT_FALSE(window->overdue_timer()->isActive());
}

// The single completed task lies in the list that is not selected. The streak of 1 must come from
// all lists, while the header's other figures cover the selected list and count 0 completed.
TEST_F(Refresh, TheHeaderOfOneListKeepsTheStreakOfAll) {
  const std::string a = first_genre();
  const std::string b = store->add_genre("Other").id;
  store->toggle_complete(add(a, "Done today").id, true);
  store->set_meta("selected_genre", b);
  open();
  ASSERT_TRUE(header().streak);
  EXPECT_EQ(*header().streak, 1);
  EXPECT_EQ(header().genre_ids, std::vector<std::string>{b});
  EXPECT_EQ(header().stats->all_time.completed_count, 0);
}

}  // namespace

namespace {

TEST_F(Refresh, AFixtureLibraryRendersItsListsAndCounts) {
  // Asks for 5 lists and 60 tasks. The checks that some projects and some completed tasks exist
  // keep the comparison of counts below from passing on a library of plain open tasks.
  const auto filled = library_fixture::fill(*store, {5, 60});
  open();
  EXPECT_EQ(filled.genre_ids.size(), 5u);
  EXPECT_EQ(store->tasks().size(), 60u);
  EXPECT_GT(filled.projects, 0);
  EXPECT_GT(filled.completed, 0);
  std::int64_t open_count = 0;
  // The expected number is counted over tasks_for_stats and not over the raw rows, as projects
  // with sessions would otherwise be counted along with their sessions.
  for (const auto& t : models::tasks_for_stats(store->tasks())) open_count += t.completed ? 0 : 1;
  EXPECT_EQ(rail().counts.at(std::nullopt), open_count);
  EXPECT_EQ(window->board()->order(), filled.genre_ids);
  EXPECT_EQ(header().stats->open_count, open_count);
}

}  // namespace

// ---- After a sync's merge ----------------------------------------------------------------------

// What the window shows that a refresh decides: the board's columns and their entries in order,
// the header's figures, the sidebar's counts and the titles.
struct Shown {
  std::vector<std::string> columns;
  // One inner list per column, in the order of columns. Cards appear as task ids and labels as
  // their text, so a card under the wrong heading makes a difference as well as a missing one.
  std::vector<std::vector<std::string>> entries;
  std::optional<models::OverviewStats> stats;
  std::optional<insights::Insights> insights;
  views::OpenCounts counts;
  std::string subtitle;
  // Compares all the fields, so a single equality check between two windows covers everything a
  // refresh decides, and a field added here joins in without further work.
  bool operator==(const Shown&) const = default;
};

// The main window's parts with the real board, whose columns order their cards themselves.
class RealBoardParts : public window_testing::ForwardingParts {
 public:
  views::TaskBoardBase* board() override {
    return new board::TaskBoard({&main_window::column_task_list, &main_window::column_composer});
  }
};

class AfterMerge : public WindowFixture {
 protected:
  // Must be in place before open(). The tests also hand the same parts to their fresh windows, so
  // both sides of a comparison are built alike.
  AfterMerge() { parts_ = std::make_unique<RealBoardParts>(); }

  Shown shown() { return shown_by(*window); }
  // Static and given the window, so that the fixture's long-lived window and a fresh one in a test
  // are read by the same code.
  static Shown shown_by(main_window::MainWindow& w) {
    Shown out;
    views::TaskBoardBase* b = w.board();
    out.columns = b->order();
    for (const std::string& id : out.columns) {
      auto* list = dynamic_cast<task_list::TaskListView*>(b->columns().at(id)->tasks());
      std::vector<std::string> entries;
      // The widgets come in the order they are shown. The loop variable hides the window of the
      // same name until the loop ends; widgets that are neither cards nor labels are passed over.
      for (QWidget* w : list->shown_widgets()) {
        if (auto* card = qobject_cast<TaskCard*>(w)) {
          entries.push_back(card->task().id);
          // A column takes its list once for all its cards: each shows the column's list.
          EXPECT_EQ(card->genre() ? card->genre()->id : "no list", id) << card->task().id;
          EXPECT_EQ(card->task().genre_id, id) << card->task().id;
        }
        else if (auto* label = qobject_cast<QLabel*>(w)) entries.push_back(label->text().toStdString());
      }
      out.entries.push_back(std::move(entries));
    }
    const auto& header = *dynamic_cast<stand_ins::Header*>(w.overview());
    out.stats = header.stats;
    out.insights = header.last_insights;
    out.counts = dynamic_cast<stand_ins::Rail*>(w.rail())->counts;
    out.subtitle = w.view_subtitle()->text().toStdString();
    return out;
  }

  // Builds a task row as the server sends it. completed follows from completed_at, so the two
  // cannot disagree: a time gives true and null gives false. sort_order is 0 in all rows, which
  // leaves due, completion and creation times to tell them apart.
  static corebridge::Json row(const std::string& id, const std::string& list, const std::string& title,
                              const corebridge::Json& due, const corebridge::Json& completed_at,
                              const std::string& created, const corebridge::Json& parent = nullptr,
                              bool project = false) {
    const std::string at = "2025-03-04T09:00:00.000Z";
    return {{"id", id},           {"genre_id", list},       {"title", title},           {"description", ""},
            {"minutes", 45},      {"due_at", due},          {"completed", !completed_at.is_null()},
            {"completed_at", completed_at},                 {"created_at", created},    {"sort_order", 0},
            {"is_project", project}, {"parent_id", parent},  {"updated_at", at},         {"deleted_at", nullptr},
            {"user_id", "u-first"}, {"server_updated_at", at}};
  }

  // Pulls a second list and tasks of every kind that orders differently (overdue, due later,
  // undated, done, a project and its sessions) as a sync's merge does: on a worker of its own, the window's listing work
  // with it, then handed over on this thread.
  void first_sync() {
    // Nine of the ten tasks go to the fixture's first list and one to the pulled list. The second
    // Thesis session stands before the first in the inbox, so the order shown cannot simply be the
    // order of arrival.
    const std::string home = first_genre();
    engine::Inbox in;
    in.rows["genres"] = {{{"id", "g-pulled"},
                          {"name", "Pulled"},
                          {"color", "#4A9FFF"},
                          {"sort_order", 9},
                          {"updated_at", "2025-03-04T09:00:00.000Z"},
                          {"deleted_at", nullptr},
                          {"user_id", "u-first"},
                          {"server_updated_at", "2025-03-04T09:00:00.000Z"}}};
    using corebridge::Json;
    in.rows["tasks"] = {
        row("p-late", home, "Late", "2025-03-03T17:00:00+00:00", nullptr, "2025-03-01T08:00:00+00:00"),
        row("p-later", home, "Later", "2025-03-09T17:00:00+00:00", nullptr, "2025-03-01T08:00:00+00:00"),
        row("p-soon", home, "Soon", "2025-03-05T08:00:00+00:00", nullptr, "2025-03-02T08:00:00+00:00"),
        row("p-undated", home, "Undated", nullptr, nullptr, "2025-02-20T08:00:00+00:00"),
        row("p-done", home, "Done", nullptr, "2025-03-04T08:30:00+00:00", "2025-02-21T08:00:00+00:00"),
        row("p-done-early", home, "Done early", nullptr, "2025-03-03T08:30:00+00:00", "2025-02-22T08:00:00+00:00"),
        row("p-thesis", home, "Thesis", "2025-03-12T17:00:00+00:00", nullptr, "2025-02-25T08:00:00+00:00", nullptr,
            true),
        row("p-part-2", home, "Thesis", "2025-03-07T09:00:00+00:00", nullptr, "2025-02-25T08:00:00+00:00", "p-thesis"),
        row("p-part-1", home, "Thesis", "2025-03-04T09:00:00+00:00", "2025-03-04T09:50:00+00:00",
            "2025-02-25T08:00:00+00:00", "p-thesis"),
        row("p-other", "g-pulled", "Elsewhere", "2025-03-04T12:00:00+00:00", nullptr, "2025-03-01T08:00:00+00:00")};
    merge(in);
  }

  // Merges `in` on a worker of its own with the window's listing work, runs `between` once the
  // worker has read its listing, then hands it over on this thread. The worker reads the whole
  // listing, as for a first sync's merge, however few rows `in` holds.
  void merge(const engine::Inbox& in, const std::function<void()>& between = nullptr) {
    // Written out on this thread, since collecting what to send reads the store that the window is
    // using.
    const std::string pulled = engine::_apply_args_text(engine::collect(*store, "u-first"), in);
    // Puts one more key at the front of the JSON object: substr(1) drops the opening brace, and
    // the new text brings its own. This needs an object with at least one member, or the comma
    // would be left hanging. The value 0 is what makes the merge read the whole listing even for
    // one row.
    const std::string args = "{\"listing_whole_after\": 0, " + pulled.substr(1);
    // The worker opens the library by its path, so writes still waiting in the app's transaction
    // have to be committed first for the merge to see them.
    store->_flush_app_transaction();
    // Taken here and handed over as a value, because the work is asked from the window, which
    // belongs to this thread.
    const store::Store::ListingWork work = store->_listing_work();
    std::optional<engine::Merged> merged;
    std::thread worker([&] { merged = engine::_merge(store->path().string(), args, true, work); });
    // Joined at once: the thread is there to run the merge away from the window's thread, not
    // beside it. The join also makes the result written by the worker readable here.
    worker.join();
    // A failed assertion returns from this helper alone; the test that called it goes on, with
    // nothing landed.
    ASSERT_TRUE(merged && merged->listing && merged->listing->worked.has_value());
    if (between) between();
    // Landing takes the result over and tells the window, which refreshes within this call; the
    // check that follows depends on that.
    engine::_finish_apply(*store, std::move(*merged));
    EXPECT_FALSE(store_core::StoreTestAccess::work_primed(*store)) << "the refresh took what the merge worked out";
  }
};

TEST_F(AfterMerge, TheWindowShowsWhatAWindowOpenedFreshOnTheLibraryShows) {
  for (const bool hide_completed : {false, true}) {
    // Cases differ in whether completed tasks are hidden, because the columns then hold more than
    // they show.
    SCOPED_TRACE(hide_completed ? "completed hidden" : "completed shown");
    // Each case on a new library of its own.
    window.reset();
    // The window refers to the store, so it has to go first. The new path is set before the next
    // store is made, since that is when it is needed.
    store.reset();
    store::set_database_path([this, hide_completed] { return dir.file(hide_completed ? "hidden.db" : "shown.db"); });
    store = std::make_unique<store::Store>();
    store->set_meta("hide_completed", hide_completed ? "1" : "0");
    add(first_genre(), "Mine, made here");
    // Connected before the window: it sees what the window's refresh is about to be served.
    bool primed_at_change = false;
    // Ends the connection at the end of the turn. It is declared after the flag and so destroyed
    // before it, which means the lambda cannot run on a flag that is gone.
    QObject context;
    QObject::connect(store.get(), &store::Store::changed, &context,
                     [&] { primed_at_change = store_core::StoreTestAccess::work_primed(*store); });
    open();
    first_sync();
    EXPECT_TRUE(primed_at_change) << "the refresh was served the merge's work";
    // The columns hold the listing's own tasks, not a second copy of them.
    std::map<std::string, const models::Task*> listed;
    // Maps ids to addresses, since the question is whether the columns share the listing's
    // objects; equal copies would pass a comparison by value.
    for (const auto& t : store->kept_listing().all()) listed[t->id] = t.get();
    std::size_t held = 0;
    for (const auto& [id, column] : window->board()->columns())
      for (const models::TaskPtr& t : dynamic_cast<task_list::TaskListView*>(column->tasks())->held_tasks()) {
        ++held;
        // Compares pointers. at() throws for a task the listing does not know, which ends the test
        // as well.
        EXPECT_EQ(t.get(), listed.at(t->id)) << t->id;
      }
    // Together with the check above, this shows that no listed task is missing from the columns.
    // It holds with completed tasks hidden too, so a column keeps those tasks and merely does not
    // show them.
    EXPECT_EQ(held, listed.size());
    const Shown synced = shown();
    ASSERT_EQ(std::count(synced.columns.begin(), synced.columns.end(), "g-pulled"), 1);
    // Lower bounds that keep the comparison from passing on two nearly empty windows. With
    // completed tasks hidden there are still Mine, Late, Later, Soon and Undated, which makes
    // five; shown, the finished ones add to these.
    ASSERT_GE(synced.entries.at(0).size(), hide_completed ? 5u : 8u);
    window.reset();
    open();
    EXPECT_EQ(synced, shown());
  }
}

// One window takes in each change of a sequence as a change (no whole reading, figures from the
// worker) and then shows what a window opened fresh on the library shows.
TEST_F(AfterMerge, EachChangeTakenInShowsWhatAFreshWindowShows) {
  const std::string home = first_genre();
  const std::string other = store->add_genre("Other").id;
  // Tasks 0, 3, 6 and 9 go to the other list and the remaining eight to the first. Tasks 0, 4 and
  // 8 are completed, so the first list has both open and done tasks for the steps to pick. Tasks
  // 1, 6 and 11 get a due on 4 March at 10:00.
  for (int i = 0; i < 12; ++i) {
    const models::Task t = add(i % 3 ? home : other, "Task " + std::to_string(i), 15 + i);
    if (i % 4 == 0) store->toggle_complete(t.id, true);
    if (i % 5 == 1) store->update_task(t.id, {.due_at = store_core::DueEdit::set(at("2025-03-0" + std::to_string(3 + i % 5) + "T10:00:00+00:00"))});
  }
  // Picks the first fitting task at the moment a step runs, so it follows what the earlier steps
  // did. It throws when there is none, as a step without a task would test nothing.
  const auto first = [&](const std::string& list, bool completed) {
    for (const auto& t : store->tasks(list))
      if (t.completed == completed && t.is_regular()) return t.id;
    throw std::runtime_error("no such task");
  };
  open();
  // Set by the add step and used by the delete step, so those two must keep their order; the
  // lambdas hold it by reference and read it when they run.
  std::string added;
  struct Step {
    const char* name;
    std::function<void()> change;
    // True for a step in which the window is allowed to read everything. The other steps must
    // leave the count of whole readings unchanged.
    bool whole_reading = false;
  };
  const std::vector<Step> steps = {
      // First: the window each fresh one below makes for comparison takes the merge's listing work
      // over from this one.
      {"a merge", [&] { first_sync(); }, true},
      {"add", [&] { added = add(home, "Added now").id; }},
      {"tick", [&] { store->toggle_complete(first(home, false), true); }},
      {"untick", [&] { store->toggle_complete(first(home, true), false); }},
      {"move to another list", [&] { store->update_task(first(home, false), {.genre_id = other}); }},
      {"rename a list", [&] { store->update_genre(other, {.name = "Renamed"}); }},
      {"put the lists in another order",
       [&] {
         // Inserting each id at the front reverses the present order, so the step moves the lists
         // however many there are.
         std::vector<std::string> ids;
         for (const auto& g : store->genres()) ids.insert(ids.begin(), g.id);
         store->reorder_genres(ids);
       }},
      {"delete", [&] { store->delete_task(added); }},
      {"undo", [&] { store->undo(); }},
      {"redo", [&] { store->redo(); }},
      {"undo again", [&] { store->undo(); }},
      // The edit is read on top of the worker's lists, not with every task again.
      {"a merge with an edit after its reading",
       [&] {
         engine::Inbox in;
         in.rows["tasks"] = {row("pulled-late", home, "Pulled late", "2025-03-06T15:00:00+00:00", nullptr,
                                 "2025-03-02T09:00:00+00:00")};
         // The fresh windows made for comparison asked for the merge's work last.
         store->_want_primed_listing([w = window.get()] { return w->_listing_work(); });
         // Both edits fall after the worker's reading and before the landing, so its lists lack
         // them. The window has to show them in the end without falling back on a whole reading.
         merge(in, [&] {
           store->toggle_complete(first(home, false), true);
           add(other, "Added while merging");
         });
       }},
      // A merge of a few rows reaches the window through the change log: no listing is read.
      {"a merge of a few rows",
       [&] {
         engine::Inbox in;
         in.rows["tasks"] = {row("pulled-few", other, "Pulled few", "2025-03-05T15:00:00+00:00", nullptr,
                                 "2025-03-02T09:30:00+00:00")};
         // Here the arguments go in as they are, without the key that merge() adds, so the usual
         // threshold decides and a single row stays below it.
         const std::string args = engine::_apply_args_text(engine::collect(*store, "u-first"), in);
         store->_flush_app_transaction();
         std::optional<engine::Merged> merged;
         std::thread worker([&] { merged = engine::_merge(store->path().string(), args, true, store->_listing_work()); });
         worker.join();
         ASSERT_TRUE(merged);
         EXPECT_FALSE(merged->listing) << "no listing read for a few rows";
         engine::_finish_apply(*store, std::move(*merged));
       }},
      {"a pulled page",
       [&] {
         engine::Inbox in;
         in.rows["tasks"] = {row("pulled-one", other, "Pulled", "2025-03-04T15:00:00+00:00", nullptr,
                                 "2025-03-02T08:00:00+00:00")};
         // Pulls and lands in one call on this thread, the way without a worker.
         engine::apply(*store, engine::collect(*store, "u-first"), in);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Taken before the change, because the fresh window made in the turn before may have added
    // readings of its own.
    const std::uint64_t reads = store_core::StoreTestAccess::whole_reads(*store);
    step.change();
    if (!step.whole_reading) {
      EXPECT_EQ(store_core::StoreTestAccess::whole_reads(*store), reads) << "the change was read alone";
      // Must be checked before any events run: the worker's answer arrives through the event loop,
      // and the flag would be down again after the wait.
      EXPECT_TRUE(MainWindowTestAccess::figures_awaited(*window)) << "the figures come from the worker";
    }
    // Runs events for up to 10 seconds until the figures are in. Comparing earlier would set the
    // old figures against the fresh window's new ones.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MainWindowTestAccess::figures_awaited(*window); }, 10000));
    const Shown taken_in = shown();
    // Opened on the same store next to the window under test and closed at the end of the turn, so
    // at most one fresh window exists at a time.
    main_window::MainWindow fresh(*store, nullptr, main_window::MainWindowOptions{.parts = parts_.get()});
    EXPECT_EQ(taken_in, shown_by(fresh));
  }
}

// A list's page, and the board taken back after it, take each change in without a whole render
// (the figures over every task come from the worker) and show what a window opened fresh on the
// same page shows.
TEST_F(AfterMerge, AListsPageAndTheBoardTakenBackShowWhatAFreshWindowShows) {
  const std::string home = first_genre();
  const std::string other = store->add_genre("Other").id;
  // Odd numbers go to the first list and even ones to the other, four open tasks each, enough for
  // the steps that tick one and move one away.
  for (int i = 0; i < 8; ++i) add(i % 2 ? home : other, "Task " + std::to_string(i), 20 + i);
  const auto first_open = [&](const std::string& list) {
    for (const auto& t : store->tasks(list))
      if (!t.completed && t.is_regular()) return t.id;
    throw std::runtime_error("no open task");
  };
  // What the page shows: the board's columns, or the shown list's tasks, and the header.
  const auto page_of = [](main_window::MainWindow& w) {
    // Starts from the common reading, whose header figures, counts and subtitle hold for both
    // kinds of page. On a list's page the board is not what the user sees, so its columns are
    // replaced by the selected list and the ids it was given.
    Shown out = shown_by(w);
    if (const auto selected = w.selected_genre_id()) {
      out.columns = {*selected};
      out.entries = {dynamic_cast<stand_ins::TaskList*>(w.tasks())->given_ids};
    }
    return out;
  };
  open();
  // Filled by the step that adds a list and used by the three after it, which therefore depend on
  // the order of the steps.
  std::string made;
  struct Step {
    const char* name;
    std::function<void()> change;
    // False for steps that only change the page. They write nothing, so no figures from the worker
    // need to be on their way.
    bool writes = true;
  };
  const std::vector<Step> steps = {
      {"to a list's page", [&] { window->_on_rail_genre(home); }, false},
      {"add on it", [&] { add(home, "Added on the page"); }},
      {"tick on it", [&] { store->toggle_complete(first_open(home), true); }},
      {"move one away", [&] { store->update_task(first_open(home), {.genre_id = other}); }},
      {"rename its list", [&] { store->update_genre(home, {.name = "Renamed home"}); }},
      {"an edit of another list", [&] { add(other, "Elsewhere"); }},
      {"back to the board", [&] { window->_on_rail_genre(std::nullopt); }, false},
      {"a list added", [&] { made = store->add_genre("Made").id; }},
      {"a task in it", [&] { add(made, "In the new list"); }},
      {"to the new list's page", [&] { window->_on_rail_genre(made); }, false},
      {"the list deleted on its page", [&] { store->delete_genre(made, {}); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::uint64_t reads = store_core::StoreTestAccess::whole_reads(*store);
    step.change();
    // Holds for page changes too: going to a list's page and back must be served from the listing
    // already kept.
    EXPECT_EQ(store_core::StoreTestAccess::whole_reads(*store), reads) << "the change was read alone";
    if (step.writes) {
      EXPECT_TRUE(MainWindowTestAccess::figures_awaited(*window)) << "the figures come from the worker";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MainWindowTestAccess::figures_awaited(*window); }, 10000));
    const Shown taken_in = page_of(*window);
    main_window::MainWindow fresh(*store, nullptr, main_window::MainWindowOptions{.parts = parts_.get()});
    EXPECT_EQ(taken_in, page_of(fresh));
  }
  EXPECT_FALSE(window->selected_genre_id()) << "the deleted list's page gave way to the board";
}

// Pages drawn whole (here the insights page, at every change) keep the figures worker following
// the listing: back on the board, an edit sends the worker only what it wrote, however many
// changes came meanwhile, and the window shows what a fresh one shows.
TEST_F(AfterMerge, TheFiguresWorkerFollowsPagesDrawnWhole) {
  const std::string home = first_genre();
  for (int i = 0; i < 4; ++i) add(home, "Task " + std::to_string(i), 20 + i);
  open();
  // Waits for two things: that the window expects no more figures and that the worker has
  // finished. The second matters on the insights page, where the worker can be busy with changes
  // although the window draws without waiting for it.
  const auto settled = [&] {
    return QTest::qWaitFor(
        [&] { return !MainWindowTestAccess::figures_awaited(*window) && !MainWindowTestAccess::figures_busy(*window); },
        10000);
  };
  // An edit on the board before counting, so that a whole sending needed to get the worker started
  // is already in the number taken below.
  add(home, "First on the board");
  ASSERT_TRUE(settled());
  const std::uint64_t whole = MainWindowTestAccess::figures_whole_sends(*window);
  window->show_insights();
  // Forty edits on a page that is drawn whole at each change. If the worker did not follow them,
  // it would have to be sent the whole listing again on the return to the board.
  for (int i = 0; i < 40; ++i) add(home, "On the insights page " + std::to_string(i));
  ASSERT_TRUE(settled());
  window->_on_rail_genre(std::nullopt);
  add(home, "Back on the board");
  ASSERT_TRUE(settled());
  // The number of whole sendings has not moved since before the insights page, neither through the
  // forty edits nor through the one after them.
  EXPECT_EQ(MainWindowTestAccess::figures_whole_sends(*window), whole) << "only what was written went";
  main_window::MainWindow fresh(*store, nullptr, main_window::MainWindowOptions{.parts = parts_.get()});
  EXPECT_EQ(shown(), shown_by(fresh));
}

// A merge of thousands of rows leaves the change log once the window has read past it: after
// the landing the backlog goes on the store's own thread, and the window's next edit removes no
// more than a batch of it.
TEST_F(AfterMerge, ALargeMergesRowsLeaveTheLogAfterItLands) {
  const std::string home = first_genre();
  open();
  // Counts the rows through the store's own connection, so changes the store has not yet committed
  // are included.
  const auto logged = [&] {
    return std::get<std::int64_t>(store->_conn()->query("SELECT count(*) FROM change_log").at(0)[0]);
  };
  engine::Inbox in;
  // Twelve thousand rows against a limit of 4000 further down, so a log that was not cut back, or
  // hardly so, cannot meet the limit.
  for (int i = 0; i < 12000; ++i)
    in.rows["tasks"].push_back(row("bulk-" + std::to_string(i), home, "Pulled " + std::to_string(i), nullptr, nullptr,
                                   "2025-03-02T09:00:00+00:00"));
  store->_flush_app_transaction();
  engine::apply(*store, engine::collect(*store, "u-first"), in);
  EXPECT_GT(logged(), 12000) << "the merge's rows stay until the window has read them";
  // Lets the work queued by the landing run; without it the wait on the next line could find no
  // pruning under way and return too early.
  QCoreApplication::processEvents();
  store->_wait_for_log_prune();
  EXPECT_LT(logged(), 2 * 2000) << "they go off this thread once it has";
  add(home, "After the merge");
  // The edit writes to the log as well, so this shows that the log stays short through ordinary
  // use after the backlog is gone.
  EXPECT_LT(logged(), 2 * 2000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !MainWindowTestAccess::figures_awaited(*window); }, 10000));
  main_window::MainWindow fresh(*store, nullptr, main_window::MainWindowOptions{.parts = parts_.get()});
  EXPECT_EQ(shown(), shown_by(fresh));
}

// How a merge beside a window edit ends, and where the edit falls.
enum class MergeEnds { PullsRows, PullsNothing, FailsAfterAStep, FailsWithNothingCommitted };
// The four places of the edit: written before the merge collects its arguments, while the worker
// stands at the hold, after the worker is joined, and after its result is landed. They differ in
// whether the merge can have seen the edit.
enum class EditAt { BeforeTheMerge, DuringIt, BetweenItsEndAndTheLanding, AfterTheLanding };

// An add, a tick and a list's rename made beside a merge show in the window once the merge has
// landed, with no further edit, however it ended: its listing equals a fresh reading and its
// cards what a fresh window shows. The merge runs as the controller runs it: on a worker of its
// own, then landed on this thread (a failed one through the same step the controller takes).
TEST_F(AfterMerge, AnEditBesideAMergeShowsAtTheLandingHoweverTheMergeEnds) {
  // Four endings times four moments make sixteen cases, each on a database file and in a window of
  // its own.
  const std::pair<MergeEnds, const char*> ends[] = {{MergeEnds::PullsRows, "pulls rows"},
                                                    {MergeEnds::PullsNothing, "pulls nothing"},
                                                    {MergeEnds::FailsAfterAStep, "fails after a committed step"},
                                                    {MergeEnds::FailsWithNothingCommitted, "fails with nothing pulled"}};
  const std::pair<EditAt, const char*> times[] = {{EditAt::BeforeTheMerge, "before it"},
                                                  {EditAt::DuringIt, "during it"},
                                                  {EditAt::BetweenItsEndAndTheLanding, "between its end and the landing"},
                                                  {EditAt::AfterTheLanding, "after the landing"}};
  int n = 0;
  for (const auto& [end, end_name] : ends)
    for (const auto& [at, at_name] : times) {
      SCOPED_TRACE(std::string("a merge that ") + end_name + ", the edit " + at_name);
      window.reset();
      store.reset();
      const std::filesystem::path file = dir.file("beside-" + std::to_string(n++) + ".db");
      // The path is captured by value, since the function is kept by the store's module beyond
      // this turn, while file is not.
      store::set_database_path([file] { return file; });
      store = std::make_unique<store::Store>();
      const std::string home = first_genre();
      const std::string ticked = add(home, "To tick").id;
      add(home, "Stays open");
      // Both failing kinds use the triggers below, which abort a write of the sync_cursors row and
      // let other settings through. Inserts and updates each need a trigger. Rows from steps
      // committed before that write stay, so having rows to pull is what separates the two kinds.
      const bool fails = end == MergeEnds::FailsAfterAStep || end == MergeEnds::FailsWithNothingCommitted;
      // Before the window opens: a change of the schema makes the store read whole.
      if (fails)
        for (const char* when : {"INSERT", "UPDATE"})
          store->_conn()->query(std::string("CREATE TRIGGER refuse_cursors_") + when + " BEFORE " + when +
                                " ON meta WHEN NEW.key = 'sync_cursors' BEGIN SELECT RAISE(ABORT, 'refused'); END");
      store->_flush_app_transaction();
      open();
      std::string added;
      // Three edits of different kinds: a new row, a changed row and a changed list. Each case
      // runs it once, at the moment the case names.
      const auto edit = [&] {
        added = add(home, "Added beside the merge").id;
        store->toggle_complete(ticked, true);
        store->update_genre(home, {.name = std::string("Renamed beside the merge")});
      };
      if (at == EditAt::BeforeTheMerge) edit();
      engine::Inbox in;
      // The other two kinds leave the inbox empty, so their merge has no task rows to commit.
      if (end == MergeEnds::PullsRows || end == MergeEnds::FailsAfterAStep)
        in.rows["tasks"] = {
            row("p-first", home, "Pulled first", "2025-03-05T15:00:00+00:00", nullptr, "2025-03-02T09:00:00+00:00"),
            row("p-second", home, "Pulled second", nullptr, nullptr, "2025-03-02T09:30:00+00:00")};
      // A step a row, so that the merge commits steps before it ends.
      const std::string args =
          "{\"step_rows\": 1, " + engine::_apply_args_text(engine::collect(*store, "u-first"), in).substr(1);
      store->_flush_app_transaction();
      // Set before the worker starts, or a quick merge could pass the hold before it is up.
      if (at == EditAt::DuringIt) store->_quiet("test.hold_merges", {{"hold", true}});
      std::optional<engine::Merged> merged;
      // The path is copied on this thread, so the worker does not touch the store object. An
      // exception leaving a thread ends the program, so a failed merge is caught here and shows as
      // an empty result.
      std::thread worker([&, path = store->path().string()] {
        try {
          merged = engine::_merge(path, args);
        } catch (const std::exception&) {
        }
      });
      if (at == EditAt::DuringIt) {
        // A limit of 20 seconds, so a merge that never reaches the hold does not hang the test.
        // The edit is then made all the same.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (store->_quiet("test.merges_at_hold") != 1 && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        edit();
        // Has to come before the join, which would otherwise wait for a worker that is still held.
        store->_quiet("test.hold_merges", {{"hold", false}});
      }
      worker.join();
      // Checked after the join, for two reasons: the result is complete, and leaving the test with
      // a thread not yet joined would end the program.
      ASSERT_EQ(merged.has_value(), !fails);
      if (at == EditAt::BetweenItsEndAndTheLanding) edit();
      // A failed merge has no result to land, yet the landing step must still run, with an empty
      // value, so the window takes in the edit and the steps that were committed.
      if (merged) engine::_finish_apply(*store, std::move(*merged));
      else store->_land_long_write({});
      if (at == EditAt::AfterTheLanding) edit();

      const store_listing::Listing fresh = store_core::StoreTestAccess::fresh_listing(*store);
      // Compares copies of the tasks, as the two listings hold different objects and their
      // pointers would differ even when the contents agree.
      EXPECT_EQ(models::copies_of(store->kept_listing().all()), models::copies_of(fresh.all()));
      EXPECT_EQ(store->kept_listing().genres, fresh.genres);
      // Checked for a failing merge too: its first step was committed before the cursors were
      // refused, so the pulled row is in the library.
      if (end == MergeEnds::PullsRows || end == MergeEnds::FailsAfterAStep)
        EXPECT_NE(fresh.find("p-first"), nullptr) << "the merge's committed step stays";
      ASSERT_TRUE(QTest::qWaitFor([&] { return !MainWindowTestAccess::figures_awaited(*window); }, 10000));
      const Shown taken_in = shown();
      const auto& entries = taken_in.entries.at(0);
      EXPECT_NE(std::find(entries.begin(), entries.end(), added), entries.end()) << "the added task has its card";
      // rfind with position 0 tests for a prefix: 0 means the row's text begins with the new name,
      // and whatever follows the name does not matter.
      EXPECT_EQ(rail().row_texts().at(0).rfind("Renamed beside the merge", 0), 0u) << rail().row_texts().at(0);
      const models::Task* tick = store->kept_listing().find(ticked);
      EXPECT_TRUE(tick && tick->completed) << "the ticked card is done";
      main_window::MainWindow fresh_window(*store, nullptr, main_window::MainWindowOptions{.parts = parts_.get()});
      EXPECT_EQ(taken_in, shown_by(fresh_window));
    }
}
