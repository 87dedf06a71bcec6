// Preferences taking effect in the window: each setter's stored text and follow-up, preferences
// from another device, theme switching and its order, the list sets, the Dock rings switch, the
// start page, the search keys and the search overlay.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>

#include <functional>

#include "dialogs/settings_dialog_base.h"
#include "look/theme.h"
#include "tests/windows/window_test_support.h"
#include "widgets/toast.h"
#include "views/tasks/task_card_text.h"
#include "windows/genre_window.h"

namespace {

using main_window::MainWindow;
using main_window::MainWindowTestAccess;
using window_testing::WindowFixture;

std::string active() { return theme::active_theme().toStdString(); }

// Puts back what the setters change for the whole process.
struct GlobalLook {
  // Read when the fixture is built, before a test can change it.
  bool tahoe = theme::tahoe();
  // The look returns to its earlier value, but the theme is set to moonlight whatever it was
  // before, because the theme tests expect to start from it.
  ~GlobalLook() {
    task_card::set_density(std::nullopt);
    theme::set_tahoe(tahoe);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
  }
};

class Preferences : public WindowFixture {
 protected:
  // A member of the derived fixture is destroyed before those of WindowFixture, so the reset comes
  // ahead of their destruction.
  GlobalLook look_;
};

// ---- Setters ----

TEST_F(Preferences, EachSetterStoresItsTextAndBringsTheWindowUpToDate) {
  struct Row {
    const char* what;
    std::function<void(MainWindow&)> set;
    std::string key;
    std::optional<std::string> stored;
    // Header renders that one call causes, either none or one.
    int refreshes;
    bool animated;  // of the last refresh, when there is one
  };
  // The rows share one window and run in order. Text is normalised before it is stored: "SUN@6"
  // becomes "sun@06". A value that is not accepted is stored as the default, so "mon@5" gives
  // "sun@09", "tiles" gives "board" and "tight" gives "relaxed". Minutes are the exception: 1000
  // is stored as given and replaced when it is read.
  const std::vector<Row> rows = {
      {"push 3", [](MainWindow& w) { w._set_push_days(3); }, "push_days", "3", 1, true},
      {"minutes 45", [](MainWindow& w) { w._set_default_minutes(45); }, "default_minutes", "45", 0, false},
      {"minutes 1000", [](MainWindow& w) { w._set_default_minutes(1000); }, "default_minutes", "1000", 0, false},
      {"due 17:00", [](MainWindow& w) { w._set_due_time({17, 0}); }, "due_time", "17:00", 0, false},
      {"due 23:59", [](MainWindow& w) { w._set_due_time({23, 59}); }, "due_time", "23:59", 0, false},
      {"week SUN@6", [](MainWindow& w) { w._set_week_start("SUN@6"); }, "week_start", "sun@06", 1, false},
      {"week mon@5", [](MainWindow& w) { w._set_week_start("mon@5"); }, "week_start", "sun@09", 1, false},
      {"layout tiles", [](MainWindow& w) { w.set_board_layout("tiles"); }, "board_layout", "board", 1, false},
      {"home Insights", [](MainWindow& w) { w.set_home_view("Insights"); }, "home_view", "insights", 0, false},
      {"compact header", [](MainWindow& w) { w.set_compact_header(true); }, "compact_header", "1", 1, false},
      {"density COMPACT", [](MainWindow& w) { w.set_card_density("COMPACT"); }, "card_density", "compact", 1, true},
      {"density other", [](MainWindow& w) { w.set_card_density("tight"); }, "card_density", "relaxed", 1, true},
      {"look off", [](MainWindow& w) { w.set_tahoe_look(false); }, "tahoe_look", "0", 1, true},
      {"rings off", [](MainWindow& w) { w.set_dock_rings(false); }, "dock_rings", "0", 1, false},
      {"summary hidden", [](MainWindow& w) { w._set_stats_bar(false); }, "show_stats_bar", "0", 0, false},
  };
  open();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int before = header().renders;
    row.set(*window);
    EXPECT_EQ(store->get_meta(row.key), row.stored);
    EXPECT_EQ(header().renders - before, row.refreshes);
    // Without a refresh the flag still holds the value of an earlier row and says nothing about
    // this one.
    if (row.refreshes) {
      EXPECT_EQ(header().animate, row.animated);
    }
    // Re-dressing in the theme shown never writes the theme, also on a library without one.
    EXPECT_EQ(store->get_meta("theme"), std::nullopt);
  }
  EXPECT_EQ(prefs::default_minutes(store->get_meta("default_minutes")), 30);  // 1000 reads back as 30
}

