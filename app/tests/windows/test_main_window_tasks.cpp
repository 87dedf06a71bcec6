// The window's task actions: creating as one step with one render and a mark that ends 700 ms
// after the step, projects whose planner is cancelled, deleting with its toast, moving, and the
// Undo key right after a task was typed and added.
#include <QLineEdit>
#include <QTest>

#include "rules/undo_keys.h"
#include "tests/windows/window_dialogs.h"
#include "tests/windows/window_test_support.h"
#include "widgets/toast.h"

namespace {

using main_window::MainWindowTestAccess;
using window_testing::ScriptedDialogs;
using window_testing::WindowFixture;

// Keeps the fixture's own parts, whose composers are cast to stand_ins::Composer below. Signals
// are emitted by hand here; TypedTasks switches to the default parts to test real typing.
class TaskActions : public WindowFixture {
 protected:
  project_dialogs::TaskValues values(const std::string& title, bool project = false) {
    return new_values(first_genre(), title, project);
  }
  ScriptedDialogs dialogs;
};

TEST_F(TaskActions, CreatingIsOneStepWithOneRenderAndAMarkThatEnds) {
  open();
  store_testing::SignalLog log(*store);
  // Opening the window may already have rendered, so the test compares the difference and not the
  // total.
  const int renders = header().renders;
  emit window->composer()->submitted(values("Write the report"));

  const auto made = titled("Write the report");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FALSE(made.front().parent_id);
  EXPECT_EQ(header().renders - renders, 1);
  EXPECT_EQ(store->undo_label(), "Add task");
  EXPECT_EQ(window->undo_action()->text(), "Undo Add task");
  // last_highlight is what the board was last given to draw, while highlight_id() is the window's
  // current mark. The two part when the mark ends without a render, so both are checked.
  EXPECT_EQ(board().last_highlight, made.front().id);
  EXPECT_FALSE(window->suppressing_refresh());

  // Polls until the mark is gone. The 3000 ms are only an upper bound, well above the mark's 700
  // ms, to leave room for a slow machine.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->highlight_id(); }, 3000));
  // The mark's end draws nothing; the next render does not fade the card in again.
  store->undo();
  EXPECT_TRUE(titled("Write the report").empty());
  EXPECT_EQ(board().last_highlight, std::nullopt);
}

TEST_F(TaskActions, AProjectIsOneStepAndACancelledPlannerLeavesNoTask) {
  for (bool saves : {true, false}) {
    SCOPED_TRACE(saves ? "planner saved" : "planner cancelled");
    open();
    dialogs.plan_saves = saves;
    // The card is already marked while the planner is open.
    std::optional<std::string> marked_while_open;
    // Set before the signal is emitted, because the planner opens and closes inside that emit and
    // the board can't be looked at from here meanwhile.
    dialogs.while_planning = [&] { marked_while_open = board().last_highlight; };
    emit window->board()->add_task(values("Thesis", true));

    const auto made = titled("Thesis");
    // Holds for the cancelled pass too: the step keeps its name although no task is left from it.
    EXPECT_EQ(store->undo_label(), "Add project");
    EXPECT_TRUE(marked_while_open.has_value());
    if (saves) {
      ASSERT_EQ(made.size(), 1u);
      EXPECT_TRUE(made.front().is_project);
      EXPECT_EQ(store->work_sessions(made.front().id).size(), 1u);
      EXPECT_EQ(window->highlight_id(), made.front().id);
    } else {
      EXPECT_TRUE(made.empty());
      EXPECT_EQ(window->highlight_id(), std::nullopt);
    }
    // Clears the saved project before the next pass. After a cancel it checks that undoing does
    // not bring the dropped project back.
    store->undo();
    EXPECT_TRUE(titled("Thesis").empty());
    window.reset();
  }
}

TEST_F(TaskActions, AProjectNotPlannedGoesBackIntoTheComposerItCameFrom) {
  for (bool on_board : {false, true}) {
    for (bool saves : {true, false}) {
      SCOPED_TRACE(std::string(on_board ? "board column" : "window composer") + (saves ? ", saved" : ", cancelled"));
      open();
      dialogs.plan_saves = saves;
      auto& from = on_board ? dynamic_cast<stand_ins::Composer&>(*board().columns().at(first_genre())->composer())
                            : composer();
      // The composer that did not send the project; it must stay empty in all four passes, so a
      // cancelled title can't turn up in the wrong place.
      auto& other = on_board ? composer()
                             : dynamic_cast<stand_ins::Composer&>(*board().columns().at(first_genre())->composer());
      // Counted anew in each pass, because this test does not undo the projects it saves.
      const std::size_t before = titled("Thesis").size();
      emit from.submitted(values("Thesis", true));
      // The values were emitted and never typed, so a "Thesis" found in the line was put there
      // when the planner was cancelled.
      EXPECT_EQ(from.line->text().toStdString(), saves ? "" : "Thesis");
      EXPECT_EQ(other.line->text().toStdString(), "");
      EXPECT_EQ(titled("Thesis").size(), before + (saves ? 1 : 0));
      window.reset();
    }
  }
}

TEST_F(TaskActions, AStoreFailureInsideTheStepClosesItAndStartsNoMark) {
  open();
  auto bad = values("Lost");
  // No list has this id, so the store refuses the task in the middle of the step.
  bad.genre_id = "no-such-list";
  store_testing::SignalLog log(*store);
  // The failure is shown and logged; nothing escapes the signal.
  emit window->composer()->submitted(bad);
  // Only the start is compared, which leaves the reason that follows free to vary.
  EXPECT_TRUE(window->toast()->text().startsWith("Couldn't save the task: ")) << window->toast()->text().toStdString();
  // Must be false after a failure just as after a success, or the window would go on holding back
  // its refreshes.
  EXPECT_FALSE(window->suppressing_refresh());
  EXPECT_EQ(window->highlight_id(), std::nullopt);
  EXPECT_TRUE(titled("Lost").empty());
  // The group closed: the next change is a step of its own.
  add(first_genre(), "After");
  EXPECT_EQ(store->undo_label(), "Add task");
  store->undo();
  EXPECT_TRUE(titled("After").empty());
}

TEST_F(TaskActions, NewProjectFromThePageIsOneStepAndACancelLeavesNothing) {
  open();
  dialogs.new_project = {"Garden", first_genre(), 240};
  for (bool saves : {true, false}) {
    SCOPED_TRACE(saves ? "planner saved" : "planner cancelled");
    dialogs.plan_saves = saves;
    emit window->projects_view()->new_project_requested();
    EXPECT_EQ(titled("Garden").size(), saves ? 1u : 0u);
    EXPECT_EQ(store->undo_label(), "Add project");
    // Unlike a project sent from a composer or the board, one made from this page gets no mark,
    // even when it is saved.
    EXPECT_EQ(window->highlight_id(), std::nullopt);
    store->undo();
    EXPECT_TRUE(titled("Garden").empty());
  }
  dialogs.new_project_accepted = false;
  // Drops the entries of the two passes above, so the comparison shows that a declined first
  // dialog is the only one opened and the planner is never reached.
  dialogs.opened.clear();
  window->new_project();
  EXPECT_EQ(dialogs.opened, std::vector<std::string>{"new project"});
}

TEST_F(TaskActions, NewTaskOpensAComposerAfterLeavingAPage) {
  open();
  MainWindowTestAccess::set_pages(*window, {.insights = true});
  window->refresh(false);
  window->add_task();
  EXPECT_FALSE(window->insights_view()->isVisibleTo(window.get()));
  // All tasks shows the board: the first column's composer opens.
  auto* first = dynamic_cast<stand_ins::Composer*>(board().columns().at(board().order().front())->composer());
  EXPECT_EQ(first->expansions, 1);

  MainWindowTestAccess::set_pages(*window, {.calendar = true});
  window->refresh(false);
  window->add_task();
  EXPECT_TRUE(window->calendar_view()->isVisibleTo(window.get()));
  // The Calendar stays in place and the window's own composer opens. A total of 1 also shows that
  // the earlier call, which went to a column, left this one alone.
  EXPECT_EQ(composer().expansions, 1);
}

TEST_F(TaskActions, DeletingNamesTheTaskInTheToast) {
  open();
  // Asked for rather than written out, so the expected texts below follow whatever keys the
  // program names.
  const std::string keys = undo_keys::undo_keys();
  const auto milk = add(first_genre(), "Buy milk");
  window->delete_task(milk.id);
  EXPECT_EQ(window->toast()->text().toStdString(), "Deleted “Buy milk” · " + keys + " to undo");
  EXPECT_FALSE(store->task(milk.id));

  // A work session is named by its project.
  const auto project = add(first_genre(), "Renovate the kitchen", 120);
  // One session of 120 covers the whole project, so front() below has exactly this session to
  // return.
  store->split_project(project.id, std::nullopt,
                       {{*timefmt::parse_iso(std::string_view("2025-03-05T09:00:00+00:00")), 120}});
  const auto session = store->work_sessions(project.id).front();
  window->delete_task(session.id);
  EXPECT_EQ(window->toast()->text().toStdString(), "Deleted “Renovate the kitchen” · " + keys + " to undo");

  // Declined: the task stays and the toast keeps its old text.
  dialogs.delete_confirmed = false;
  const auto kept = add(first_genre(), "Keep me");
  window->delete_task(kept.id);
  EXPECT_TRUE(store->task(kept.id));
  EXPECT_EQ(window->toast()->text().toStdString(), "Deleted “Renovate the kitchen” · " + keys + " to undo");
  dialogs.opened.clear();
  // An unknown id must end before the confirmation, so no dialog is recorded after the clear.
  window->delete_task("no-such-task");
  EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(TaskActions, MovingActsOnlyOnATaskAndAListThatExist) {
  open();
  const auto genres = store->genres();
  ASSERT_GE(genres.size(), 2u);
  const auto task = add(genres[0].id, "Call the bank");
  // The label is that of adding the task. A move would change it to "Move task", so an equal label
  // shows that none of the three calls made a step.
  const auto steps_before = store->undo_label();
  // A forged drag: unknown task, unknown list, the list it is already in.
  window->move_task("forged-id", genres[1].id);
  window->move_task(task.id, "forged-list");
  window->move_task(task.id, genres[0].id);
  EXPECT_EQ(store->task(task.id)->genre_id, genres[0].id);
  EXPECT_EQ(store->undo_label(), steps_before);

  // The accepted move comes through the rail's signal, which also checks that a drop is connected
  // to the window.
  emit window->rail()->task_dropped(QString::fromStdString(task.id), QString::fromStdString(genres[1].id));
  EXPECT_EQ(store->task(task.id)->genre_id, genres[1].id);
  EXPECT_EQ(store->undo_label(), "Move task");
}

TEST_F(TaskActions, PushingIsOneStepWithoutAQuestion) {
  open();
  // The local variable hides the fixture's method of the same name, hence this->.
  auto values = this->values("Taxes");
  values.due_at = timefmt::parse_iso(std::string_view("2025-03-05T09:00:00+00:00"));
  emit window->composer()->submitted(values);
  const auto task = titled("Taxes").front();
  dialogs.opened.clear();
  emit window->tasks()->reschedule_requested(QString::fromStdString(task.id));
  EXPECT_TRUE(dialogs.opened.empty());
  EXPECT_EQ(store->strike_count(task.id), 1);
  // task is a copy taken before the push, so its due_at still holds the old time to compare with.
  EXPECT_GT(*store->task(task.id)->due_at, *task.due_at);
}

// The keys right after a task was typed and added: the window's Undo, not the field's.
class TypedTasks : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    parts_ = main_window::default_parts();
  }
};

