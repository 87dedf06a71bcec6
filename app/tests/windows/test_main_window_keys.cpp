// The window by keyboard alone, over its real views: Tab's road through the sidebar, the header
// and the board's cards, every stop marked and none a dead one (no list column, no board);
// Return on a card opens it; the arrows reach the sidebar's lists and Return opens one; Delete
// on a list's card leaves the keyboard beside where the card was.
#include <QApplication>
#include <QGraphicsEffect>
#include <QTest>

#include "tests/support/tab_focus.h"
#include "tests/windows/window_dialogs.h"
#include "tests/windows/window_test_support.h"
#include "views/sidebar/genre_rail.h"
#include "views/tasks/task_card.h"
#include "widgets/check.h"
#include "widgets/key_focus.h"
#include "windows/genre_window.h"

namespace {

using window_testing::WindowFixture;

// Records the task each editor was opened for, and cancels it.
struct EditorsOpened : window_testing::ScriptedDialogs {
  std::vector<std::string> edited;
  std::unique_ptr<project_dialogs::TaskDialog> task_dialog(QWidget*, const std::vector<models::Genre>&,
                                                           const std::optional<models::Task>& task,
                                                           const std::optional<std::string>&, bool) override {
    struct Cancelled : project_dialogs::TaskDialog {
      bool exec() override { return false; }
      project_dialogs::TaskValues values() override { return {}; }
    };
    edited.push_back(task ? task->id : "(new)");
    return std::make_unique<Cancelled>();
  }
};

class WindowKeys : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    parts_ = main_window::default_parts();
  }
  genre_rail::GenreRail& real_rail() { return *dynamic_cast<genre_rail::GenreRail*>(window->rail()); }
  // The window at its first size with the keyboard, its page faded in and its views built.
  void show_window() {
    open();
    window->resize(1126, 760);
    window_testing::activate(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->app_root()->graphicsEffect() == nullptr; }, 5000));
    QTest::qWait(50);
  }
  std::string genre_at(std::size_t index) { return store->genres().at(index).id; }
};