TEST_F(Preferences, TheFollowUpsReachTheirViews) {
  // Starts on the list layout, so that the fallback of "tiles" to the board is a visible change.
  store->set_meta("board_layout", "list");
  open();
  const date::year_month_day anchor{date::year{2025}, date::month{1}, date::day{7}};
  // A day away from the one the calendar opens on, so that a reset would be noticed.
  window->calendar_view()->anchor = anchor;

  // Push: every card rebuilt, the calendar's anchor kept.
  const int list_before = list().invalidations;
  std::map<std::string, int> columns_before;
  window->_set_push_days(3);
  // Exactly one more: the cards are rebuilt once for the new push length.
  EXPECT_EQ(list().invalidations, list_before + 1);
  EXPECT_EQ(window->calendar_view()->anchor, anchor);

  window->set_board_layout("tiles");
  EXPECT_EQ(board().layout_mode(), "board");
  EXPECT_TRUE(board().isVisibleTo(window.get()));

  window->set_compact_header(true);
  EXPECT_TRUE(header().compact());

  // The start page leads the sidebar at once; the page shown stays.
  window->set_home_view("Insights");
  EXPECT_EQ(rail().home, "insights");
  // The start page matters at the next start; setting it does not switch pages.
  EXPECT_FALSE(window->insights_view()->isVisibleTo(window.get()));

  // Cards made from now on are compact; the ones shown are dropped and built again.
  const int drops = list().drops;
  window->set_card_density("COMPACT");
  EXPECT_EQ(task_card::density(), task_card::COMPACT);
  // Invalidating alone would not be enough here, since the cards on show were made with the old
  // density.
  EXPECT_EQ(list().drops, drops + 1);

  window->set_tahoe_look(false);
  EXPECT_FALSE(theme::tahoe());

  // The Today summary hidden on Insights keeps the Insights form.
  MainWindowTestAccess::set_pages(*window, {true, false, false, false});
  // Puts the header into the page's form first. The setter causes no refresh of its own, so it has
  // to hand the header a mode that still fits the page.
  window->refresh(false);
  window->_set_stats_bar(false);
  EXPECT_TRUE(header().mode.insights);
  EXPECT_FALSE(header().mode.show_stats);
  EXPECT_FALSE(window->show_stats_bar());
  // And the Calendar its slim form.
  MainWindowTestAccess::set_pages(*window, {false, false, false, true});
  window->refresh(false);
  window->_set_stats_bar(true);
  EXPECT_TRUE(header().mode.slim);
  EXPECT_TRUE(header().mode.show_stats);
}

TEST_F(Preferences, AStoredDensityAppliesAtTheNextStart) {
  store->set_meta("card_density", "compact");
  open();
  EXPECT_EQ(task_card::density(), task_card::COMPACT);
  // Closing the window and opening another on the same store stands for a restart. The density of
  // the process is still compact at that point, so the relaxed result below must come from the
  // stored value.
  window.reset();
  store->set_meta("card_density", "relaxed");
  open();
  EXPECT_EQ(task_card::density(), task_card::RELAXED);
}

// A settings sheet that only counts the window's calls on it.
class CountingSheet : public settings_dialog::SettingsDialogBase {
 public:
  void show_device_settings(const settings_dialog::DeviceSettingsShown&) override { ++shown; }
  void refresh_look() override {
    ++looks;
    // Notes the look in force at the moment of the call, which shows whether the switch was made
    // before the sheet was restyled.
    tahoe_seen = theme::tahoe();
  }
  int shown = 0, looks = 0;
  bool tahoe_seen = false;
};

