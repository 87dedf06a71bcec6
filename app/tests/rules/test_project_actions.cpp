// The task and project flows against stand-in dialogs and a real library: what each dialog is
// opened with, what is written when it is accepted or cancelled, and the undo steps left.
#include <QWidget>

#include <functional>

#include "rules/project_actions.h"
#include "rules/project_dialogs.h"
#include "tests/support/test_store_support.h"

namespace {

using namespace store_testing;
using models::Task;
using project_dialogs::TaskValues;
using timefmt::AwareDateTime;

// Dereferences the parse result unchecked, so pass it a literal that parses.
AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

// Dialogs that answer as scripted and record how they were opened.
struct StandIns : project_dialogs::DialogFactory {
  struct TaskOpen {
    QWidget* parent;
    // A copy of the record as it stood when the sheet opened, so later writes to the library don't
    // change it.
    std::optional<Task> task;
    bool planned;
    std::size_t genres;
  };
  struct PlanOpen {
    QWidget* parent;
    std::string title;
    std::int64_t total, completed;
    std::optional<AwareDateTime> due;
  };
  struct Confirm {
    QWidget* parent;
    project_dialogs::ConfirmSpec spec;
  };
  struct DeleteAsk {
    std::string title;
    std::int64_t sessions;
  };

  bool task_accepts = true;
  TaskValues values;
  bool plan_accepts = true;
  AwareDateTime plan_due = at("2026-12-24T17:00:00+00:00");
  // The two sessions total 90 minutes. The latest starts at 09:00 on the 24th, eight hours before
  // plan_due, so a test can tell which of the two times ends up as the project's due date.
  std::vector<store::SessionPlan> plan_sessions = {{at("2026-12-23T09:00:00+00:00"), 60},
                                                   {at("2026-12-24T09:00:00+00:00"), 30}};
  bool confirm_answer = true;
  std::function<void()> during_exec;  // a refresh or a sync while a dialog runs

  std::vector<TaskOpen> task_opens;
  std::vector<PlanOpen> plan_opens;
  std::vector<Confirm> confirms;
  std::vector<DeleteAsk> delete_asks;

  // Constructing the object installs it as the factory, and destroying it puts the earlier one
  // back. Instances must therefore be destroyed in the reverse order of their creation, or a
  // pointer to a dead factory would be reinstated.
  StandIns() { previous = project_dialogs::set_factory(this); }
  ~StandIns() override { project_dialogs::set_factory(previous); }
  project_dialogs::DialogFactory* previous;

  // Runs the scripted interruption at most once. The hook is emptied before it is called, so
  // neither a dialog opened from inside it nor the next dialog of the same flow runs it again.
  // With a hook that deletes a window, a second run would be a double delete.
  void run_nested_loop() {
    if (during_exec) std::exchange(during_exec, nullptr)();
  }

  // Holds a plain pointer to the factory and reads the script at the time of each call. A change
  // made to it by the hook during exec() is therefore seen in both the answer and the values.
  struct TaskSheet : project_dialogs::TaskDialog {
    StandIns* f;
    explicit TaskSheet(StandIns* f) : f(f) {}
    bool exec() override {
      f->run_nested_loop();
      return f->task_accepts;
    }
    TaskValues values() override { return f->values; }
  };
  struct Planner : project_dialogs::ProjectPlanDialog {
    StandIns* f;
    explicit Planner(StandIns* f) : f(f) {}
    bool exec() override {
      f->run_nested_loop();
      return f->plan_accepts;
    }
    AwareDateTime due_at() override { return f->plan_due; }
    std::vector<store::SessionPlan> sessions() override { return f->plan_sessions; }
  };

