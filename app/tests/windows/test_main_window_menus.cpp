// The menu bar with its keys, the search keys' fallback, and Undo and Redo with their toasts.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "tests/windows/window_test_support.h"
#include "widgets/toast.h"

namespace {

using window_testing::WindowFixture;

// Checks the main window's menu bar by reading its actions, pressing real keys and triggering
// items, then looks at the window, the store and the toast. Shortcuts are compared in Qt's
// portable text form, which does not change with the language of the machine. Tests that send keys
// first make the window active, since a shortcut needs that. Opened sheets and menus are closed
// again before the test goes on. The undo test works along one history: it adds a task, undoes it,
// redoes it and then empties the history.
QStringList portable(const QAction* action) {
  QStringList out;
  for (const auto& keys : action->shortcuts()) out << keys.toString(QKeySequence::PortableText);
  return out;
}

class Menus : public WindowFixture {};

TEST_F(Menus, TheBarHoldsSixMenusAndFifteenItemsWithTheirKeys) {
  open();
  struct Item {
    const char* menu;
    const char* text;
    QStringList keys;
  };
  // One flat table in bar order. The comparison walks it beside the real menus, so a missing,
  // extra or moved item shows as a mismatch from that place on.
  const std::vector<Item> expected = {
      {"Orvane", "About Orvane", {}},
      {"Orvane", "Settings…", {"Ctrl+,"}},
      {"Orvane", "Quit Orvane", {"Ctrl+Q"}},
      {"Edit", "Undo", {"Ctrl+Z"}},
      {"Edit", "Redo", {"Ctrl+Shift+Z", "Ctrl+Y"}},
      {"Task", "New Task", {"Ctrl+N"}},
      {"Task", "Search…", {QString::fromStdString(prefs::search_shortcut_default())}},
      {"View", "Insights", {"Ctrl+I"}},
      {"View", "All Lists", {"Ctrl+1"}},
      {"View", "Calendar", {"Ctrl+2"}},
      {"View", "Week", {"Ctrl+W"}},
      {"View", "Month", {"Ctrl+M"}},
      {"List", "New List", {"Ctrl+L"}},
      {"List", "Open Current List in Window", {"Ctrl+O"}},
      // Named as the sheet and Settings name it; the second is the press as X11 reads it.
      {"Help", "Keyboard Shortcuts", {"Ctrl+Shift+?", "Ctrl+?"}},
  };
  // Runs on across the menus and is not reset for each one.
  std::size_t i = 0;
  for (QAction* top : window->menuBar()->actions()) {
    for (QAction* action : top->menu()->actions()) {
      // Stops before expected[i] would be read past the end when the bar has more items than the
      // table.
      ASSERT_LT(i, expected.size());
      SCOPED_TRACE(expected[i].text);
      // Off the Mac each title carries its Alt letter, its first.
      EXPECT_EQ(top->text(), QStringLiteral("&") + expected[i].menu);
      EXPECT_EQ(action->text(), expected[i].text);
      EXPECT_EQ(portable(action), expected[i].keys);
      // A separator would otherwise take up a row of the table.
      EXPECT_FALSE(action->isSeparator());
      ++i;
    }
  }
  // Catches the other direction, a bar with fewer items than the table.
  EXPECT_EQ(i, expected.size());
  EXPECT_EQ(window->about_action()->menuRole(), QAction::AboutRole);

  // The lockable items: every one but About, in bar order; a new list on each read.
  const auto first = window->_lockable_actions(), second = window->_lockable_actions();
  EXPECT_EQ(first, second);
  QStringList texts;
  for (QAction* action : first) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"Settings…", "Quit Orvane", "Undo", "Redo", "New Task", "Search…", "Insights",
                                "All Lists", "Calendar", "Week", "Month", "New List", "Open Current List in Window",
                                "Keyboard Shortcuts"}));
  // Looked up by pointer, so a changed title could not hide it.
  EXPECT_EQ(std::count(first.begin(), first.end(), window->about_action()), 0);
}

// One press opens the sheet once, read as the offscreen platform reads it ("?" with Ctrl and
// Shift); X11's reading (Ctrl+? or Ctrl+Shift+/) is pressed through the X server by the stacking
// test. The base key's reading stays taken though no item holds it.
TEST_F(Menus, OnePressOfTheSheetKeysOpensTheSheetOnce) {
  open();
  window->show();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  int opened = 0;
  QTimer closer;
  // Each tick closes the modal widget it finds and counts it. A second opening from the same press
  // would be found by a later tick and raise the count to 2.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ++opened;
      modal->close();
    }
  });
  // Started before the key press, because the sheet may hold up the calling code until it is
  // closed.
  closer.start(20);
  QTest::keyClick(window.get(), Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier);
  // Leaves room for about three ticks of 20 ms, enough to see a sheet that opens late or twice.
  QTest::qWait(60);
  EXPECT_EQ(opened, 1);
  for (const char* same : {"Ctrl+?", "Ctrl+Shift+/"}) EXPECT_EQ(window->taken_keys().at(same), "Keyboard Shortcuts");
}