TEST_F(Preferences, TheLookSwitchRestylesTheSheetItCameFromAfterTheWindow) {
  open();
  CountingSheet sheet;
  const int themes = rail().themes;
  // The sheet is passed along so that the window can restyle it too; the setter is also called
  // without one elsewhere.
  window->set_tahoe_look(true, &sheet);
  EXPECT_EQ(sheet.looks, 1);
  EXPECT_TRUE(sheet.tahoe_seen);
  // The look switch goes through the same restyling as a theme change, once, but leaves the stored
  // theme unset.
  EXPECT_EQ(rail().themes, themes + 1);
  EXPECT_EQ(store->get_meta("tahoe_look"), "1");
  EXPECT_EQ(store->get_meta("theme"), std::nullopt);
}

// ---- Preferences from another device ----

TEST_F(Preferences, ReportsFromAnotherDeviceReReadTheSwitchesAndRefreshOnce) {
  open();
  // Written straight to the store, so the window still holds its old switches until the signal
  // arrives.
  store->set_meta("hide_completed", "1");
  store->set_meta("show_stats_bar", "0");
  const int renders = header().renders, themes = rail().themes;
  // Even an empty list of keys makes the window read the switches again.
  emit store->preferences_changed({});
  EXPECT_TRUE(window->hide_completed());
  EXPECT_FALSE(window->show_stats_bar());
  EXPECT_EQ(header().renders, renders + 1);
  EXPECT_FALSE(header().animate);
  // The theme was not among the reported keys, so the views are not restyled.
  EXPECT_EQ(rail().themes, themes);

  // The theme, then every card rebuilt; no plain refresh after.
  store->set_meta("theme", "ember");
  const int invalidations = list().invalidations;
  // Both keys arrive in one report and are handled one after the other, theme first.
  window->_on_preferences_changed({QStringLiteral("theme"), QStringLiteral("push_days")});
  EXPECT_EQ(active(), "ember");
  EXPECT_EQ(rail().themes, themes + 1);
  // A lower bound, because a theme change may invalidate the list more than once by itself.
  EXPECT_GE(list().invalidations, invalidations + 2);  // the theme's, then the push length's
  // Counted from the start of the test: one render for the first report, one for the theme and one
  // for the push length make three.
  EXPECT_EQ(header().renders, renders + 3);
  EXPECT_TRUE(header().animate);

  // An empty stored theme shows moonlight and is written back as such.
  store->set_meta("theme", "");
  window->_on_preferences_changed({QStringLiteral("theme")});
  EXPECT_EQ(active(), "moonlight");
  EXPECT_EQ(store->get_meta("theme"), "moonlight");
  EXPECT_FALSE(header().animate);  // the plain refresh closes it
}

// ---- Theme switching ----

using Log = std::vector<std::string>;

// A stand-in view that notes each restyle with the theme in force at the time.
template <class View>
class Logged : public View {
 public:
  // Passes further arguments on to the view, which the imports page needs for its controller; the
  // other views are built without any.
  template <class... Args>
  Logged(Log* log, std::string name, Args&&... args)
      : View(std::forward<Args>(args)...), log_(log), name_(std::move(name)) {}
  void apply_theme() override {
    // Logged ahead of the real restyle, so the entries give the order in which restyles begin,
    // each with the theme active at that moment.
    log_->push_back(name_ + "@" + active());
    View::apply_theme();
  }

 protected:
  Log* log_;
  std::string name_;
};

// Logs the two steps that touch cards, not apply_theme(). A restyle of the task list therefore
// appears in the log as an invalidate under the new theme.
class LoggedList : public stand_ins::TaskList {
 public:
  LoggedList(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
  void drop_cards() override {
    log_->push_back(name_ + ".drop@" + active());
    stand_ins::TaskList::drop_cards();
  }
  void invalidate() override {
    log_->push_back(name_ + ".invalidate@" + active());
    stand_ins::TaskList::invalidate();
  }

 private:
  Log* log_;
  std::string name_;
};

// Supplies the window with views that all write into one log, so their order relative to each
// other can be compared. The log is not owned and has to outlive the calls made on the views.
class LoggingParts : public main_window::StandInParts {
 public:
  explicit LoggingParts(Log* log) : log_(log) {}
  views::GenreRailBase* rail() override { return new Logged<stand_ins::Rail>(log_, "rail"); }
  views::SummaryHeaderBase* header() override { return new Logged<stand_ins::Header>(log_, "header"); }
  views::TaskComposerBase* composer() override { return new Logged<stand_ins::Composer>(log_, "composer"); }
  views::TaskBoardBase* board() override { return new Logged<stand_ins::Board>(log_, "board"); }
  views::TaskListViewBase* task_list() override { return new LoggedList(log_, "tasks"); }
  views::InsightsViewBase* insights_view() override { return new Logged<stand_ins::InsightsPage>(log_, "insights"); }
  views::ProjectsViewBase* projects_view() override { return new Logged<stand_ins::ProjectsPage>(log_, "projects"); }
  views::CalendarViewBase* calendar_view() override { return new Logged<stand_ins::CalendarPage>(log_, "calendar"); }
  imports::ImportsController* imports_controller(store::Store& store, QObject* parent) override {
    return plain_->imports_controller(store, parent);
  }
  views::ImportsViewBase* imports_view(imports::ImportsController* controller) override {
    return new Logged<stand_ins::ImportsPage>(log_, "imports", controller);
  }
  update_dialog::UpdateControllerBase* update_controller(QWidget* window, store::Store& store) override {
    return plain_->update_controller(window, store);
  }