TEST_F(WindowKeys, TabRoadHasNoDeadStops) {
  const QStringList head = {"All tasks", "Calendar", "Projects", "Insights", "Imports", "New List",
                            "Hide completed tasks", "Search", QStringLiteral("Insights  \u203A")};
  const struct {
    const char* what;
    int lists;
    std::vector<std::pair<std::size_t, int>> tasks;  // list index, how many
  } rows[] = {
      {"the first window: two lists", 2, {{0, 2}, {1, 1}}},
      {"22 lists, the only task in the 19th", 22, {{18, 1}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (int i = static_cast<int>(store->genres().size()); i < row.lists; ++i)
      store->add_genre("List " + std::to_string(i + 1), "#4A9FFF");
    int cards = 0;
    for (const auto& [index, count] : row.tasks)
      for (int k = 0; k < count; ++k, ++cards) add(genre_at(index), "Task " + std::to_string(cards));
    show_window();
    app_testing::focus_by_tab(real_rail().nav("all"));
    const app_testing::TabRoad road = app_testing::tab_road(80);
    QStringList expected = head;
    for (int k = 0; k < cards; ++k) expected << QStringLiteral("CircleCheck");
    EXPECT_EQ(road.stops.join(" | ").toStdString(), expected.join(" | ").toStdString());
    EXPECT_TRUE(road.unmarked.isEmpty()) << road.unmarked.join(", ").toStdString();
    window.reset();
    for (const auto& t : store->tasks()) store->delete_task(t.id);
  }
}

TEST_F(WindowKeys, ReturnOnACardOpensItsEditor) {
  EditorsOpened dialogs;
  const models::Task task = add(first_genre(), "Water the plants");
  show_window();
  TaskCard* card = nullptr;
  for (TaskCard* c : window->findChildren<TaskCard*>())
    if (c->task().id == task.id) card = c;
  ASSERT_TRUE(card);
  app_testing::focus_by_tab(card->check());
  ASSERT_TRUE(key_focus::ring_shown(card));
  app_testing::press_key(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(dialogs.edited, std::vector<std::string>{task.id});
  // Space keeps ticking it.
  app_testing::press_key(QApplication::focusWidget(), Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->task(task.id) && store->task(task.id)->completed; }, 3000));
  EXPECT_EQ(dialogs.edited.size(), 1u);
}

TEST_F(WindowKeys, ArrowsWalkTheSidebarAndReturnOpensAList) {
  store->add_genre("Errands", "#4A9FFF");
  show_window();
  genre_rail::GenreRail& rail = real_rail();
  genre_rail::GenreList* list = rail.list();
  ASSERT_EQ(list->count(), 3);
  rail.nav("calendar")->click();
  app_testing::focus_by_tab(rail.nav("projects"));
  const auto at = [&]() -> QString {
    QWidget* focus = QApplication::focusWidget();
    if (focus == list) return QStringLiteral("row %1").arg(list->key_row);
    return focus ? app_testing::stop_name(focus) : QStringLiteral("nothing");
  };
  const struct {
    Qt::Key key;
    const char* lands;
  } steps[] = {{Qt::Key_Down, "Insights"}, {Qt::Key_Down, "Imports"}, {Qt::Key_Down, "row 0"},
               {Qt::Key_Down, "row 1"},    {Qt::Key_Down, "row 2"},   {Qt::Key_Down, "New List"},
               {Qt::Key_Down, "New List"}, {Qt::Key_Up, "row 2"},     {Qt::Key_Up, "row 1"}};
  for (const auto& step : steps) {
    app_testing::press_key(QApplication::focusWidget(), step.key);
    EXPECT_EQ(at().toStdString(), step.lands);
  }
  // Moving chose nothing; the row wears the ring.
  EXPECT_TRUE(rail.nav("calendar")->isChecked());
  EXPECT_EQ(list->currentRow(), -1);
  ASSERT_TRUE(list->key_ring(1));
  const QImage ringed = app_testing::seen_of(list);
  list->clearFocus();
  EXPECT_NE(app_testing::seen_of(list), ringed) << "the row's ring";
  app_testing::focus_by_tab(list);

  app_testing::press_key(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(window->selected_genre_id(), genre_at(1));
  EXPECT_FALSE(rail.nav("calendar")->isChecked());
  // The row already chosen opens its list again from another page.
  window->show_calendar();
  app_testing::focus_by_tab(list);
  app_testing::press_key(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(window->selected_genre_id(), genre_at(1));
  EXPECT_FALSE(rail.nav("calendar")->isChecked());
  // Letters choose no row; Tab leaves the list for New List.
  app_testing::press_key(QApplication::focusWidget(), Qt::Key_E);
  EXPECT_EQ(window->selected_genre_id(), genre_at(1));
  app_testing::press_key(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(at().toStdString(), "New List");
}

// Return on a button of the window presses it, as Space does.
TEST_F(WindowKeys, ReturnPressesTheFocusedButton) {
  show_window();
  genre_rail::GenreRail& rail = real_rail();
  app_testing::focus_by_tab(rail.nav("projects"));
  app_testing::press_key(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(rail.nav("projects")->isChecked());
  EXPECT_TRUE(window->projects_view()->isVisibleTo(window.get()));
}

// Delete on a card of a list's page, of a list's own window or of the board (whose cards carry no
// trash: the key asks as the card's menu does): once the card goes, the keyboard is on the card
// that took its place, on the one above when the last went, and on a list's Add a task once the
// list is empty, ringed as Tab left it.
TEST_F(WindowKeys, DeleteOnACardLeavesTheKeyboardOnTheCardThatTakesItsPlace) {
  window_testing::ScriptedDialogs dialogs;
  const struct {
    const char* what;
    int cards;
    int deleted;  // from the top
    int lands;    // the card from the top, as they stood before; -1 for Add a task
  } rows[] = {
      {"the first of three: the second", 3, 0, 1},
      {"the middle one: the one below it", 3, 1, 2},
      {"the last: the one above it", 3, 2, 1},
      {"the only card: Add a task", 1, 0, -1},
  };
  show_window();
  enum class Host { Page, Window, Board };
  for (const Host at : {Host::Page, Host::Window, Host::Board}) {
    for (const auto& row : rows) {
      // A board column emptied is the board's own layout, not the card's keys.
      if (at == Host::Board && row.lands < 0) continue;
      SCOPED_TRACE(std::string(at == Host::Window ? "a list's window, " : at == Host::Page ? "a list's page, " : "the board, ") +
                   row.what);
      const std::string genre = store->add_genre("Errands", "#81C784").id;
      for (int k = 0; k < row.cards; ++k) add(genre, "Task " + std::to_string(k));
      std::unique_ptr<genre_window::GenreWindow> list_window;
      QWidget* host = window.get();
      QWidget* list = window->tasks();
      views::TaskComposerBase* composer = window->composer();
      if (at == Host::Window) {
        list_window = std::make_unique<genre_window::GenreWindow>(*store, genre);
        window_testing::activate(*list_window);
        host = list_window.get();
        list = list_window->tasks();
        composer = list_window->composer();
      } else if (at == Host::Page) {
        window->_on_rail_genre(genre);
      } else {
        window_testing::activate(*window);
        window->_on_rail_genre(std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->board()->columns().count(genre) == 1; }, 3000));
        views::GenreColumnBase* column = window->board()->columns().at(genre);
        // The board builds the cards of the columns in view.
        window->board()->ensureWidgetVisible(column);
        list = column;
        composer = column->composer();
      }
      std::vector<TaskCard*> cards;
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            cards.clear();
            for (TaskCard* card : list->findChildren<TaskCard*>())
              if (card->isVisible()) cards.push_back(card);
            return static_cast<int>(cards.size()) == row.cards;
          },
          3000))
          << cards.size() << " cards shown";
      std::sort(cards.begin(), cards.end(), [](TaskCard* a, TaskCard* b) { return a->y() < b->y(); });
      const std::string gone = cards[row.deleted]->task_id().toStdString();
      const QString lands = row.lands >= 0 ? cards[row.lands]->task_id() : QString();

      app_testing::focus_by_tab(cards[row.deleted]->check());
      app_testing::press_key(QApplication::focusWidget(), Qt::Key_Delete);
      ASSERT_FALSE(store->task(gone));
      const auto landed = [&]() -> QWidget* {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return nullptr;
        if (lands.isEmpty()) return focus == composer ? composer : nullptr;
        auto* card = qobject_cast<TaskCard*>(focus->parentWidget());
        return card && card->task_id() == lands && focus == card->check() && card->isVisible() ? card : nullptr;
      };
      ASSERT_TRUE(QTest::qWaitFor([&] { return landed() != nullptr; }, 3000))
          << "the keyboard is on "
          << (QApplication::focusWidget() ? app_testing::stop_name(QApplication::focusWidget()).toStdString()
                                          : "nothing");
      EXPECT_TRUE(key_focus::ring_shown(landed())) << "the keyboard's ring";
      EXPECT_EQ(QApplication::focusWidget()->window(), host);
      list_window.reset();
      window->_on_rail_genre(std::nullopt);
    }
  }
}

}  // namespace
