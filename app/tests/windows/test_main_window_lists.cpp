// The window's list actions: choosing, hide completed, reordering (hidden lists keep their
// places, a vanished list is dropped), creating, settings and deleting.
#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "tests/windows/window_dialogs.h"
#include "tests/windows/window_test_support.h"

namespace {

using main_window::MainWindowTestAccess;
using window_testing::ScriptedDialogs;
using window_testing::WindowFixture;

class ListActions : public WindowFixture {
 protected:
  // Follows the store's current order, so comparing two results checks the order as well as the
  // members.
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& g : store->genres()) out.push_back(g.id);
    return out;
  }
  // Answers the next message box with OK and keeps its title and text.
  void answer_next_message() {
    // As a child of the window the timer goes away with it if no box ever appears.
    auto* poll = new QTimer(window.get());
    poll->setInterval(5);
    // Runs inside the box's own event loop, while the call under test is still blocked in it.
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Another modal widget, or a box not yet on screen, is left for a later tick.
      if (!box || !box->isVisible()) return;
      // Stopped before the click, so one arming answers one box. The timer's own slot is running
      // here, hence deleteLater() and not delete.
      poll->stop();
      poll->deleteLater();
      // Copied before the click, which ends the box's loop and lets the caller destroy it.
      messages.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
      box->button(QMessageBox::Ok)->click();
    });
    poll->start();
  }
  ScriptedDialogs dialogs;
  std::vector<std::pair<std::string, std::string>> messages;
};

TEST_F(ListActions, ChoosingWritesAndRendersOnlyOnAChange) {
  open();
  const std::string id = first_genre();
  int renders = header().renders;
  emit window->rail()->genre_selected(QString::fromStdString(id));
  EXPECT_EQ(window->selected_genre_id(), id);
  EXPECT_EQ(store->get_meta("selected_genre"), id);
  EXPECT_EQ(header().renders - renders, 1);
  EXPECT_TRUE(header().animate);

  // The list already shown: nothing.
  store->set_meta("selected_genre", std::nullopt);
  // The stored selection was removed behind the window's back, so a needless second write would
  // show up in the check below.
  renders = header().renders;
  window->_on_rail_genre(id);
  EXPECT_EQ(header().renders, renders);
  EXPECT_EQ(store->get_meta("selected_genre"), std::nullopt);

  // From a page the same list is chosen again, written and shown.
  window->show_insights();
  window->_on_rail_genre(id);
  EXPECT_FALSE(window->insights_view()->isVisibleTo(window.get()));
  EXPECT_EQ(store->get_meta("selected_genre"), id);

  // All Lists from the Calendar page removes the stored selection.
  window->show_calendar();
  window->_on_rail_genre(std::nullopt);
  EXPECT_EQ(window->selected_genre_id(), std::nullopt);
  EXPECT_EQ(store->get_meta("selected_genre"), std::nullopt);
  EXPECT_TRUE(window->board()->isVisibleTo(window.get()));
}

TEST_F(ListActions, HideCompletedIsStoredOnEveryCall) {
  open();
  for (bool on : {true, false}) {
    const int renders = header().renders;
    window->_on_hide_completed(on);
    EXPECT_EQ(window->hide_completed(), on);
    // Off is written as "0"; the key is not removed.
    EXPECT_EQ(store->get_meta("hide_completed"), on ? "1" : "0");
    EXPECT_EQ(header().renders - renders, 1);
    EXPECT_FALSE(header().animate);
  }
}