 private:
  Log* log_;
  std::unique_ptr<main_window::MainWindowParts> plain_ = main_window::stand_in_parts();
};

// Stands in for a list opened in its own window. It logs its restyle under its own name, and its
// list logs under the same name, so the entries of two windows can be told apart.
class FakeListWindow : public genre_window::GenreWindowBase {
 public:
  FakeListWindow(Log* log, std::string name) : log_(log), name_(name), list_(new LoggedList(log, name)) {
    // Hands the list to this window, which deletes it along with its other children.
    list_->setParent(this);
  }
  void invalidate_day() override {}
  void apply_theme() override { log_->push_back(name_ + "@" + active()); }
  // Gives the main window a way to the cards, which it must drop before the theme changes.
  views::TaskListViewBase* task_view() const override { return list_; }

 private:
  Log* log_;
  std::string name_;
  LoggedList* list_;
};

class ThemeSwitch : public Preferences {
 protected:
  void SetUp() override {
    Preferences::SetUp();
    // Replaces the parts set up before, and has to happen ahead of open(), which builds the
    // window's views.
    parts_ = std::make_unique<LoggingParts>(&log);
  }

 public:
  Log log;
};

TEST_F(ThemeSwitch, CardsGoBeforeTheNewSheetThenEveryPartIsRestyledInOrder) {
  open();
  FakeListWindow first(&log, "window1"), second(&log, "window2");
  // A callback, not a fixed list, so the window asks for the open list windows when it needs them.
  window->set_genre_windows([&] { return std::vector<genre_window::GenreWindowBase*>{&first, &second}; });
  // With no columns the loop over them below would check nothing and still pass.
  ASSERT_FALSE(board().columns().empty());
  const int renders = header().renders;
  // Removes whatever opening the window has logged.
  log.clear();

  window->apply_theme_id("ember", false);
  // The first six entries run under moonlight: the three lists drop their cards and are
  // invalidated while the old sheet still applies. The rest run under ember. "tasks.invalidate"
  // therefore appears twice, first after the drop and again as the list's own restyle. The list
  // windows come last, in the order the callback gave them.
  const Log expected = {"tasks.drop@moonlight",    "tasks.invalidate@moonlight", "window1.drop@moonlight",
                        "window1.invalidate@moonlight", "window2.drop@moonlight", "window2.invalidate@moonlight",
                        "composer@ember",          "rail@ember",                 "board@ember",
                        "tasks.invalidate@ember",  "header@ember",               "insights@ember",
                        "projects@ember",          "imports@ember",              "calendar@ember",
                        "window1@ember",           "window2@ember"};
  EXPECT_EQ(log, expected);
  // The lists in the board's columns do not write to the log, so their own counters are checked:
  // one drop, made while moonlight was still active.
  for (const auto& [id, column] : board().columns()) {
    auto* cards = dynamic_cast<stand_ins::TaskList*>(column->tasks());
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->drops, 1) << id;
    EXPECT_EQ(cards->dropped_in_theme, "moonlight") << id;
  }
  EXPECT_EQ(header().renders, renders + 1);
  EXPECT_TRUE(header().animate);
  // The second argument was false, so the theme is shown without being stored.
  EXPECT_EQ(store->get_meta("theme"), std::nullopt);