TEST_F(TypedTasks, UndoRightAfterAddingUndoesTheTaskAndTheComposerStaysEmpty) {
  open();
  window->resize(1200, 800);
  window_testing::activate(*window);
  QLineEdit* title = window_testing::type_task(window->composer(), "Buy milk");
  ASSERT_NE(title, nullptr);
  ASSERT_EQ(titled("Buy milk").size(), 1u);
  // The title still has the focus after adding, so the next Ctrl+Z really starts in the field and
  // has to get from there to the window's undo.
  ASSERT_TRUE(title->hasFocus());
  EXPECT_EQ(title->text(), "");
  QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(titled("Buy milk").empty());
  // The field's own undo must not bring the typed "Buy milk" back after the task has gone.
  EXPECT_EQ(title->text(), "");
  EXPECT_EQ(window->toast()->text(), "Undid \u00B7 Add task");
  // Typing again gives the field steps of its own, which its keys take first.
  QTest::keyClicks(title, "Tea");
  QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(title->text(), "");
  // Typing and undoing "Tea" touched only the field, so the store can still redo the task.
  EXPECT_EQ(store->redo_label(), "Add task");
  QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(title->text(), "Tea");
  // The first redo gave back "Tea" and used up the field's steps, so this one reaches the store
  // and restores the task.
  QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(titled("Buy milk").size(), 1u);
}

}  // namespace
