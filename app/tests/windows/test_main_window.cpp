// The main window's construction over stand-in views: the library values it starts from, the
// sign-in decision, the slot order of the critical-update lock, and the lifecycle helpers.
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaType>
#include <QStackedWidget>

#include <algorithm>

#include "tests/windows/window_dialogs.h"
#include "tests/windows/window_test_support.h"
#include "widgets/switch.h"
#include "widgets/toast.h"

namespace {

using main_window::MainWindowTestAccess;
using window_testing::WindowFixture;

// Looks for an exact name among the recorded calls, whatever their order or number.
bool called(const main_window::MainWindow& w, const std::string& name) {
  const auto& calls = w.stub_calls();
  return std::find(calls.begin(), calls.end(), name) != calls.end();
}

using MainWindowStart = WindowFixture;

TEST_F(MainWindowStart, ReadsItsLibraryValues) {
  struct Case {
    const char* key;
    const char* value;
    // Takes the fixture as an argument, so the lambdas need no capture and the table can be built
    // before any window exists.
    std::function<void(MainWindowStart&)> check;
  };
  const std::vector<Case> cases = {
      {"selected_genre", "",
       [](MainWindowStart& f) {
         EXPECT_EQ(f.window->selected_genre_id(), std::nullopt);
         EXPECT_EQ(f.window->view_title()->text(), "All tasks");
       }},
      {"hide_completed", "yes",
       [](MainWindowStart& f) {
         // The two flags treat unexpected text in opposite ways: "yes" leaves hide_completed off,
         // while "false" leaves show_stats_bar on. Here "1" turns the first on and "0" turns the
         // second off.
         EXPECT_FALSE(f.window->hide_completed());
         EXPECT_FALSE(f.window->hide_switch()->isChecked());
       }},
      {"hide_completed", "1",
       [](MainWindowStart& f) {
         EXPECT_TRUE(f.window->hide_completed());
         EXPECT_TRUE(f.window->hide_switch()->isChecked());
       }},
      {"show_stats_bar", "false", [](MainWindowStart& f) { EXPECT_TRUE(f.window->show_stats_bar()); }},
      {"show_stats_bar", "0", [](MainWindowStart& f) { EXPECT_FALSE(f.window->show_stats_bar()); }},
      {"calendar_view", "Month",
       [](MainWindowStart& f) {
         // The calendar mode is matched with its case, so "Month" falls back to "week". The board
         // layout is more lenient: " LIST " is trimmed and lowered to "list".
         EXPECT_EQ(f.calendar().mode, "week");
         EXPECT_EQ(f.calendar().switch_value, "week");
       }},
      {"calendar_view", "month",
       [](MainWindowStart& f) {
         EXPECT_EQ(f.calendar().mode, "month");
         EXPECT_EQ(f.calendar().switch_value, "month");
         // Exactly one update, so the stored mode is applied once during the start and not again
         // by the switch.
         EXPECT_EQ(f.calendar().tooltip_updates, 1);
       }},
      {"board_layout", " LIST ", [](MainWindowStart& f) { EXPECT_EQ(f.board().layout_mode(), "list"); }},
      {"compact_header", "1", [](MainWindowStart& f) { EXPECT_TRUE(f.header().compact()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    // Written before open(), because the window takes these values while it is being built.
    store->set_meta(c.key, std::string(c.value));
    open();
    c.check(*this);
    // Setting the switch from the library never runs its handler.
    EXPECT_FALSE(called(*window, "_on_hide_completed"));
    // The window goes before the key is cleared, so each case starts with a new window and without
    // the previous case's value.
    window.reset();
    store->set_meta(c.key, std::nullopt);
  }
}

TEST_F(MainWindowStart, WithoutACloudControllerThereIsNoGate) {
  main_window::MainWindowOptions options;
  options.require_login = true;
  // Built directly instead of through open() to pass no controller together with a required login;
  // the missing controller wins.
  window = std::make_unique<main_window::MainWindow>(*store, nullptr, options);
  EXPECT_TRUE(window->usable());
  // The app itself is the only page, so no sign-in page was added to the stack.
  EXPECT_EQ(window->stack()->count(), 1);
  EXPECT_EQ(window->stack()->currentWidget(), window->app_root());
  EXPECT_EQ(window->windowTitle(), "Orvane");
  EXPECT_EQ(window->property("title_bar_height").toInt(), 0);
  EXPECT_TRUE(window->tasks()->delete_buttons);
  EXPECT_TRUE(window->view_title()->textFormat() == Qt::PlainText);
  EXPECT_FALSE(window->calendar_view()->isVisibleTo(window.get()));
  // A type can be looked up by name only once it is registered, which must have happened by the
  // time the window stands.
  EXPECT_TRUE(QMetaType::fromName("project_dialogs::TaskValues").isValid());
  // Ties the window's constant to the motion's, so changing one alone fails here.
  EXPECT_EQ(main_window::MainWindow::COMPLETE_PAUSE_MS, task_motion::COMPLETE_PAUSE_MS);
}

TEST(MainWindowGate, FollowsTheControllerTheOptionAndTheEnvironment) {
  // The arguments are controller, option and environment. Without a controller the answer is no,
  // even when both others ask for a login.
  EXPECT_FALSE(main_window::gated(false, true, true));
  EXPECT_FALSE(main_window::gated(false, std::nullopt, true));
  // With a controller, a set option beats the environment in both directions: true with false
  // gives a gate, false with true gives none. Only an unset option lets the environment decide.
  EXPECT_TRUE(main_window::gated(true, true, false));
  EXPECT_FALSE(main_window::gated(true, false, true));
  EXPECT_TRUE(main_window::gated(true, std::nullopt, true));
  EXPECT_FALSE(main_window::gated(true, std::nullopt, false));

  // The flag is whether a login is required, the reverse of the variable's sense: " Yes " and "ON"
  // skip it, so spaces and case do not matter, and "no" does not skip it.
  const std::vector<std::pair<std::optional<std::string>, bool>> env = {
      {" Yes ", false}, {"1", false}, {"ON", false}, {"true", false},
      {"0", true},      {"no", true}, {"", true},    {std::nullopt, true}};
  for (const auto& [value, required] : env) {
    SCOPED_TRACE(value.value_or("(unset)"));
    // Lives for one pass, so each value is in place only for its own check; nullopt stands for an
    // unset variable.
    app_testing::ScopedEnv skip("ORVANE_SKIP_LOGIN", value);
    EXPECT_EQ(main_window::login_required(), required);
  }
}

// The window's own Undo, Redo, New Task and Quit items.
struct Menus {
  explicit Menus(main_window::MainWindow& w) : undo(w.undo_action()), redo(w.redo_action()) {
    // Found by their exact text, so renaming a menu item means renaming it here too; otherwise the
    // pointer stays null and the tests would dereference it.
    for (QAction* action : w._lockable_actions()) {
      if (action->text() == "New Task") other = action;
      if (action->text() == "Quit Orvane") quit = action;
    }
  }
  // Owned by the window, so these must not be used after window.reset().
  QAction *undo, *redo, *other = nullptr, *quit = nullptr;
};

using MainWindowLocks = WindowFixture;

TEST_F(MainWindowLocks, TheCriticalUpdateLockRunsAfterTheSlotsThatEnable) {
  for (bool critical : {false, true}) {
    SCOPED_TRACE(critical ? "critical update" : "no critical update");
    open();
    Menus menus(*window);
    // Set as a plain field, which tells the window nothing: the lock shows only when one of the
    // signals below arrives. The next test uses set_critical(), which does tell it.
    updates().critical = critical;

    // undo_changed: the undo items follow the store, then the lock takes them off again.
    add(first_genre(), "Write");
    EXPECT_EQ(menus.undo->text(), "Undo Add task");
    // The text follows the store even under the lock, but the item stays off. If the lock ran
    // before the slot that enables undo, that slot would switch the item on again, as there is a
    // step to undo.
    EXPECT_EQ(menus.undo->isEnabled(), !critical);
    EXPECT_EQ(menus.redo->text(), "Redo");
    EXPECT_FALSE(menus.redo->isEnabled());

    // usable_changed: _set_usable enables, then the lock runs; Quit always stays.
    std::vector<bool> announced;
    QObject::connect(window.get(), &main_window::MainWindow::usable_changed, [&](bool on) { announced.push_back(on); });
    window->_set_usable(true);
    EXPECT_EQ(announced, std::vector<bool>{true});
    // Qt runs slots in the order they were connected, so the lock has to be connected after
    // whatever enables the items for this to hold.
    EXPECT_EQ(menus.other->isEnabled(), !critical);
    EXPECT_EQ(menus.undo->isEnabled(), !critical);
    EXPECT_TRUE(menus.quit->isEnabled());
    window.reset();
    // Takes the task back so that the second pass starts from the same library.
    store->undo();
  }
}

TEST_F(MainWindowLocks, TheEndOfACriticalUpdateRestoresTheUsableState) {
  open();
  Menus menus(*window);
  updates().set_critical(true);
  EXPECT_FALSE(menus.other->isEnabled());
  EXPECT_TRUE(menus.quit->isEnabled());
  std::vector<bool> announced;
  // Connected after the lock is on, so only what the end of the update announces is counted.
  QObject::connect(window.get(), &main_window::MainWindow::usable_changed, [&](bool on) { announced.push_back(on); });
  updates().set_critical(false);
  EXPECT_EQ(announced, std::vector<bool>{true});
  EXPECT_TRUE(menus.other->isEnabled());
  EXPECT_FALSE(menus.undo->isEnabled());  // nothing to undo
}

TEST_F(MainWindowLocks, TakenKeysNameTheMenuCommands) {
  open();
  QMenu* more = window->menuBar()->addMenu(QStringLiteral("More"));
  // A separator has neither text nor keys and must not disturb the reading of the menu.
  more->addSeparator();
  more->addAction(QStringLiteral("&Print"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
  // Every trailing ellipsis goes, and so does the mnemonic mark: "&Send" with two ellipses is
  // listed as "Send".
  more->addAction(QStringLiteral("&Send\u2026\u2026"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
  auto* own = new QAction(window.get());
  // An action with keys but no text has no name to show, so its keys are listed as "used".
  own->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
  window->addAction(own);
  // A window action keeps its trailing ellipsis; a menu item with the same keys wins over it.
  auto* dotted = new QAction(QStringLiteral(" &Share\u2026"), window.get());
  // The leading space and the mnemonic mark are dropped while the ellipsis stays, as the expected
  // names below show.
  dotted->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
  window->addAction(dotted);
  auto* shadowed = new QAction(QStringLiteral("Shadowed\u2026"), window.get());
  shadowed->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
  window->addAction(shadowed);
  const auto taken = window->taken_keys();
  const std::map<std::string, std::string> some = {{"Ctrl+,", "Settings"}, {"Ctrl+N", "New Task"},
                                                   {"Ctrl+Y", "Redo"},     {"Ctrl+P", "Print"},
                                                   {"Ctrl+K", "used"},     {"Ctrl+Shift+/", "Keyboard Shortcuts"},
                                                   {"Ctrl+J", "Share\u2026"}, {"Ctrl+E", "Send"}};
  // Looks a key up only if it is there, since at() would throw; a missing one is reported as
  // "(free)" beside its keys.
  for (const auto& [keys, name] : some) EXPECT_EQ(taken.count(keys) ? taken.at(keys) : "(free)", name) << keys;
  // The search item's own keys are left out.
  const auto search = window->search_action()->shortcut().toString(QKeySequence::PortableText).toStdString();
  // The portable spelling is the one the map's keys use, so the lookup does not depend on the
  // platform's way of writing shortcuts.
  EXPECT_EQ(taken.count(search), 0u);
}

using MainWindowLifecycle = WindowFixture;

TEST_F(MainWindowLifecycle, StoredIdListsReadAsSets) {
  open();
  // 100,000 nested arrays in 200 KB, as another device could sync it: read as nothing, at once.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Numbers become their text, so 5 is read as "5" and 1.5 as "1.5". Any other kind of element
  // empties the whole list: ["a", true] gives nothing, not {"a"}. The deep value matters because a
  // parser that recurses once per level could run out of stack.
  const std::vector<std::pair<std::optional<std::string>, main_window::IdSet>> cases = {
      {std::nullopt, {}},
      {"not json", {}},
      {"{\"a\": 1}", {}},
      {"[\"b\", \"a\", 5, 1.5]", {"a", "b", "5", "1.5"}},
      {"[\"a\", [\"b\"]]", {}},
      {"[\"a\", {\"b\": 1}]", {}},
      {"[\"a\", true]", {}},
      {"[\"a\", null]", {}},
      {"[\"a\"", {}},
      {deep, {}},
      {"[" + deep + "]", {}},
  };
  for (const auto& [stored, expected] : cases) {
    // Cut to 40 characters to keep the 200 KB value out of a failure message.
    SCOPED_TRACE(stored ? stored->substr(0, 40) : "(unset)");
    store->set_meta("hidden_board_lists", stored);
    store->set_meta("week_excluded_lists", stored);
    // The window was opened once, before the loop, so these must read the library at each call and
    // not a copy from the start.
    EXPECT_EQ(window->_hidden_board_lists(), expected);
    EXPECT_EQ(window->_week_excluded_lists(), expected);
  }
  // A refresh, which reads both sets, comes through it too.
  store->set_meta("hidden_board_lists", deep);
  store->set_meta("week_excluded_lists", deep);
  window->refresh(false);
  EXPECT_EQ(window->_hidden_board_lists(), main_window::IdSet{});
}

TEST_F(MainWindowLifecycle, ClosingStoresThePlaceAndRestoringKeepsItOnScreen) {
  open();
  window->resize(1100, 720);
  int closed = 0, hidden = 0;
  QObject::connect(window.get(), &main_window::MainWindow::closed, [&] { ++closed; });
  QObject::connect(window.get(), &main_window::MainWindow::hidden_to_background, [&] { ++hidden; });
  window->close();
  // Closing and hiding to the background are separate outcomes; this close must announce only the
  // first.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(hidden, 0);
  const auto stored = store->window_state()["geometry"];
  // The size is asserted before elements 2 and 3, the width and height, are read. The position is
  // not compared.
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[2], 1100);
  EXPECT_EQ(stored[3], 720);

  // Wrong in three ways: x lies far to the left, the width is beyond the screen and the height is
  // below the minimum. The width shrinks to the area's, though never under the window's minimum,
  // and the height grows to the minimum.
  store->set_window_state({{"geometry", {-5000, 40, 90000, 10}}});
  window->_restore_geometry();
  const QRect area = window->screen()->availableGeometry();
  EXPECT_LE(window->width(), std::max(area.width(), window->minimumWidth()));
  EXPECT_EQ(window->height(), window->minimumHeight());
  // Pulled in from the left; a window wider than the area (offscreen the area is narrower than
  // the minimum) lines its right edge up with the area's and starts left of it.
  EXPECT_EQ(window->x(), std::min(area.left(), area.right() - window->width() + 1));
}

TEST_F(MainWindowLifecycle, TheStartPageSetsItsFlag) {
  store->set_meta("home_view", "projects");
  open();
  EXPECT_EQ(rail().home, "projects");
  EXPECT_EQ(rail().current, "projects");
  // isVisibleTo() asks whether the view would show if the window did, so the window itself need
  // not be on screen.
  EXPECT_TRUE(window->projects_view()->isVisibleTo(window.get()));
  EXPECT_EQ(window->view_title()->text(), "Projects");
}

TEST_F(MainWindowLifecycle, ViewRequestsReachTheirActions) {
  open();
  emit window->overview()->search_requested();
  emit window->rail()->calendar_requested();
  const auto task = add(first_genre(), "Asked about");
  window_testing::ScriptedDialogs dialogs;
  // The question is answered with no, so the request is seen to ask without the task being
  // deleted.
  dialogs.delete_confirmed = false;
  emit window->board()->delete_requested(QString::fromStdString(task.id));
  emit window->overview()->list_settings_requested();  // no list selected: nothing
  std::vector<std::string> opened;
  QObject::connect(window.get(), &main_window::MainWindow::open_genre_window,
                   [&](const QString& id) { opened.push_back(id.toStdString()); });
  // No list with this id was made here; the window passes the id on as it came.
  emit window->rail()->open_window_requested(QStringLiteral("g1"));
  emit window->imports()->message(QStringLiteral("2 items imported"));
  EXPECT_EQ(window->toast()->text(), "2 items imported");
  EXPECT_EQ(window->toast()->parentWidget(), window->app_root());
  // Asserted before use: the search request at the top must have created it.
  ASSERT_NE(window->spotlight(), nullptr);
  EXPECT_TRUE(window->spotlight()->isVisibleTo(window->app_root()));
  EXPECT_TRUE(window->calendar_view()->isVisibleTo(window.get()));
  // One entry proves two things: the delete request asked, and the settings request without a
  // selected list opened no dialog.
  EXPECT_EQ(dialogs.opened, (std::vector<std::string>{"delete task"}));
  EXPECT_EQ(opened, std::vector<std::string>{"g1"});
}

TEST_F(MainWindowLifecycle, TheCalendarModeIsStoredSilently) {
  open();
  // Attached after open(), so signals from the window's start are not in the log.
  store_testing::SignalLog log(*store);
  calendar().set_mode("month");
  EXPECT_EQ(store->get_meta("calendar_view"), "month");
  // The mode is written but the store sends no signal for it, so switching the calendar causes no
  // refresh through the store.
  EXPECT_EQ(log.take(), store_testing::Names{});
}

}  // namespace