// As in any Linux desktop program: Alt and a title's letter opens that menu, F10 the first.
TEST_F(Menus, AltLettersAndF10OpenTheMenus) {
  open();
  window_testing::activate(*window);
  QMenuBar* bar = window->menuBar();
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* menu;
  } presses[] = {{Qt::Key_F10, Qt::NoModifier, "&Orvane"},
                 {Qt::Key_E, Qt::AltModifier, "&Edit"},
                 {Qt::Key_V, Qt::AltModifier, "&View"},
                 {Qt::Key_H, Qt::AltModifier, "&Help"}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.menu);
    QTest::keyClick(window.get(), press.key, press.modifiers);
    // The active action is null until the bar reacts, so it is tested before its menu is. The wait
    // gives up after two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->activeAction() && bar->activeAction()->menu()->isVisible(); }, 2000));
    EXPECT_EQ(bar->activeAction()->text(), press.menu);
    bar->activeAction()->menu()->close();
    // The next press has to reach the window and not a menu that is still closing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, 2000));
  }
  // F10 belongs to the bar itself and to no item, yet it is reported among the taken keys.
  EXPECT_EQ(window->taken_keys().at("F10"), "Menu bar");
}

TEST_F(Menus, StoredSearchKeysGiveWayToAnotherItemsKeys) {
  struct Case {
    std::optional<std::string> stored;
    std::string expected;
  };
  const std::string fallback = prefs::search_shortcut_default();
  // Ctrl+N belongs to New Task and Ctrl+Shift+Z to Redo, so both give way to the default. "Alt+K,
  // Alt+J" is a sequence of two presses and is not used either. Alt+K is free and stays.
  const std::vector<Case> cases = {
      {std::nullopt, fallback},   {"Alt+K", "Alt+K"},         {"Ctrl+N", fallback},
      {"Ctrl+Shift+Z", fallback}, {"Alt+K, Alt+J", fallback},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(unset)"));
    // Written before open(), as the window takes the stored keys while it is being built.
    store->set_meta(std::string(prefs::SEARCH_SHORTCUT_KEY), c.stored);
    open();
    EXPECT_EQ(portable(window->search_action()), QStringList{QString::fromStdString(c.expected)});
    // Falling back changes the keys in use, not the stored text.
    EXPECT_EQ(store->get_meta(std::string(prefs::SEARCH_SHORTCUT_KEY)), c.stored);
  }
}

TEST_F(Menus, TheItemsRunTheirCommands) {
  open();
  const std::string id = first_genre();
  window->_on_rail_genre(id);
  std::vector<std::string> opened;
  QObject::connect(window.get(), &main_window::MainWindow::open_genre_window,
                   [&](const QString& g) { opened.push_back(g.toStdString()); });
  // Finds an item by its exact text among the lockable actions, so About cannot be run this way. A
  // text that matches nothing triggers nothing, and the checks after the call would then fail.
  auto run = [&](const QString& text) {
    for (QAction* action : window->_lockable_actions())
      if (action->text() == text) action->trigger();
  };
  run("Open Current List in Window");
  EXPECT_EQ(opened, std::vector<std::string>{id});
  run("All Lists");
  EXPECT_EQ(window->selected_genre_id(), std::nullopt);
  run("Open Current List in Window");  // All tasks: nothing
  EXPECT_EQ(opened.size(), 1u);
  run("Insights");
  EXPECT_TRUE(window->insights_view()->isVisibleTo(window.get()));
  run("Calendar");
  EXPECT_TRUE(window->calendar_view()->isVisibleTo(window.get()));
}

TEST_F(Menus, UndoAndRedoNameTheStepAndConfirmIt) {
  open();
  EXPECT_EQ(window->undo_action()->text(), "Undo");
  EXPECT_FALSE(window->undo_action()->isEnabled());
  EXPECT_EQ(window->redo_action()->text(), "Redo");
  EXPECT_FALSE(window->redo_action()->isEnabled());

  project_dialogs::TaskValues values;
  values.title = "Water the plants";
  values.genre_id = first_genre();
  // Passes the values straight in, with no dialog between, and so leaves exactly one step to name.
  window->_create_task(values);
  EXPECT_EQ(window->undo_action()->text(), "Undo Add task");
  EXPECT_TRUE(window->undo_action()->isEnabled());

  window->undo_action()->trigger();
  EXPECT_EQ(window->toast()->text(), "Undid · Add task");
  // The added task was the only step, so Undo loses its name while Redo takes it over.
  EXPECT_EQ(window->undo_action()->text(), "Undo");
  EXPECT_EQ(window->redo_action()->text(), "Redo Add task");
  // Looks through the whole store, not just the list the task was added to.
  for (const auto& t : store->tasks()) EXPECT_NE(t.title, "Water the plants");

  window->redo_action()->trigger();
  EXPECT_EQ(window->toast()->text(), "Redid · Add task");
  EXPECT_EQ(store->tasks(first_genre()).back().title, "Water the plants");

  store->clear_undo();
  // Called directly and not through the items, which are disabled while there is no step, as the
  // start of this test shows. The commands themselves still answer with a toast.
  window->undo();
  EXPECT_EQ(window->toast()->text(), "Nothing to undo");
  window->redo();
  EXPECT_EQ(window->toast()->text(), "Nothing to redo");
}

}  // namespace