  std::unique_ptr<project_dialogs::TaskDialog> task_dialog(QWidget* parent, const std::vector<models::Genre>& genres,
                                                           const std::optional<Task>& task,
                                                           const std::optional<std::string>&, bool planned) override {
    // Recorded on creation, before exec(), so a dialog that is later cancelled still counts as
    // opened. The fields follow TaskOpen's order, not that of the parameters.
    task_opens.push_back({parent, task, planned, genres.size()});
    return std::make_unique<TaskSheet>(this);
  }
  std::unique_ptr<project_dialogs::ProjectPlanDialog> plan_dialog(QWidget* parent, const std::string& title,
                                                                  std::int64_t total,
                                                                  const std::optional<AwareDateTime>& due,
                                                                  std::int64_t completed) override {
    // Here completed comes before due, the reverse of the parameter list, to match PlanOpen.
    plan_opens.push_back({parent, title, total, completed, due});
    return std::make_unique<Planner>(this);
  }
  // There is no dialog object for a question: the call records it, lets the hook run, then reads
  // the answer. The delete question below shares confirm_answer, so one flag scripts both.
  bool confirm(QWidget* parent, const project_dialogs::ConfirmSpec& spec) override {
    confirms.push_back({parent, spec});
    run_nested_loop();
    return confirm_answer;
  }
  bool confirm_delete_task(QWidget*, const std::string& title, std::int64_t sessions) override {
    delete_asks.push_back({title, sessions});
    run_nested_loop();
    return confirm_answer;
  }
};

class ProjectActionsTest : public StoreFixture {
 protected:
  // The base fixture is set up before the store is opened, and TearDown goes the other way round.
  // Clearing the undo history drops the step left by adding the list, so what a test finds there
  // comes from its own actions.
  void SetUp() override {
    StoreFixture::SetUp();
    s = std::make_unique<store::Store>();
    list = s->add_genre("Work").id;
    s->clear_undo();
  }
  void TearDown() override {
    s.reset();
    StoreFixture::TearDown();
  }

  // Adds a task due on 30 December and clears the history afterwards. An undo label or can_undo()
  // seen later therefore belongs to the flow under test, not to this preparation.
  std::string add(const std::string& title, std::int64_t minutes = 30, bool project = false) {
    store::NewTask t;
    t.genre_id = list;
    t.title = title;
    t.minutes = minutes;
    t.is_project = project;
    t.due_at = at("2026-12-30T17:00:00+00:00");
    const std::string id = s->add_task(t).id;
    s->clear_undo();
    return id;
  }
  // A project planned into sessions of the given minutes; the first `done` of them finished.
  std::string planned(const std::string& title, const std::vector<std::int64_t>& minutes, std::size_t done = 0) {
    // Starts as an ordinary 30 minute task and becomes a project through split_project below.
    const std::string id = add(title);
    std::vector<store::SessionPlan> plan;
    int day = 22;
    for (auto m : minutes) {
      // One session a day from the 22nd: {60, 30} gives the 22nd and the 23rd. Ten sessions reach
      // the 31st; an eleventh would build day 32, which is no date, and the result is dereferenced
      // unchecked.
      std::string iso = "2026-12-" + std::to_string(day++) + "T09:00:00+00:00";
      plan.emplace_back(*timefmt::parse_iso(std::string_view(iso)), m);
    }
    s->split_project(id, at("2026-12-30T17:00:00+00:00"), plan);
    const auto sessions = s->work_sessions(id);
    // Ticks sessions off in the order work_sessions returns them. done must not exceed the number
    // of sessions, as the index isn't checked.
    for (std::size_t i = 0; i < done; ++i) s->toggle_complete(sessions[i].id, true);
    s->clear_undo();
    return id;
  }
  // Collects the labels by really undoing each step, newest first, until nothing is left. The
  // library is back at its prepared state afterwards, so check what a flow wrote before calling
  // this.
  std::vector<std::string> undo_labels() {
    std::vector<std::string> out;
    while (auto label = s->undo()) out.push_back(*label);
    return out;
  }

