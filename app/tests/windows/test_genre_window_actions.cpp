// What the list window does: adding as one step with one refresh and a mark that ends 700 ms
// after the first add, projects whose planner is cancelled, a failed add, moving a dropped task
// in, undo and redo on its own keys (right after a typed task too), closing with the place it
// records, and the window going while one of its dialogs asks.
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "tests/windows/genre_window_test_support.h"
#include "tests/windows/window_dialogs.h"
#include "widgets/toast.h"

namespace {

using genre_window::GenreWindow;
using genre_window::GenreWindowBase;
using window_testing::ListWindowFixture;

// The scripted dialogs with a task sheet, and a hook inside the delete question and the sheet.
struct AskingDialogs : window_testing::ScriptedDialogs {
  // Called from the sheet's exec() and ahead of the delete question's answer, so a test can act
  // while the asking handler is still on the stack. Left empty, both dialogs answer at once.
  std::function<void()> while_asking;
  // Returned by the sheet's exec() after the hook has run, so a hook may still change it.
  bool edit_saves = true;

  // Notes "task" when the sheet is made, before it runs. The arguments are ignored: the answer is
  // the same whichever task is being edited.
  std::unique_ptr<project_dialogs::TaskDialog> task_dialog(QWidget*, const std::vector<models::Genre>&,
                                                           const std::optional<models::Task>&,
                                                           const std::optional<std::string>&, bool) override {
    opened.push_back("task");
    struct Sheet : project_dialogs::TaskDialog {
      // A plain pointer back, set right after the sheet is made and read in exec(). The dialogs
      // belong to the fixture, so they outlive a window that a hook destroys.
      AskingDialogs* owner;
      bool exec() override {
        if (owner->while_asking) owner->while_asking();
        return owner->edit_saves;
      }
      project_dialogs::TaskValues values() override {
        // Only the title is filled in; the other fields reach the caller with their default
        // values.
        project_dialogs::TaskValues v;
        v.title = "Edited";
        return v;
      }
    };
    auto sheet = std::make_unique<Sheet>();
    sheet->owner = this;
    return sheet;
  }
  bool confirm_delete_task(QWidget* parent, const std::string& title, std::int64_t sessions) override {
    // The hook comes first, so by the time the scripted answer is given the window that asked may
    // already be gone.
    if (while_asking) while_asking();
    return ScriptedDialogs::confirm_delete_task(parent, title, sessions);
  }
};

class ListWindowActions : public ListWindowFixture {
 protected:
  // What the library holds of a list's window, deleted list or not.
  std::pair<std::int64_t, std::vector<sqlite_conn::Value>> recorded(const std::string& id) {
    // Read with SQL rather than store->genre(), which returns nothing once a list is deleted
    // although its row is still there.
    auto row = store->_conn()
                   ->execute("SELECT window_open, win_x, win_y, win_w, win_h FROM genres WHERE id = ?", {id})
                   .fetchone();
    EXPECT_TRUE(row.has_value());
    // ASSERT_* cannot be used in a function that returns a value, so a missing row fails the
    // expectation above and then yields 0 with no place.
    if (!row) return {};
    std::vector<sqlite_conn::Value> where;
    // Columns 1 to 4 are x, y, width and height, the same order that place() builds; column 0 is
    // the open flag.
    for (std::size_t i = 1; i <= 4; ++i) where.push_back((*row)[i]);
    return {std::get<std::int64_t>((*row)[0]), where};
  }
  // The explicit 64-bit integers matter: values holding different types never compare equal, so a
  // coordinate stored as a real number would not match.
  static std::vector<sqlite_conn::Value> place(const QRect& g) {
    return {std::int64_t{g.x()}, std::int64_t{g.y()}, std::int64_t{g.width()}, std::int64_t{g.height()}};
  }
  // No test hands this to a window: the windows ask it simply because it exists.
  AskingDialogs dialogs;
};

TEST_F(ListWindowActions, AddingIsOneStepWithOneRefreshAndAMarkThatEnds) {
  const std::string id = first_genre();
  GenreWindow& w = open_counted(id);
  // Opening the window may already have filled the cards, so the test counts the difference from
  // here.
  const int calls = cards(w).set_calls;
  emit w.composer()->submitted(new_values(id, "Write the report"));

  const auto made = titled("Write the report");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made.front().genre_id, id);
  EXPECT_FALSE(made.front().is_project);
  EXPECT_EQ(cards(w).set_calls - calls, 1);
  EXPECT_EQ(cards(w).last_options.highlight_id, made.front().id);
  EXPECT_EQ(store->undo_label(), "Add task");
  // The flag has to be down again once the handler returns. Were it left up, the add further down
  // could not bring its own refresh.
  EXPECT_FALSE(w.suppressing_refresh());

