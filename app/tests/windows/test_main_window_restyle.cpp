// A preference that makes the window drop or rebuild its widgets (a theme, a card density, the
// completed switch, the week's start, the stats bar, the lists on the board), picked here or
// arriving from another device, on every page and in a list's own window, with the real views:
// once events have run, what the window shows is what a window opened fresh on the library shows.
#include <QApplication>

#include <algorithm>
#include <functional>

#include "look/theme.h"
#include "tests/windows/genre_window_test_support.h"
#include "tests/windows/window_shown_lines.h"
#include "views/tasks/task_card.h"
#include "widgets/overview.h"
#include "views/tasks/task_card_text.h"
#include "views/tasks/task_list_view.h"
#include "windows/genre_window.h"

namespace {

using main_window::MainWindow;
using main_window::MainWindowTestAccess;
using window_testing::ListWindowFixture;
using window_testing::cards_in;
using window_testing::expect_same;
using window_testing::shown_in;

// Puts back what the setters change for the whole process.
struct GlobalLook {
  // The fixture holds this as a member, so the look is put back when the fixture is destroyed,
  // even after an assertion has ended a test early.
  ~GlobalLook() {
    task_card::set_density(std::nullopt);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
  }
};

// PickedHere calls the window's own setter; FromAnotherDevice writes the value into the store and
// sends the store's signal.
enum class Way { PickedHere, FromAnotherDevice };
enum class Page { Board, ListsPage, FlatList, ListWindow, CalendarWeek, Insights };

struct Change {
  const char* name;
  const char* key;    // the synced key; none for a choice of this computer's
  // Left empty for the hidden list, whose id exists only once the library is filled; the loop
  // builds that value itself.
  std::string value;  // as another device stores it
  std::function<void(MainWindow&, const std::string& list)> pick;
};

class Restyle : public ListWindowFixture {
 protected:
  void SetUp() override {
    ListWindowFixture::SetUp();
    // Has to come before any window is opened: the reference window is given these same parts.
    parts_ = main_window::default_parts();
  }
  GlobalLook look_;

 public:
  // Runs again for each case on a new store, so both ids are replaced each time. The first list
  // keeps three open tasks whatever the change; the other has the one completed task, which gives
  // hiding completed tasks something to remove.
  void fill() {
    home = first_genre();
    other = store->add_genre("Errands").id;
    add_due(home, "Write the report", 45, "2025-03-05T15:00:00+00:00");
    add_due(home, "Call the bank", 15, "2025-03-03T09:00:00+00:00");
    // In a week from Monday, not in one from Sunday.
    add_due(home, "Plan the trip", 30, "2025-03-09T12:00:00+00:00");
    const auto done = add_due(other, "Buy stamps", 10, "2025-03-04T08:00:00+00:00");
    store->toggle_complete(done.id, true);
    add_due(other, "Return the books", 20, "2025-03-07T12:00:00+00:00");
  }
  void go_to(MainWindow& w, Page page) {
    w.resize(1280, 800);
    w.show();
    switch (page) {
      case Page::Board:
      // Nothing to do: the main window stays on the page it opens with, also while a list's own
      // window is the one watched.
      case Page::ListWindow: break;
      case Page::ListsPage: w._on_rail_genre(home); break;
      case Page::FlatList: w.set_board_layout("list"); break;
      case Page::CalendarWeek: w.show_calendar_in("week"); break;
      case Page::Insights: w.show_insights(); break;
    }
  }
  void settle(MainWindow& w) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MainWindowTestAccess::figures_awaited(w); }, 10000));
    QCoreApplication::processEvents();
    // processEvents leaves deleteLater requests pending when no event loop is running, so replaced
    // widgets would still be children of the window and could be read as shown. The pass after
    // this one runs whatever the deletions posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  void every_page_shows_what_a_fresh_window_shows(Way way);
  std::string home, other;
};