  StandIns dialogs;
  std::unique_ptr<store::Store> s;
  std::string list;
};

TEST_F(ProjectActionsTest, PlanningAnOrdinaryTaskMakesItAProject) {
  const std::string id = add("Essay", 90);
  EXPECT_TRUE(project_actions::plan_project(nullptr, *s, id));
  ASSERT_EQ(dialogs.plan_opens.size(), 1u);
  const auto& open = dialogs.plan_opens[0];
  EXPECT_EQ(open.title, "Essay");
  EXPECT_EQ(open.total, 90);
  EXPECT_EQ(open.completed, 0);
  EXPECT_EQ(open.due, at("2026-12-30T17:00:00+00:00"));
  const auto task = s->task(id);
  EXPECT_TRUE(task->is_project);
  EXPECT_EQ(task->minutes, 90);
  EXPECT_EQ(task->due_at, at("2026-12-24T09:00:00+00:00"));  // the latest session's
  ASSERT_EQ(s->work_sessions(id).size(), 2u);
  EXPECT_EQ(s->undo_label(), "Plan project");
}

TEST_F(ProjectActionsTest, ResplitOffersOnlyTheMinutesNotYetDone) {
  struct Case {
    std::vector<std::int64_t> sessions;
    std::size_t done;
    // First case: 120 + 100 + 80 = 300 minutes with the 120 done leaves 180 to plan. Second case:
    // 100 + 200 are both done and nothing is left, yet the planner is opened with 1, the lowest
    // total offered.
    std::int64_t remaining, finished;
  } cases[] = {{{120, 100, 80}, 1, 180, 120}, {{100, 200}, 2, 1, 300}};
  for (const auto& c : cases) {
    const std::string id = planned("Thesis", c.sessions, c.done);
    // The cases share one set of records, so the opening from the previous case is dropped to keep
    // index 0 the current one.
    dialogs.plan_opens.clear();
    EXPECT_TRUE(project_actions::plan_project(nullptr, *s, id));
    ASSERT_EQ(dialogs.plan_opens.size(), 1u);
    EXPECT_EQ(dialogs.plan_opens[0].total, c.remaining);
    EXPECT_EQ(dialogs.plan_opens[0].completed, c.finished);
  }
}

TEST_F(ProjectActionsTest, PlanRefusesSessionsAndMissingTasksAndACancelWritesNothing) {
  const std::string project = planned("Thesis", {60});
  const std::string session = s->work_sessions(project)[0].id;
  // A work session can't be planned itself. Both refusals come before any dialog is created, which
  // the empty plan_opens confirms.
  EXPECT_FALSE(project_actions::plan_project(nullptr, *s, session));
  EXPECT_FALSE(project_actions::plan_project(nullptr, *s, "no-such-task"));
  EXPECT_TRUE(dialogs.plan_opens.empty());

  const std::string id = add("Essay");
  dialogs.plan_accepts = false;
  EXPECT_FALSE(project_actions::plan_project(nullptr, *s, id));
  EXPECT_FALSE(s->task(id)->is_project);
  EXPECT_TRUE(s->work_sessions(id).empty());
  EXPECT_FALSE(s->can_undo());
}

TEST_F(ProjectActionsTest, MakeRegularAsksOnlyWhenThereAreSessions) {
  // Flagged as a project but never split, so no sessions would be lost and the conversion goes
  // ahead without a question.
  const std::string bare = add("Bare", 30, true);
  EXPECT_TRUE(project_actions::make_regular(nullptr, *s, bare));
  EXPECT_TRUE(dialogs.confirms.empty());
  EXPECT_FALSE(s->task(bare)->is_project);

  EXPECT_FALSE(project_actions::make_regular(nullptr, *s, add("Plain")));
  EXPECT_FALSE(project_actions::make_regular(nullptr, *s, "no-such-task"));
  EXPECT_TRUE(dialogs.confirms.empty());

  const std::string one = planned("  Essay  ", {60});
  dialogs.confirm_answer = false;
  EXPECT_FALSE(project_actions::make_regular(nullptr, *s, one));
  ASSERT_EQ(dialogs.confirms.size(), 1u);
  // A reference into the confirms vector. The next question may reallocate it, so spec has to be
  // read before make_regular is called again below.
  const auto& spec = dialogs.confirms[0].spec;
  EXPECT_EQ(spec.title, "Convert to task");
  EXPECT_EQ(spec.message, "Turn \u201CEssay\u201D back into a regular task?");
  EXPECT_EQ(spec.detail, "Its 1 work session will be removed.");
  EXPECT_EQ(spec.confirm_label, "Convert");
  EXPECT_EQ(spec.cancel_label, "Keep project");
  EXPECT_FALSE(spec.destructive);
  EXPECT_TRUE(s->task(one)->is_project);
  EXPECT_EQ(s->work_sessions(one).size(), 1u);

  // One of the two sessions is finished. The question still counts both, and both are gone after
  // the conversion.
  const std::string two = planned("Thesis", {60, 30}, 1);
  dialogs.confirm_answer = true;
  EXPECT_TRUE(project_actions::make_regular(nullptr, *s, two));
  EXPECT_EQ(dialogs.confirms.back().spec.detail, "Its 2 work sessions will be removed.");
  EXPECT_FALSE(s->task(two)->is_project);
  EXPECT_TRUE(s->work_sessions(two).empty());
  EXPECT_EQ(s->undo_label(), "Convert to task");
}

TEST_F(ProjectActionsTest, ConvertMessageCutsTheTrimmedTitleTo48Characters) {
  std::string long_title;
  // Each of these takes four bytes in UTF-8, so a limit counted in bytes would keep 12 of them and
  // one counted in UTF-16 units 24, instead of 48.
  for (int i = 0; i < 50; ++i) long_title += "\U0001F600";  // outside the BMP: one character, two UTF-16 units
  std::string cut;
  for (int i = 0; i < 48; ++i) cut += "\U0001F600";
  EXPECT_EQ(project_actions::_convert_message("  " + long_title + " "),
            "Turn \u201C" + cut + "\u201D back into a regular task?");
  // With its padding this is 51 characters, but 48 once trimmed, so nothing is cut. Cutting before
  // trimming would spend one place on the leading space and keep 47 letters.
  const std::string exactly(48, 'x');
  EXPECT_EQ(project_actions::_convert_message(" " + exactly + "  "),
            "Turn \u201C" + exactly + "\u201D back into a regular task?");
}

TEST_F(ProjectActionsTest, EditingAndTickingTheProjectBoxThenCancellingThePlannerKeepsTheEdit) {
  const std::string id = add("Essay");
  // The missing due date matters: for a task without a plan it clears the stored 30 December date,
  // and the planner is then opened with none.
  dialogs.values = TaskValues{"Essay v2", "notes", 45, list, std::optional<AwareDateTime>(), true};
  dialogs.plan_accepts = false;
  project_actions::edit_task(nullptr, *s, id);
  ASSERT_EQ(dialogs.task_opens.size(), 1u);
  EXPECT_FALSE(dialogs.task_opens[0].planned);
  EXPECT_EQ(dialogs.task_opens[0].genres, s->genres().size());
  ASSERT_EQ(dialogs.plan_opens.size(), 1u);
  EXPECT_EQ(dialogs.plan_opens[0].title, "Essay v2");  // the planner starts from the saved edit
  EXPECT_EQ(dialogs.plan_opens[0].total, 45);
  EXPECT_EQ(dialogs.plan_opens[0].due, std::nullopt);
  const auto task = s->task(id);
  EXPECT_EQ(task->title, "Essay v2");
  EXPECT_EQ(task->description, "notes");
  EXPECT_EQ(task->due_at, std::nullopt);
  EXPECT_FALSE(task->is_project);
  // Cancelling the planner adds no step of its own, and the edit saved before it opened stays.
  // This check undoes that edit, so it comes last.
  EXPECT_EQ(undo_labels(), (std::vector<std::string>{"Edit task"}));
}

TEST_F(ProjectActionsTest, AnEditFollowedByAPlanIsTwoUndoSteps) {
  const std::string id = add("Bare", 30, true);  // a project without sessions, box left ticked
  // The box was ticked already, but with no sessions there is no plan yet, so saving the edit
  // leads on to the planner just as for a newly ticked task.
  dialogs.values = TaskValues{"Bare project", "", 120, list, std::nullopt, true};
  project_actions::edit_task(nullptr, *s, id);
  ASSERT_EQ(dialogs.plan_opens.size(), 1u);
  EXPECT_EQ(s->work_sessions(id).size(), 2u);
  // Newest first: the plan is undone before the edit that preceded it.
  EXPECT_EQ(undo_labels(), (std::vector<std::string>{"Plan project", "Edit task"}));
}

TEST_F(ProjectActionsTest, EditingAPlannedProjectLeavesThePlanAlone) {
  const std::string id = planned("Thesis", {60, 40});
  // Taken by value before the edit, so it keeps the old minutes and due date for the comparison
  // below.
  const auto before = *s->task(id);
  // As the sheet hands back for a planned project: no minutes, no due date.
  dialogs.values = TaskValues{"Thesis!", "more", std::nullopt, list, std::nullopt, false};
  dialogs.confirm_answer = false;
  project_actions::edit_task(nullptr, *s, id);
  ASSERT_EQ(dialogs.task_opens.size(), 1u);
  EXPECT_TRUE(dialogs.task_opens[0].planned);
  ASSERT_EQ(dialogs.confirms.size(), 1u);  // unticked: the convert question, declined
  const auto after = *s->task(id);
  EXPECT_EQ(after.title, "Thesis!");
  EXPECT_EQ(after.minutes, before.minutes);
  EXPECT_EQ(after.due_at, before.due_at);
  EXPECT_TRUE(after.is_project);
  EXPECT_EQ(s->work_sessions(id).size(), 2u);

  // Box left ticked: no planner, no question.
  dialogs.values.is_project = true;
  // The first edit's question was declined, so this is still a planned project. The records aren't
  // cleared in between: the one confirm counted below is the earlier one.
  project_actions::edit_task(nullptr, *s, id);
  EXPECT_TRUE(dialogs.plan_opens.empty());
  EXPECT_EQ(dialogs.confirms.size(), 1u);
}

TEST_F(ProjectActionsTest, EditingAWorkSessionKeepsItsTitleAndGoesNoFurther) {
  const std::string project = planned("Thesis", {60});
  const auto session = s->work_sessions(project)[0];
  // A missing title means the stored one is kept. The ticked project box has no effect on a
  // session: neither the planner nor the convert question follows.
  dialogs.values = TaskValues{std::nullopt, "session notes", 50, list, std::nullopt, true};
  project_actions::edit_task(nullptr, *s, session.id);
  EXPECT_TRUE(dialogs.plan_opens.empty());
  EXPECT_TRUE(dialogs.confirms.empty());
  const auto after = *s->task(session.id);
  EXPECT_EQ(after.title, session.title);
  EXPECT_EQ(after.description, "session notes");
  EXPECT_EQ(after.parent_id, project);
}

TEST_F(ProjectActionsTest, CancelledOrVanishedTasksWriteNothing) {
  const std::string id = add("Essay");
  dialogs.task_accepts = false;
  dialogs.values = TaskValues{"Changed", "", 10, list, std::nullopt, true};
  project_actions::edit_task(nullptr, *s, id);
  EXPECT_EQ(s->task(id)->title, "Essay");
  EXPECT_FALSE(s->can_undo());

  // An unknown id ends the flow before a sheet or a question is created, so the single opening
  // counted below is the cancelled one above.
  project_actions::edit_task(nullptr, *s, "no-such-task");
  EXPECT_FALSE(project_actions::delete_task(nullptr, *s, "no-such-task"));
  EXPECT_EQ(dialogs.task_opens.size(), 1u);
  EXPECT_TRUE(dialogs.delete_asks.empty());
}

TEST_F(ProjectActionsTest, DeleteNamesSessionsAfterTheirProjectAndCountsAProjectsSessions) {
  const std::string project = planned("  Thesis ", {60, 30});
  const std::string session = s->work_sessions(project)[0].id;
  const std::string plain = add("  Plain  ");
  dialogs.confirm_answer = false;
  // A session is asked about under its project's title with a count of 0, while the project itself
  // reports its 2 sessions. All three questions are declined, so the project is still there to be
  // deleted below.
  EXPECT_FALSE(project_actions::delete_task(nullptr, *s, session));
  EXPECT_FALSE(project_actions::delete_task(nullptr, *s, project));
  EXPECT_FALSE(project_actions::delete_task(nullptr, *s, plain));
  ASSERT_EQ(dialogs.delete_asks.size(), 3u);
  EXPECT_EQ(dialogs.delete_asks[0].title, "Thesis");
  EXPECT_EQ(dialogs.delete_asks[0].sessions, 0);
  EXPECT_EQ(dialogs.delete_asks[1].title, "Thesis");  // stored trimmed
  EXPECT_EQ(dialogs.delete_asks[1].sessions, 2);
  EXPECT_EQ(dialogs.delete_asks[2].title, "Plain");
  EXPECT_TRUE(s->task(project));

  dialogs.confirm_answer = true;
  EXPECT_TRUE(project_actions::delete_task(nullptr, *s, project));
  EXPECT_FALSE(s->task(project));
  // Deleting the project takes its sessions with it.
  EXPECT_FALSE(s->task(session));
  EXPECT_EQ(s->undo_label(), "Delete task");
}

TEST_F(ProjectActionsTest, AWindowFreedDuringTheSheetIsNotHandedOn) {
  const std::string id = add("Essay");
  QWidget* window = new QWidget;
  dialogs.values = TaskValues{"Essay", "", 30, list, std::nullopt, true};
  // The hook frees the window while the sheet is running, standing in the middle of the flow. It
  // runs once, so the planner's exec() doesn't delete it again.
  dialogs.during_exec = [window] { delete window; };  // a refresh rebuilds the window
  dialogs.plan_accepts = false;
  project_actions::edit_task(window, *s, id);
  ASSERT_EQ(dialogs.task_opens.size(), 1u);
  // Compares the address alone; the window has been freed by now and must not be dereferenced.
  EXPECT_EQ(dialogs.task_opens[0].parent, window);
  ASSERT_EQ(dialogs.plan_opens.size(), 1u);
  // The flow has to notice that its parent is gone and open the planner without one, rather than
  // pass on the dangling pointer.
  EXPECT_EQ(dialogs.plan_opens[0].parent, nullptr);
}

TEST_F(ProjectActionsTest, DecisionsFollowTheRecordReadBeforeTheDialog) {
  // The project is converted in another window while the sheet is open: the flow still treats
  // it as the planned project it read, so a ticked box opens no planner.
  const std::string id = planned("Thesis", {60});
  dialogs.values = TaskValues{"Thesis", "", std::nullopt, list, std::nullopt, true};
  // The conversion lands between reading the record and saving the values. The ticked box in those
  // values doesn't turn the task back into a project, as the check after the edit shows.
  dialogs.during_exec = [this, id] { s->unmake_project(id); };
  project_actions::edit_task(nullptr, *s, id);
  EXPECT_TRUE(dialogs.plan_opens.empty());  // it was planned when read: no planner
  EXPECT_FALSE(s->task(id)->is_project);
  EXPECT_EQ(s->task(id)->title, "Thesis");
}

}  // namespace
