// The search overlay inside the real window, over the Calendar page: the keys reach the overlay
// before the window's shortcuts, a typed task is one step, a found task opens its sheet, a page's
// key closes it and shows the page, and the keyboard never leaves it for the page beneath.
#include <QApplication>
#include <QTest>

#include "tests/windows/window_dialogs.h"
#include "tests/windows/window_test_support.h"
#include "views/calendar/calendar_view.h"
#include "views/spotlight/spotlight.h"

namespace {

using main_window::MainWindowTestAccess;
using window_testing::ScriptedDialogs;
using window_testing::WindowFixture;

// Records the tasks whose sheet opens; the sheet is cancelled.
struct SheetLog : ScriptedDialogs {
  // One entry per opened sheet, in order: the task's id, or nullopt when the sheet was asked for
  // without a task.
  std::vector<std::optional<std::string>> sheets;
  std::unique_ptr<project_dialogs::TaskDialog> task_dialog(QWidget*, const std::vector<models::Genre>&,
                                                           const std::optional<models::Task>& task,
                                                           const std::optional<std::string>&, bool) override {
    sheets.push_back(task ? std::optional(task->id) : std::nullopt);
    // Answers at once with false, so no event loop of a real sheet holds up the test.
    struct Cancelled : project_dialogs::TaskDialog {
      bool exec() override { return false; }
      project_dialogs::TaskValues values() override { return {}; }
    };
    return std::make_unique<Cancelled>();
  }
};

class WindowSpotlight : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // Set before open(), because overlay() casts to the real overlay class and the tests read its
    // fields.
    parts_ = main_window::default_parts();
    open();
    window->resize(1100, 760);
    window->show();
    window->activateWindow();
    // Qt gives hasFocus() only to a widget in the active window, so the focus checks mean nothing
    // without this. A failure here also keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->show_calendar();
  }
  spotlight::Spotlight& overlay() {
    auto* real = dynamic_cast<spotlight::Spotlight*>(window->spotlight());
    EXPECT_NE(real, nullptr);
    return *real;
  }
  // Opens the overlay from the search command and lets it settle open.
  spotlight::Spotlight& search() {
    // The command is a toggle, so call this only while the search is closed; with the search open
    // the same trigger starts closing it.
    window->search_action()->trigger();
    auto& s = overlay();
    s._finish_open();
    return s;
  }
  // Sends to the overlay's line wherever the focus is, so a test that cares about focus checks it
  // separately.
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(overlay().line, Qt::Key(k), mods); }
  // Returned by value, so a day read before some keys can be compared with the day after them.
  views::Day anchor() { return window->calendar_view()->anchor; }
  SheetLog sheets;
};

TEST_F(WindowSpotlight, TheSearchCommandOpensTheRealOverlayAndTheKeysStayInIt) {
  // Gives Right another list to move to. The id itself plays no part in the cycling checks.
  const std::string second = store->add_genre("Second").id;
  auto& s = search();
  EXPECT_EQ(s.parentWidget(), window->app_root());
  EXPECT_TRUE(s.is_open());
  EXPECT_TRUE(s.line->hasFocus());
  QTest::keyClicks(s.line, "n");
  key(Qt::Key_Tab);
  // "n" and then Tab enter this mode, and the arrow keys below are checked for what they do in it.
  ASSERT_EQ(s.mode, spotlight::NEW);
  const views::Day before = anchor();
  const auto chosen = s.genre_id();
  key(Qt::Key_Right);
  EXPECT_NE(s.genre_id(), chosen) << "Right cycles the list";
  key(Qt::Key_Left);
  EXPECT_EQ(s.genre_id(), chosen);
  EXPECT_EQ(anchor(), before) << "the calendar did not step";
  // Only the direction and the way back are checked, so the size of a step may change without
  // breaking this.
  const int minutes = s.minutes;
  key(Qt::Key_Up);
  EXPECT_GT(s.minutes, minutes);
  key(Qt::Key_Down);
  EXPECT_EQ(s.minutes, minutes);
  key(Qt::Key_Escape);
  // Closing has two stages: Escape sets _closing, and _finish_close() then hides the overlay
  // without a wait.
  EXPECT_TRUE(s._closing);
  s._finish_close();
  EXPECT_FALSE(s.isVisible());
  window->search_action()->trigger();
  EXPECT_TRUE(s.is_open()) << "the search command toggles it";
  window->search_action()->trigger();
  EXPECT_TRUE(s._closing);
  EXPECT_FALSE(second.empty());
}