  // 550 ms falls inside the mark's 700 ms, so the mark must still be set. The wait for its end
  // allows 3000 ms, which keeps a slow machine from failing it.
  QTest::qWait(550);
  EXPECT_EQ(w.highlight_id(), made.front().id);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.highlight_id(); }, 3000));
  // The card faded in already: the mark's end draws nothing, and the next refresh marks no card.
  EXPECT_EQ(cards(w).set_calls - calls, 1);
  // This add goes through the fixture and not the composer, so it marks nothing itself; a mark in
  // these options could only be a stale one.
  add(id, "Another");
  EXPECT_EQ(cards(w).set_calls - calls, 2);
  EXPECT_EQ(cards(w).last_options.highlight_id, std::nullopt);
}

// Traced: the first add at 0 ms starts a shot for 700 ms, and the second at about 300 ms moves the
// mark to its own task. The first shot then clears whatever is marked, so the second task keeps
// its mark for about 400 ms instead of 700.
TEST_F(ListWindowActions, ASecondAddSoonAfterLosesItsMarkWithTheFirstsShot) {
  const std::string id = first_genre();
  GenreWindow& w = open_counted(id);
  QElapsedTimer clock;
  // Started before the first add, so the measured time covers the whole of that add's 700 ms.
  clock.start();
  emit w.composer()->submitted(new_values(id, "First"));
  QTest::qWait(300);
  emit w.composer()->submitted(new_values(id, "Second"));
  EXPECT_EQ(w.highlight_id(), titled("Second").front().id);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.highlight_id(); }, 3000));
  const qint64 cleared = clock.elapsed();
  EXPECT_GE(cleared, 700);
  // The upper bound tells the two shots apart: the second add's shot is due no sooner than 300 +
  // 700 = 1000 ms.
  EXPECT_LT(cleared, 1000);
  // The second add's own shot finds nothing to clear.
  const int calls = cards(w).set_calls;
  // From about 700 ms this waits until about 1200 ms, past the moment the second shot is due.
  QTest::qWait(500);
  EXPECT_EQ(cards(w).set_calls, calls);
}

TEST_F(ListWindowActions, AProjectIsOneStepAndACancelledPlannerLeavesNothingButTheTypedTitle) {
  const std::string id = first_genre();
  for (bool saves : {true, false}) {
    SCOPED_TRACE(saves ? "planner saved" : "planner cancelled");
    GenreWindow& w = open_counted(id);
    dialogs.plan_saves = saves;
    dialogs.opened.clear();
    std::optional<std::string> marked_while_open;
    // The planner runs inside the emit below, so the mark during planning can only be read from
    // this hook. It shows that the new card was drawn and marked before the planner opened.
    dialogs.while_planning = [&] { marked_while_open = cards(w).last_options.highlight_id; };
    emit w.composer()->submitted(new_values(id, "Thesis", true));

    const auto made = titled("Thesis");
    EXPECT_EQ(dialogs.opened, std::vector<std::string>{"plan"});
    // The label is the same either way: a cancelled planner takes the project back within the step
    // that added it.
    EXPECT_EQ(store->undo_label(), "Add project");
    EXPECT_TRUE(marked_while_open.has_value());
    if (saves) {
      ASSERT_EQ(made.size(), 1u);
      EXPECT_TRUE(made.front().is_project);
      EXPECT_EQ(w.highlight_id(), made.front().id);
      EXPECT_EQ(form(w).line->text(), "");
    } else {
      EXPECT_TRUE(made.empty());
      EXPECT_EQ(w.highlight_id(), std::nullopt);
      EXPECT_EQ(cards(w).last_options.highlight_id, std::nullopt);
      // Nothing was typed into the line in this test, so the title found here was put back by the
      // window from the submitted values.
      EXPECT_EQ(form(w).line->text(), "Thesis");
    }
    // After a cancel this undoes a step with no net effect, which must not bring the project back.
    store->undo();
    EXPECT_TRUE(titled("Thesis").empty());
  }
}