TEST_F(ListActions, ReorderingKeepsHiddenListsAndDropsVanishedOnes) {
  while (store->genres().size() > 1) store->delete_genre(store->genres().back().id);
  // One list is left after the loop above, so this id is both the first and the last.
  const std::string a = first_genre();
  const std::string h = store->add_genre("H").id, b = store->add_genre("B").id, c = store->add_genre("C").id;
  store->set_meta("hidden_board_lists", "[\"" + h + "\"]");
  open();
  struct Case {
    const char* name;
    std::vector<std::string> reported;
    std::vector<std::string> expected;
  };
  // Reported ids fill the places that the reported lists held, in the new order. From a, h, b, c
  // the report c, a, b fills places 0, 2 and 3 around the hidden h and gives c, h, a, b. In the
  // second case b and a share places 0 and 2, "gone" is skipped, and c keeps the end.
  const std::vector<Case> cases = {
      {"the board's lists among their places", {c, a, b}, {c, h, a, b}},
      {"a list deleted during the drag", {b, "gone", a}, {b, h, a, c}},
      {"every list, repeated ids once", {h, c, c, b, a}, {h, c, b, a}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Puts the same starting order back, as the case before has changed it.
    store->reorder_genres({a, h, b, c});
    window->_reorder_genres(k.reported);
    EXPECT_EQ(ids(), k.expected);
  }
  // An unchanged order sends nothing.
  store->reorder_genres({a, h, b, c});
  // The reordering just above is setup; its undo step and signals must not count against the
  // window, so the history is cleared and the log starts after it.
  store->clear_undo();
  store_testing::SignalLog log(*store);
  emit window->board()->order_changed(
      {QString::fromStdString(a), QString::fromStdString(b), QString::fromStdString(c)});
  EXPECT_EQ(log.take(), store_testing::Names{});
  EXPECT_FALSE(store->can_undo());
}

TEST_F(ListActions, ANewListIsSelectedAndArrives) {
  open();
  window->add_genre();  // cancelled
  EXPECT_EQ(dialogs.genre_options.size(), 1u);
  // No list in the options marks a dialog for a new list.
  EXPECT_FALSE(dialogs.genre_options.front().genre);
  EXPECT_TRUE(rail().arrivals.empty());

  dialogs.genre_answer = project_dialogs::GenreDialog::ACCEPTED;
  // Leaves the board first, to show that a new list also closes the page that covers it.
  window->show_insights();
  window->add_genre();
  const auto made = store->genres().back();
  EXPECT_EQ(made.name, "Errands");
  EXPECT_EQ(window->selected_genre_id(), made.id);
  EXPECT_EQ(store->get_meta("selected_genre"), made.id);
  EXPECT_FALSE(window->insights_view()->isVisibleTo(window.get()));
  EXPECT_EQ(rail().arrivals, std::vector<std::string>{made.id});
  EXPECT_EQ(store->undo_label(), "Add list");
}

TEST_F(ListActions, SettingsFollowTheDialogsAnswer) {
  open();
  const std::string id = first_genre();
  const std::string name = store->genre(id)->name;
  std::vector<std::string> opened;
  QObject::connect(window.get(), &main_window::MainWindow::open_genre_window,
                   [&](const QString& g) { opened.push_back(g.toStdString()); });

  dialogs.genre_answer = project_dialogs::GenreDialog::OPEN_WINDOW;
  window->edit_genre(id);
  EXPECT_EQ(opened, std::vector<std::string>{id});
  EXPECT_EQ(store->genre(id)->name, name);
  const auto& given = dialogs.genre_options.back();
  EXPECT_EQ(given.genre->id, id);
  // Neither stored set names the list, so both switches start as on.
  EXPECT_EQ(given.on_board, true);
  EXPECT_EQ(given.in_week, true);

  // Accepted with both switches as they were: renamed, neither switch written.
  dialogs.genre_answer = project_dialogs::GenreDialog::ACCEPTED;
  dialogs.genre_values = {"Home", "#ff8800"};
  // The first value is the board switch, the second the week switch.
  dialogs.genre_showing = std::pair{true, true};
  window->edit_genre(id);
  EXPECT_EQ(store->genre(id)->name, "Home");
  EXPECT_EQ(store->get_meta("hidden_board_lists"), std::nullopt);
  EXPECT_EQ(store->get_meta("week_excluded_lists"), std::nullopt);
  // Differs from what was shown in the board switch alone, so the board's set is written and the
  // week's stays unset.
  dialogs.genre_showing = std::pair{false, true};
  window->edit_genre(id);
  EXPECT_EQ(store->get_meta("hidden_board_lists"), "[\"" + id + "\"]");
  EXPECT_EQ(store->get_meta("week_excluded_lists"), std::nullopt);

  dialogs.opened.clear();
  window->edit_genre("no-such-list");
  EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(ListActions, DeletingTheSelectedListGoesToAllTasks) {
  store->add_genre("Third");
  open();
  const auto all = ids();
  // all[2] is read further down, so a shorter list has to stop the test here.
  ASSERT_GE(all.size(), 3u);
  const std::string kept = all[0], gone = all[1];
  add(gone, "Moves along");
  window->_on_rail_genre(gone);
  dialogs.move_to = kept;
  emit window->rail()->delete_requested(QString::fromStdString(gone));
  std::vector<std::string> others = all;
  // Index 1 is the list being deleted: the dialog offers the remaining lists as targets, in store
  // order.
  others.erase(others.begin() + 1);
  EXPECT_EQ(dialogs.delete_genre_others, others);
  EXPECT_FALSE(store->genre(gone));
  EXPECT_EQ(window->selected_genre_id(), std::nullopt);
  EXPECT_EQ(store->get_meta("selected_genre"), std::nullopt);
  EXPECT_EQ(window->view_title()->text(), "All tasks");
  EXPECT_EQ(store->tasks(kept).back().title, "Moves along");

  // A list that is not selected leaves the selection alone; a declined question deletes nothing.
  window->_on_rail_genre(kept);
  dialogs.genre_delete_confirmed = false;
  window->delete_genre(all[2]);
  EXPECT_TRUE(store->genre(all[2]));
  dialogs.genre_delete_confirmed = true;
  // With no target list named the deletion still goes through.
  dialogs.move_to.reset();
  window->delete_genre(all[2]);
  EXPECT_FALSE(store->genre(all[2]));
  EXPECT_EQ(store->get_meta("selected_genre"), kept);
}

TEST_F(ListActions, TheOnlyListIsKeptAndARefusalChangesNothing) {
  open();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const std::string id = first_genre();
  window->_on_rail_genre(id);

  // The store refuses: its own text in a warning, nothing deleted, the selection kept.
  dialogs.move_to = "no-such-list";
  answer_next_message();
  window->delete_genre(id);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, "Orvane");
  // The wording belongs to the store, so just its presence is checked.
  EXPECT_FALSE(messages[0].second.empty());
  EXPECT_TRUE(store->genre(id));
  EXPECT_EQ(store->get_meta("selected_genre"), id);

  while (store->genres().size() > 1) store->delete_genre(store->genres().back().id);
  // Emptied so that the check below shows the last list being refused before any question is
  // asked.
  dialogs.opened.clear();
  answer_next_message();
  window->delete_genre(first_genre());
  // The first refusal is still in the vector, so the second message is at index 1.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], (std::pair<std::string, std::string>{"Orvane", "Keep at least one list."}));
  EXPECT_TRUE(dialogs.opened.empty());
  EXPECT_EQ(store->genres().size(), 1u);
}

}  // namespace