TEST_F(WindowSpotlight, ATypedTaskIsAddedOnceAsOneStep) {
  auto& s = search();
  QTest::keyClicks(s.line, "n");
  key(Qt::Key_Tab);
  QTest::keyClicks(s.line, " Milk ");
  const std::size_t before = store->tasks().size();
  key(Qt::Key_Return);
  // A second Return, as from a held or doubled key, must not add the task again: the count may
  // grow by 1, not 2.
  key(Qt::Key_Return);
  const auto all = store->tasks();
  ASSERT_EQ(all.size(), before + 1);
  // An exact match on "Milk" although " Milk " was typed, so this also checks that the outer
  // spaces are cut off.
  const auto made = std::find_if(all.begin(), all.end(), [](const models::Task& t) { return t.title == "Milk"; });
  ASSERT_NE(made, all.end());
  EXPECT_EQ(made->minutes, s.minutes);
  EXPECT_EQ(store->undo_label(), "Add task");
}

TEST_F(WindowSpotlight, AListDeletedSinceTheOpeningAddsNothing) {
  const std::string doomed = store->add_genre("Doomed").id;
  // The window's selected list becomes the overlay's chosen list, which the assertion on
  // genre_id() confirms before the list is deleted.
  MainWindowTestAccess::select(*window, doomed);
  auto& s = search();
  QTest::keyClicks(s.line, "n");
  key(Qt::Key_Tab);
  ASSERT_EQ(s.genre_id(), doomed);
  store->delete_genre(doomed);  // as a sync would
  QTest::keyClicks(s.line, "Milk");
  // The whole list is kept, not its size, so a task changed or put into another list would show
  // too.
  const auto before = store->tasks();
  key(Qt::Key_Return);
  EXPECT_EQ(store->tasks(), before) << "the core refuses a task for a missing list";
}

TEST_F(WindowSpotlight, AFoundTaskOpensItsSheetAndOneDeletedSinceOpensNothing) {
  const auto kept = add(first_genre(), "Buy milk");
  const auto gone = add(first_genre(), "Milk the cow");
  auto& s = search();
  QTest::keyClicks(s.line, "s");
  key(Qt::Key_Tab);
  QTest::keyClicks(s.line, "milk");
  // "milk" finds both "Buy milk" and "Milk the cow", so the search ignores case and the place in
  // the title. Return then opens the first of them.
  ASSERT_EQ(s.found.size(), 2u);
  key(Qt::Key_Return);
  ASSERT_EQ(sheets.sheets.size(), 1u);
  EXPECT_EQ(sheets.sheets[0], kept.id);
  s._finish_close();

  auto& again = search();
  QTest::keyClicks(again.line, "s");
  key(Qt::Key_Tab);
  QTest::keyClicks(again.line, "cow");
  // Deleted between the query and Return, so the key meets a match whose task is gone. The count
  // stays at the 1 left by the first half.
  store->delete_task(gone.id);
  key(Qt::Key_Return);
  EXPECT_EQ(sheets.sheets.size(), 1u) << "a task deleted since the opening opens no sheet";
}

TEST_F(WindowSpotlight, APagesKeyClosesTheSearchAndThePageTakesTheKeyboard) {
  struct Row {
    const char* what;
    Qt::Key key;
    // A function rather than a pointer, so the page is looked up after the key has switched to it.
    std::function<QWidget*(main_window::MainWindow&)> page;
  } rows[] = {
      {"Ctrl+2, from Insights", Qt::Key_2, [](main_window::MainWindow& w) { return static_cast<QWidget*>(w.calendar_view()); }},
      {"Ctrl+I, from the Calendar", Qt::Key_I, [](main_window::MainWindow& w) { return static_cast<QWidget*>(w.insights_view()); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts on the other page, so the page seen at the end was brought up by the key.
    if (row.key == Qt::Key_2) window->show_insights();
    else window->show_calendar();
    auto& s = search();
    key(row.key, Qt::ControlModifier);
    EXPECT_FALSE(s.is_open());
    s._finish_close();
    EXPECT_FALSE(s.isVisible());
    QWidget* page = row.page(*window);
    EXPECT_TRUE(page->isVisible());
    QWidget* focused = QApplication::focusWidget();
    // Focus may rest on the page or on a child of it; on failure the message names the class that
    // had it.
    EXPECT_TRUE(focused && (focused == page || page->isAncestorOf(focused)))
        << (focused ? focused->metaObject()->className() : "nothing");
  }
}

TEST_F(WindowSpotlight, TheKeyboardStaysInTheSearchAndEscapeClosesItFromAnyOfItsControls) {
  auto& s = search();
  window->calendar_view()->setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(s.line->hasFocus()) << "the page under the open search took the keyboard";
  QTest::keyClicks(s.line, "n");
  key(Qt::Key_Tab);
  ASSERT_EQ(s.mode, spotlight::NEW);
  // Unlike the page beneath, the overlay's own controls may take the focus from the line.
  s.list_pill->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(s.list_pill->hasFocus());
  // Sent straight to the pill, since key() would send it to the line and miss the case under test.
  QTest::keyClick(s.list_pill, Qt::Key_Escape);
  EXPECT_FALSE(s.is_open());
}

}  // namespace