TEST_F(ListWindowActions, AFailedAddIsToldAndMarksNothing) {
  const std::string id = first_genre();
  GenreWindow& w = open_counted(id);
  const auto label = store->undo_label();
  // The composer's list vanished under it: the library refuses the add.
  form(w).genre_id = "no-such-list";
  // Goes through the form's own submit() instead of emitting the signal, because whether the line
  // keeps its text is part of the check.
  form(w).line->setText("Lost");
  form(w).submit();
  // Only the beginning is compared; the reason after the colon is left open.
  EXPECT_TRUE(w.toast()->text().startsWith("Couldn't save the task: ")) << w.toast()->text().toStdString();
  EXPECT_EQ(form(w).line->text(), "Lost");
  EXPECT_EQ(w.highlight_id(), std::nullopt);
  EXPECT_EQ(cards(w).last_options.highlight_id, std::nullopt);
  EXPECT_FALSE(w.suppressing_refresh());
  EXPECT_TRUE(titled("Lost").empty());
  // A refused add must leave no step behind, or the next undo would appear to do nothing.
  EXPECT_EQ(store->undo_label(), label);
  // The refresh after it locked the composer to the list again.
  EXPECT_EQ(form(w).genre_id, id);
}

TEST_F(ListWindowActions, ADroppedTaskMovesInAsOneStepAndAnythingElseIsIgnored) {
  const auto genres = store->genres();
  ASSERT_GE(genres.size(), 2u);
  const std::string here = genres[0].id, there = genres[1].id;
  GenreWindow& w = open_counted(here);
  const auto task = add(there, "Call the bank");
  const auto mine = add(here, "Already here");
  // Taken after both adds, so it reads "Add task"; a drop wrongly accepted would change it to
  // "Move task".
  const auto label = store->undo_label();
  // An unknown task, an unknown list, and a task that is already in the target list.
  const struct {
    std::string task, genre;
  } ignored[] = {{"forged-id", here}, {task.id, "forged-list"}, {mine.id, here}};
  for (const auto& drop : ignored) {
    emit w.tasks()->move_requested(QString::fromStdString(drop.task), QString::fromStdString(drop.genre));
    EXPECT_EQ(store->undo_label(), label) << drop.task << " " << drop.genre;
  }
  EXPECT_EQ(store->task(task.id)->genre_id, there);

  emit w.tasks()->move_requested(QString::fromStdString(task.id), QString::fromStdString(here));
  EXPECT_EQ(store->task(task.id)->genre_id, here);
  EXPECT_EQ(store->undo_label(), "Move task");
  EXPECT_NE(std::find(cards(w).given_ids.begin(), cards(w).given_ids.end(), task.id), cards(w).given_ids.end());
}