  // Only a chosen theme is stored, exactly as given; without a reader the window goes alone.
  window->set_genre_windows({});
  log.clear();
  window->apply_theme_id("no-such-theme");
  // An unknown id shows moonlight, while the stored text stays the one given.
  EXPECT_EQ(active(), "moonlight");
  EXPECT_EQ(store->get_meta("theme"), "no-such-theme");
  // rfind() with position 0 finds the text only at the very start, so this checks that no entry
  // came from a list window.
  for (const std::string& entry : log) EXPECT_EQ(entry.rfind("window", 0), std::string::npos) << entry;
}

// ---- Board and week list choices ----

TEST_F(Preferences, ListSetsReadLeniantlyAndAreStoredSorted) {
  open();
  struct Row {
    std::optional<std::string> stored;
    main_window::IdSet read;
    std::string after_hiding_x;
  };
  // Text that does not parse, an object and a bare number are read as an empty set. A number
  // inside an array is taken as text, so [5] gives "5", and hiding "x" then stores both in sorted
  // order.
  const std::vector<Row> rows = {
      {std::nullopt, {}, "[\"x\"]"},
      {"nope", {}, "[\"x\"]"},
      {"{}", {}, "[\"x\"]"},
      {"5", {}, "[\"x\"]"},
      {"[5]", {"5"}, "[\"5\", \"x\"]"},
      {"[\"x\"]", {"x"}, "[\"x\"]"},  // hidden again: the same array, still written
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored.value_or("(unset)"));
    store->set_meta("hidden_board_lists", row.stored);
    // Read before anything is hidden, so this is the stored text alone.
    EXPECT_EQ(window->_hidden_board_lists(), row.read);
    window->_set_board_visibility("x", false);
    EXPECT_EQ(store->get_meta("hidden_board_lists"), row.after_hiding_x);
  }

  // Code-point order, not UTF-16 order: U+FF01 comes before U+1F600 though its first unit is larger.
  store->set_meta("week_excluded_lists", std::nullopt);
  for (const char* id : {"c", "\U0001F600", "a", "\uFF01", "\u00e9"}) window->_set_week_count(id, false);
  // Other characters are stored as escapes in lower-case hex. U+1F600 becomes the pair d83d de00,
  // and since d83d is smaller than ff01, sorting by UTF-16 units would have put it ahead of
  // U+FF01.
  EXPECT_EQ(store->get_meta("week_excluded_lists"), "[\"a\", \"c\", \"\\u00e9\", \"\\uff01\", \"\\ud83d\\ude00\"]");
  for (const char* id : {"c", "\U0001F600", "a", "\uFF01", "\u00e9"}) window->_set_week_count(id, true);
  // Taking the last id out leaves an empty array; the key is not removed.
  EXPECT_EQ(store->get_meta("week_excluded_lists"), "[]");
}

TEST_F(Preferences, BoardChoicesRefreshWithoutRingsWeekChoicesWith) {
  open();
  const std::string id = first_genre();
  window->_set_board_visibility(id, false);
  EXPECT_FALSE(header().animate);
  // The refresh has already rebuilt the board, and the hidden list's column is gone.
  EXPECT_EQ(board().columns().count(id), 0u);
  window->_set_week_count(id, false);
  EXPECT_TRUE(header().animate);
  window->_set_board_visibility(id, true);
  EXPECT_EQ(store->get_meta("hidden_board_lists"), "[]");
  EXPECT_EQ(board().columns().count(id), 1u);
}

TEST_F(Preferences, ARenameOrRecolourGoesStraightToTheStoreAndARefusalIsSaid) {
  open();
  const std::string id = first_genre();
  // The changes come as pairs of field and value, and a call may carry a single field.
  window->_settings_genre_changed(id, {{QStringLiteral("name"), QStringLiteral("Errands")}});
  window->_settings_genre_changed(id, {{QStringLiteral("color"), QStringLiteral("#123456")}});
  EXPECT_EQ(store->genre(id)->name, "Errands");
  EXPECT_EQ(store->genre(id)->color, "#123456");
  // An empty name is refused by the store. The toast begins with fixed words and goes on with the
  // reason, so just its start is compared.
  window->_settings_genre_changed(id, {{QStringLiteral("name"), QString()}});
  EXPECT_TRUE(window->toast()->text().startsWith("Couldn't change the list: ")) << window->toast()->text().toStdString();
  // The refused change leaves the earlier name in place.
  EXPECT_EQ(store->genre(id)->name, "Errands");
}