// Crosses six pages with seven changes, each on its own library: 42 cases when picked here, 36
// from another device, since the card density has no key. The reference is a second window opened
// on the same store after the change.
void Restyle::every_page_shows_what_a_fresh_window_shows(Way way) {
  const std::vector<Change> changes = {
      {"a dark theme", "theme", "graphite", [](MainWindow& w, const std::string&) { w.apply_theme_id("graphite"); }},
      {"another dark theme", "theme", "midnight", [](MainWindow& w, const std::string&) { w.apply_theme_id("midnight"); }},
      {"hide completed", "hide_completed", "1", [](MainWindow& w, const std::string&) { w._on_hide_completed(true); }},
      {"the week from Monday", "week_start", "mon@09",
       [](MainWindow& w, const std::string&) { w._set_week_start("mon@09"); }},
      {"no stats bar", "show_stats_bar", "0", [](MainWindow& w, const std::string&) { w._set_stats_bar(false); }},
      {"a list off the board", "hidden_board_lists", "",
       [](MainWindow& w, const std::string& list) { w._set_board_visibility(list, false); }},
      {"compact cards", nullptr, "", [](MainWindow& w, const std::string&) { w.set_card_density("compact"); }},
  };
  const std::pair<Page, const char*> pages[] = {
      {Page::Board, "the board"},          {Page::ListsPage, "a list's page"},
      {Page::FlatList, "the flat list"},   {Page::ListWindow, "a list's own window"},
      {Page::CalendarWeek, "the week"},    {Page::Insights, "Insights"}};
  const char* way_name = way == Way::PickedHere ? "picked here" : "from another device";
  int n = 0;
  for (const auto& [page, page_name] : pages)
    for (const Change& change : changes) {
      if (way == Way::FromAnotherDevice && !change.key) continue;
      SCOPED_TRACE(std::string(change.name) + ", " + way_name + ", on " + page_name);
      // The window goes before the store it refers to.
      window.reset();
      store.reset();
      // Density and theme belong to the process, so the previous case's choice would otherwise
      // carry over into this one.
      task_card::set_density(std::nullopt);
      theme::apply_theme(qApp, QStringLiteral("moonlight"));
      const std::filesystem::path file = dir.file("restyle-" + std::to_string(n++) + ".db");
      // The path must be set before the store is made, as its constructor is given none. The name
      // is captured by copy because the function outlives this round of the loop.
      store::set_database_path([file] { return file; });
      store = std::make_unique<store::Store>();
      fill();
      open();
      genre_window::GenreWindow* list_window = nullptr;
      if (page == Page::ListWindow) {
        list_window = &open_list(home);
        list_window->resize(700, 800);
        list_window->show();
        // The change is picked on the main window yet has to show in the list's window, so the
        // main window is told of it here.
        window->set_genre_windows([&] { return std::vector<genre_window::GenreWindowBase*>{list_window}; });
      }
      go_to(*window, page);
      settle(*window);
      QWidget* watched = list_window ? static_cast<QWidget*>(list_window) : window.get();
      const std::size_t cards_before = cards_in(watched);

      if (way == Way::PickedHere) {
        change.pick(*window, other);
      } else {
        const std::string value =
            std::string(change.key) == "hidden_board_lists" ? "[\"" + other + "\"]" : change.value;
        // The signal carries only the key, so the value has to be stored before it is sent.
        store->set_meta(change.key, value);
        emit store->preferences_changed({QString::fromLatin1(change.key)});
      }
      settle(*window);

      MainWindow fresh(*store, nullptr, main_window::MainWindowOptions{.parts = parts_.get()});
      go_to(fresh, page);
      settle(fresh);
      if (list_window) {
        genre_window::GenreWindow& fresh_list = open_list(home);
        fresh_list.resize(700, 800);
        fresh_list.show();
        QCoreApplication::processEvents();
        expect_same(shown_in(list_window, list_window->overview()), shown_in(&fresh_list, fresh_list.overview()));
        // None of the changes touches the number of this list's cards: its three tasks are all
        // open, and the list taken off the board is the other one.
        EXPECT_EQ(cards_in(list_window), cards_before);
      } else {
        expect_same(shown_in(window.get(), window->overview()), shown_in(&fresh, fresh.overview()));
        // Two windows that both show nothing would compare equal, so these pages must also hold at
        // least one card.
        if (page == Page::Board || page == Page::ListsPage || page == Page::FlatList)
          EXPECT_GT(cards_in(window.get()), 0u);
      }
      // Chosen by the row's name, so renaming that row in the table means changing it here too. A
      // theme alters no tasks, so a lost or doubled card shows up as a different count.
      if (page == Page::Board && std::string(change.name) == "a dark theme")
        EXPECT_EQ(cards_in(window.get()), cards_before) << "every card is built again";
    }
}

// Split by the way the preference comes, so that the two halves run side by side.
using RestylePickedHere = Restyle;
using RestyleFromAnotherDevice = Restyle;

TEST_F(RestylePickedHere, EveryPageShowsWhatAFreshWindowShows) { every_page_shows_what_a_fresh_window_shows(Way::PickedHere); }

TEST_F(RestyleFromAnotherDevice, EveryPageShowsWhatAFreshWindowShows) {
  every_page_shows_what_a_fresh_window_shows(Way::FromAnotherDevice);
}

}  // namespace