TEST_F(ListWindowActions, ItsKeysUndoAndRedoTheLibrarysStepsWhereverTheyWereMade) {
  const std::string id = first_genre();
  GenreWindow& w = open_counted(id);
  w.show();
  w.activateWindow();
  // Shortcuts fire only in the active window, so the keys must wait for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // Returns the toast's text straight after the keys, since the step and its message both happen
  // while the key event is handled.
  const auto press = [&](const char* keys) {
    QTest::keySequence(&w, QKeySequence(QString::fromLatin1(keys)));
    return w.toast()->text().toStdString();
  };
  EXPECT_EQ(press("Ctrl+Z"), "Nothing to undo");
  EXPECT_EQ(press("Ctrl+Y"), "Nothing to redo");
  EXPECT_EQ(press("Ctrl+Shift+Z"), "Nothing to redo");

  // A step made in the main window.
  open();
  emit window->composer()->submitted(new_values(id, "Buy milk"));
  ASSERT_EQ(titled("Buy milk").size(), 1u);
  // The main window opened in between, so this one is made active again before its keys are
  // pressed.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EXPECT_EQ(press("Ctrl+Z"), "Undid \u00B7 Add task");
  EXPECT_TRUE(titled("Buy milk").empty());
  EXPECT_EQ(press("Ctrl+Shift+Z"), "Redid \u00B7 Add task");
  EXPECT_EQ(titled("Buy milk").size(), 1u);
  EXPECT_EQ(press("Ctrl+Z"), "Undid \u00B7 Add task");
  EXPECT_EQ(press("Ctrl+Y"), "Redid \u00B7 Add task");
  EXPECT_EQ(titled("Buy milk").size(), 1u);
}

TEST_F(ListWindowActions, UndoRightAfterTypingATaskUndoesItAndTheComposerStaysEmpty) {
  GenreWindow& w = open_list(first_genre());
  window_testing::activate(w);
  QLineEdit* title = window_testing::type_task(w.composer(), "Buy milk");
  ASSERT_NE(title, nullptr);
  ASSERT_EQ(titled("Buy milk").size(), 1u);
  // With the focus in the line, Ctrl+Z could also be taken by QLineEdit's own text undo. That
  // would bring back "Buy milk" as text and leave the task in place, which the checks below rule
  // out.
  ASSERT_TRUE(title->hasFocus());
  QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(titled("Buy milk").empty());
  EXPECT_EQ(title->text(), "");
  EXPECT_EQ(w.toast()->text(), "Undid \u00B7 Add task");
}

TEST_F(ListWindowActions, ThePersonsCloseRecordsTheWindowClosedAndTheProgramsOpen) {
  for (bool by_person : {true, false}) {
    SCOPED_TRACE(by_person ? "close button" : "the program");
    const std::string id = store->add_genre(by_person ? "Closed by hand" : "Closed at quit").id;
    // Differs from the geometry set below, so a match at the end proves that closing wrote the new
    // place.
    store->set_genre_window(id, true, std::vector<double>{1, 2, 500, 600});
    QPointer<GenreWindow> w = &open_counted(id);
    w->show();
    w->setGeometry(50, 60, 480, 620);
    // Read back instead of assumed, as the window system may adjust the requested rectangle.
    const QRect at = w->geometry();
    QSignalSpy closed(w.data(), &GenreWindowBase::closed);
    if (by_person) {
      // What the window system sends for the close button.
      QCloseEvent event;
      QCoreApplication::sendEvent(w->windowHandle(), &event);
    } else {
      // A close() from code gives a close event that is not spontaneous, unlike the one sent to
      // the window handle above.
      w->close();
    }
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.front().front().toString().toStdString(), id);
    const auto [open, where] = recorded(id);
    // Closed by the person, the list is recorded without a window; closed by the program, it keeps
    // its open flag for the next start.
    EXPECT_EQ(open, by_person ? 0 : 1);
    EXPECT_EQ(where, place(at));
    EXPECT_FALSE(w->isVisible());
    // Closing only schedules the deletion: the window could still be asked for its visibility
    // above, and the pointer turns null here.
    run_deletions();
    EXPECT_TRUE(w.isNull());
  }
}