// ---- Dock rings ----

TEST_F(Preferences, TheRingsSwitchReachesTheDockAtOnce) {
  open();
  std::vector<main_window::RingFractions> sent;
  // Keeps each report sent, so the checks below can look at the newest one.
  QObject::connect(window.get(), &MainWindow::ring_progress,
                   [&](const main_window::RingFractions& r) { sent.push_back(r); });
  // Unset, "1", an empty text and "yes" all count as on. The setter below stores "0", and that
  // turns the rings off.
  for (const std::optional<std::string>& stored : {std::optional<std::string>(), {"1"}, {""}, {"yes"}}) {
    store->set_meta("dock_rings", stored);
    window->report_rings();
    ASSERT_TRUE(sent.back().has_value()) << stored.value_or("(unset)");
  }
  window->set_dock_rings(false);
  // No report was asked for between the setter and this check, so the setter sends it itself. An
  // empty value tells the Dock to show no rings.
  EXPECT_EQ(sent.back(), std::nullopt);
  window->set_dock_rings(true);
  EXPECT_TRUE(sent.back().has_value());

  // 5 of 8 minutes done this week, no task today: (500 + 4) / 8 = 63.
  store::NewTask done;
  done.genre_id = first_genre();
  done.title = "Done";
  done.minutes = 5;
  done.due_at = timefmt::parse_iso(std::string_view("2025-03-06T12:00:00+00:00"));
  store->toggle_complete(store->add_task(done).id, true);
  // The copy keeps the list and the due date, so both tasks count towards the same week: 5 minutes
  // done out of 5 + 3.
  store::NewTask open_task = done;
  open_task.title = "Open";
  open_task.minutes = 3;
  store->add_task(open_task);
  window->report_rings();
  ASSERT_TRUE(sent.back().has_value());
  // With nothing due today the first ring is full, not empty.
  EXPECT_DOUBLE_EQ((*sent.back())[0], 1.0);
  // Whole percent, rounded by adding half the divisor: 5 of 8 is 62.5 percent, and (500 + 4) / 8
  // gives 63.
  EXPECT_DOUBLE_EQ((*sent.back())[1], 0.63);
}

// ---- Start page ----

TEST_F(Preferences, TheStartPageOpensItsPageAndLeadsTheSidebar) {
  struct Row {
    std::optional<std::string> stored;
    std::string home;
    std::function<QWidget*(MainWindow&)> page;
  };
  // Spaces around the name and its case do not matter: " Calendar " and "INSIGHTS" both find their
  // page. An unknown name and an unset key lead to the board with "all" as the home entry.
  const std::vector<Row> rows = {
      {" Calendar ", "calendar", [](MainWindow& w) -> QWidget* { return w.calendar_view(); }},
      {"projects", "projects", [](MainWindow& w) -> QWidget* { return w.projects_view(); }},
      {"INSIGHTS", "insights", [](MainWindow& w) -> QWidget* { return w.insights_view(); }},
      {"imports", "imports", [](MainWindow& w) -> QWidget* { return w.imports_view(); }},
      {"nowhere", "all", [](MainWindow& w) -> QWidget* { return w.board(); }},
      {std::nullopt, "all", [](MainWindow& w) -> QWidget* { return w.board(); }},
  };
  store->set_meta("selected_genre", "missing-but-kept");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored.value_or("(unset)"));
    store->set_meta("home_view", row.stored);
    store->set_meta("selected_genre", std::nullopt);
    // Checks that a stored selection is restored even when the start page is not the board.
    if (row.home == "projects") store->set_meta("selected_genre", first_genre());
    // The start page is read while the window opens, so both settings have to be stored by now.
    open();
    EXPECT_EQ(rail().home, row.home);
    EXPECT_TRUE(row.page(*window)->isVisibleTo(window.get()));
    if (row.home == "calendar") {
      EXPECT_EQ(window->calendar_view()->anchor,
                (date::year_month_day{date::year{2025}, date::month{3}, date::day{4}}));
    }
    if (row.home == "projects") {
      EXPECT_EQ(window->selected_genre_id(), first_genre());
    }
    // Closed before the next row changes the store, so that each row gets a window with a start of
    // its own.
    window.reset();
  }
}

