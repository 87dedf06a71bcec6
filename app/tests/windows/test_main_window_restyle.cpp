// A preference that makes the window drop or rebuild its widgets (a theme, a card density, the
// completed switch, the week's start, the stats bar, the lists on the board), picked here or
// arriving from another device, on every page and in a list's own window, with the real views:
// once events have run, what the window shows is what a window opened fresh on the library shows.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <functional>

#include "look/theme.h"
#include "tests/windows/genre_window_test_support.h"
#include "views/tasks/task_card.h"
#include "widgets/overview.h"
#include "views/tasks/task_card_text.h"
#include "views/tasks/task_list_view.h"
#include "windows/genre_window.h"

namespace {

using main_window::MainWindow;
using main_window::MainWindowTestAccess;
using window_testing::ListWindowFixture;

// Puts back what the setters change for the whole process.
struct GlobalLook {
  ~GlobalLook() {
    task_card::set_density(std::nullopt);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
  }
};

// What a window shows, widget by widget: each visible one's kind, spoken name and text, placed
// within the list that holds it (so that cards come in their order), as a sorted set of lines.
// The summary header is left out but for which of its parts show: its figures count up in an
// animation of their own, and its height moves what lies below it.
std::vector<std::string> shown_in(QWidget* root, QWidget* header) {
  std::vector<std::string> out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root)) continue;
    std::string line = w->metaObject()->className();
    const bool in_header = header && (w == header || header->isAncestorOf(w));
    if (!in_header) {
      line += " | " + w->accessibleName().toStdString() + " | " + w->accessibleDescription().toStdString();
      if (auto* label = qobject_cast<QLabel*>(w)) line += " | " + label->text().toStdString();
      if (auto* button = qobject_cast<QAbstractButton*>(w)) line += " | " + button->text().toStdString();
    }
    QWidget* list = w->parentWidget();
    while (list && list != root && !qobject_cast<task_list::TaskListView*>(list)) list = list->parentWidget();
    if (list && list != root) {
      const QPoint at = w->mapTo(list, QPoint(0, 0));
      line = "in list at " + std::to_string(at.y()) + "," + std::to_string(at.x()) + ": " + line;
    }
    out.push_back(std::move(line));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The lines one side shows and the other does not, for a readable failure.
std::string differences(const std::vector<std::string>& here, const std::vector<std::string>& fresh) {
  std::vector<std::string> only_here, only_fresh;
  std::set_difference(here.begin(), here.end(), fresh.begin(), fresh.end(), std::back_inserter(only_here));
  std::set_difference(fresh.begin(), fresh.end(), here.begin(), here.end(), std::back_inserter(only_fresh));
  std::string out;
  for (const auto& l : only_here) out += "\n  only here:  " + l;
  for (const auto& l : only_fresh) out += "\n  only fresh: " + l;
  return out;
}

void expect_same(const std::vector<std::string>& here, const std::vector<std::string>& fresh) {
  EXPECT_TRUE(here == fresh) << differences(here, fresh);
}

std::size_t cards_in(QWidget* root) {
  std::size_t n = 0;
  for (auto* card : root->findChildren<TaskCard*>())
    if (card->isVisibleTo(root)) ++n;
  return n;
}

enum class Way { PickedHere, FromAnotherDevice };
enum class Page { Board, ListsPage, FlatList, ListWindow, CalendarWeek, Insights };

struct Change {
  const char* name;
  const char* key;    // the synced key; none for a choice of this computer's
  std::string value;  // as another device stores it
  std::function<void(MainWindow&, const std::string& list)> pick;
};

class Restyle : public ListWindowFixture {
 protected:
  void SetUp() override {
    ListWindowFixture::SetUp();
    parts_ = main_window::default_parts();
  }
  GlobalLook look_;

 public:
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  void every_page_shows_what_a_fresh_window_shows(Way way);
  std::string home, other;
};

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
      window.reset();
      store.reset();
      task_card::set_density(std::nullopt);
      theme::apply_theme(qApp, QStringLiteral("moonlight"));
      const std::filesystem::path file = dir.file("restyle-" + std::to_string(n++) + ".db");
      store::set_database_path([file] { return file; });
      store = std::make_unique<store::Store>();
      fill();
      open();
      genre_window::GenreWindow* list_window = nullptr;
      if (page == Page::ListWindow) {
        list_window = &open_list(home);
        list_window->resize(700, 800);
        list_window->show();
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
        EXPECT_EQ(cards_in(list_window), cards_before);
      } else {
        expect_same(shown_in(window.get(), window->overview()), shown_in(&fresh, fresh.overview()));
        if (page == Page::Board || page == Page::ListsPage || page == Page::FlatList)
          EXPECT_GT(cards_in(window.get()), 0u);
      }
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