TEST_F(ListWindowActions, AListUndoneAwayClosesItsWindowInsideThatRefresh) {
  std::string id;
  store->undo_group("Add list", [&] { id = store->add_genre("Trip").id; });
  QPointer<GenreWindow> w = &open_counted(id);
  // Recording the window adds no undo step: the undo() below takes back the list, not this.
  store->set_genre_window(id, true, std::vector<double>{10, 20, 500, 600});
  QSignalSpy closed(w.data(), &GenreWindowBase::closed);

  store->undo();
  EXPECT_FALSE(store->genre(id).has_value());
  // Counted right after undo() with no event loop in between, so the window must have closed
  // within the change itself.
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(recorded(id).first, 0);
  // Later changes before the deletion tell nothing more.
  emit store->changed();
  EXPECT_EQ(closed.count(), 1);
  run_deletions();
  EXPECT_TRUE(w.isNull());
  // The list brought back stays without a window at the next start.
  store->redo();
  ASSERT_TRUE(store->genre(id).has_value());
  EXPECT_FALSE(store->genre(id)->window_open);
}

TEST_F(ListWindowActions, TheWindowGoingWhileADialogAsksTouchesNothingOfIt) {
  enum class Ask { Delete, Edit, Plan };
  for (Ask ask : {Ask::Delete, Ask::Edit, Ask::Plan}) {
    for (bool list_goes : {true, false}) {
      const char* names[] = {"delete question", "task sheet", "planner"};
      SCOPED_TRACE(std::string(names[static_cast<int>(ask)]) + (list_goes ? ", list deleted" : ", window closed"));
      // A new list for each pass, since half of the passes delete theirs.
      const std::string id = store->add_genre("Going").id;
      const auto task = add(id, "Asked about");
      QPointer<GenreWindow> w = &open_counted(id);
      // Deletes the window for real while its handler still waits for the dialog's answer. When
      // the dialog returns, that handler may use nothing that belonged to the window.
      const auto go = [&] {
        if (list_goes) store->delete_genre(id);
        else w->close();
        run_deletions();
        EXPECT_TRUE(w.isNull());
      };
      // Both hooks are set, but a pass runs just the one its dialog uses. They refer to this
      // pass's locals, so they are replaced at each pass before anything is emitted.
      dialogs.while_asking = go;
      dialogs.while_planning = go;
      const QString task_id = QString::fromStdString(task.id);
      switch (ask) {
        case Ask::Delete: emit w->tasks()->delete_requested(task_id); break;
        case Ask::Edit: emit w->tasks()->edit_requested(task_id); break;
        case Ask::Plan: emit w->tasks()->plan_project_requested(task_id); break;
      }
      // Also proves that the dialog asked at all: without the hook the window would still be
      // there.
      EXPECT_TRUE(w.isNull());
      // With its list still there, the answer given is saved.
      if (!list_goes) {
        switch (ask) {
          case Ask::Delete: EXPECT_FALSE(store->task(task.id).has_value()); break;
          case Ask::Edit: EXPECT_EQ(store->task(task.id)->title, "Edited"); break;
          case Ask::Plan: EXPECT_TRUE(store->task(task.id)->is_project); break;
        }
      }
    }
  }
}

TEST_F(ListWindowActions, AProjectWhoseWindowGoesInsideACancelledPlannerStillLeavesNoTask) {
  for (bool list_goes : {true, false}) {
    SCOPED_TRACE(list_goes ? "list deleted" : "window closed");
    const std::string id = store->add_genre("Going").id;
    QPointer<GenreWindow> w = &open_counted(id);
    dialogs.plan_saves = false;
    dialogs.while_planning = [&] {
      if (list_goes) store->delete_genre(id);
      else w->close();
      // Destroys the window between the project's add and its removal, so the removal after the
      // cancel cannot depend on the window.
      run_deletions();
    };
    emit w->composer()->submitted(new_values(id, "Thesis", true));
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(titled("Thesis").empty());
    // Even where the hook deletes the list, the last step is still named after the add, because
    // that deletion falls inside the step still being recorded.
    EXPECT_EQ(store->undo_label(), "Add project");
  }
}

}  // namespace