// ---- Search keys and the overlay ----

TEST_F(Preferences, SearchKeysRefuseTakenKeysAndFallBackToTheDefault) {
  open();
  // Reads the keys from the action itself, so the check covers what is in force and not just what
  // is stored.
  auto shown = [&] { return window->search_action()->shortcut().toString(QKeySequence::PortableText).toStdString(); };
  struct Row {
    std::string given;
    // False only for keys that another item holds. Unusable text is accepted and clears the
    // setting.
    bool accepted;
    std::optional<std::string> stored;
    std::string shown;
  };
  const std::string fallback = prefs::search_shortcut_default();
  // The rows run in order, each starting from the keys the one before left. The refused "Ctrl+,"
  // therefore still shows Meta+J. A sequence of two presses, an empty text and plain spaces remove
  // the stored keys and bring back the default.
  const std::vector<Row> rows = {
      {"meta+j", true, "Meta+J", "Meta+J"},
      {"Ctrl+,", false, "Meta+J", "Meta+J"},  // the Settings item's key: nothing changes
      {"Meta+J", true, "Meta+J", "Meta+J"},   // the action's own key
      {"", true, std::nullopt, fallback},
      {"Ctrl+K", true, "Ctrl+K", "Ctrl+K"},
      {"Ctrl+A, Ctrl+B", true, std::nullopt, fallback},
      {"  ", true, std::nullopt, fallback},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.given);
    EXPECT_EQ(window->set_search_shortcut(row.given), row.accepted);
    EXPECT_EQ(store->get_meta("search_shortcut"), row.stored);
    EXPECT_EQ(shown(), row.shown);
  }
}

TEST_F(Preferences, TheOverlayIsMadeOnceAndReadsTheLibraryAtEachCall) {
  open();
  // Nothing is made until the search is first used.
  EXPECT_EQ(window->spotlight(), nullptr);
  window->toggle_search();
  views::SpotlightBase* overlay = window->spotlight();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->parentWidget(), window->app_root());
  EXPECT_TRUE(overlay->isVisibleTo(window->app_root()));
  // The overview's signal reaches the same toggle, so this second call hides the overlay and makes
  // no new one.
  emit window->overview()->search_requested();
  EXPECT_EQ(window->spotlight(), overlay);
  EXPECT_FALSE(overlay->isVisibleTo(window->app_root()));
  EXPECT_EQ(dynamic_cast<stand_ins::Spotlight*>(overlay)->toggles, 2);

  // The sources are functions that read the store when called, which lets one overlay serve the
  // window for its whole life.
  const auto& sources = dynamic_cast<stand_ins::Spotlight*>(overlay)->sources;
  const std::size_t tasks = sources.tasks().size();
  add(first_genre(), "Later");
  EXPECT_EQ(sources.tasks().size(), tasks + 1);
  EXPECT_EQ(sources.genres().size(), store->genres().size());
  // Nothing is stored yet, so this is the built-in default.
  EXPECT_EQ(sources.default_minutes(), 30);
  store->set_meta("default_minutes", "45");
  EXPECT_EQ(sources.default_minutes(), 45);

  // The selected list, else the first one (an empty selection counts as none).
  const std::string first = first_genre();
  const std::string other = store->add_genre("Other").id;
  // Sets the selection directly, without the rendering and storing that choosing a list in the
  // sidebar brings.
  MainWindowTestAccess::select(*window, other);
  EXPECT_EQ(sources.default_genre(), other);
  MainWindowTestAccess::select(*window, std::string());
  EXPECT_EQ(sources.default_genre(), first);
  MainWindowTestAccess::select(*window, std::nullopt);
  EXPECT_EQ(sources.default_genre(), first);

  // A typed task is added; a chosen one opens its sheet.
  project_dialogs::TaskValues typed;
  typed.title = "From the overlay";
  typed.minutes = 15;
  typed.genre_id = other;
  // Sends what the overlay would send once a task has been typed.
  emit overlay->create_requested(typed);
  const auto made = store->tasks(other);
  // The list was made in this test and started empty, so one task means the signal was handled
  // once. Stopping here also protects the index below.
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].title, "From the overlay");
}

}  // namespace
