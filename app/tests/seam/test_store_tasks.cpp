// Task methods: the exact arguments (the three states of a due date among them), the records
// and signals that come back, and what the core does with them.
#include "tests/support/test_store_support.h"

using namespace store_testing;
using corebridge::Json;
using store_core::DueEdit;

namespace {

// The first test runs against the fake core and fixes what crosses the seam. The others use the
// real rules and read the result through task(), tasks() and the signal log.
class StoreTasksTest : public StoreFixture {};

// Dereferences the parse result unchecked; only literals that parse may be passed.
timefmt::AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

// Makes a canned answer by turning a real record into JSON, so it has every field the decoder
// expects. Fields not set here keep the record's defaults.
std::string task_object(const std::string& id) {
  models::Task t;
  t.id = id;
  t.genre_id = "g";
  t.title = "T";
  t.created_at = at("2026-03-02T08:00:00+01:00");
  return corebridge::json_dumps(corebridge::task_to_dict(t));
}

// Checks each task method against a canned answer, including the optional results: both "null" and
// "{}" must read as no task.
TEST_F(StoreTasksTest, EachMethodSendsExactlyItsArguments) {
  fake_core::Scope fake;
  store::Store s;
  SignalLog log(s);
  const Names reported = {"tasks_changed", "changed", "undo_changed"};
  const std::string one = task_object("t1");
  // In update_task, an untouched title, description or genre_id is sent as null, but untouched
  // minutes and due_at are left out altogether. For the due date, null already means "clear it",
  // so keeping it needs a third state. toggle_complete likewise omits "completed" when it is to
  // flip the state.
  const std::vector<SeamCase> cases = {
      // The tasks come from the listing the store keeps, of every list or of one.
      {"listing.keyed", R"({"at":1,"genres":[],"places":[[1,null]],"tasks":[)" + one + "]}",
       [](auto& s) {
         // The list id is never sent: the arguments stay "{}", and the store picks the tasks from
         // one listing by genre_id. An empty id means every list, and an unknown one gives no
         // tasks.
         EXPECT_EQ(s.tasks().at(0).id, "t1");
         EXPECT_EQ(s.tasks("").at(0).id, "t1");
         EXPECT_EQ(s.tasks("g").at(0).id, "t1");
         EXPECT_TRUE(s.tasks("elsewhere").empty());
       },
       "{}", false},
      {"task", "null", [](auto& s) { EXPECT_EQ(s.task("t1"), std::nullopt); }, R"({"task_id": "t1"})", false},
      {"task", "{}", [](auto& s) { EXPECT_EQ(s.task("t1"), std::nullopt); }, R"({"task_id": "t1"})", false},
      {"add_task", one, [](auto& s) { EXPECT_EQ(s.add_task({.genre_id = "g", .title = "T"}).id, "t1"); },
       R"({"genre_id": "g", "title": "T", "description": "", "minutes": 30, "due_at": null, "is_project": false,)"
       R"( "parent_id": null, "emit": true, "now": NOW})",
       true},
      {"add_task", one,
       [](auto& s) {
         // The optional fields differ from their defaults here, so one that failed to cross would
         // show. The 0 minutes go out as given, and emit_events travels under the key "emit".
         s.add_task({.genre_id = "g",
                     .title = "T",
                     .description = "d",
                     .minutes = 0,
                     .due_at = at("2026-03-06T17:30:00+01:00"),
                     .is_project = true,
                     .parent_id = "p",
                     .emit_events = false});
       },
       R"({"genre_id": "g", "title": "T", "description": "d", "minutes": 0, "due_at": "2026-03-06T17:30:00+01:00",)"
       R"( "is_project": true, "parent_id": "p", "emit": false, "now": NOW})",
       true},
      {"update_task", "null", [](auto& s) { s.update_task("t1"); },
       R"({"task_id": "t1", "title": null, "description": null, "genre_id": null, "now": NOW})", true},
      {"update_task", "null", [](auto& s) { s.update_task("t1", {.due_at = DueEdit::keep()}); },
       R"({"task_id": "t1", "title": null, "description": null, "genre_id": null, "now": NOW})", true},
      {"update_task", "null", [](auto& s) { s.update_task("t1", {.minutes = 45, .due_at = DueEdit::clear()}); },
       R"({"task_id": "t1", "title": null, "description": null, "genre_id": null, "minutes": 45, "due_at": null,)"
       R"( "now": NOW})",
       true},
      {"update_task", "null",
       [](auto& s) {
         // The empty description crosses as "", which is an edit, unlike the null that leaves the
         // text alone.
         s.update_task("t1", {.title = "New",
                              .description = "",
                              .due_at = DueEdit::set(at("2026-03-06T09:00:00-05:00")),
                              .genre_id = "g2"});
       },
       R"({"task_id": "t1", "title": "New", "description": "", "genre_id": "g2",)"
       R"( "due_at": "2026-03-06T09:00:00-05:00", "now": NOW})",
       true},
      {"toggle_complete", one, [](auto& s) { EXPECT_EQ(s.toggle_complete("t1")->id, "t1"); },
       R"({"task_id": "t1", "now": NOW})", true},
      {"toggle_complete", "null", [](auto& s) { EXPECT_EQ(s.toggle_complete("t1", false), std::nullopt); },
       R"({"task_id": "t1", "now": NOW, "completed": false})", true},
      {"delete_task", "null", [](auto& s) { s.delete_task("t1"); }, R"({"task_id": "t1", "now": NOW})", true},
  };
  expect_seam_cases(fake, s, log, reported, cases);
}

// Title and description are trimmed, minutes are held between 1 and 1000000, and the place follows
// the last open task of the list.
TEST_F(StoreTasksTest, AddTaskTrimsClampsAndPlacesTheTaskAfterTheOpenOnes) {
  store::Store s;
  auto g = s.genres();
  SignalLog log(s);
  // Starts at -1, a size no listing can have, so that a listener that never ran can't pass for one
  // that saw an empty list.
  int seen_in_listener = -1;
  QObject::connect(&s, &store::Store::tasks_changed, [&] { seen_in_listener = static_cast<int>(s.tasks().size()); });
  auto t = s.add_task({.genre_id = g[0].id, .title = "  Read  ", .description = " notes ", .minutes = 0});
  EXPECT_EQ(seen_in_listener, 1);  // the listener already sees the new task
  EXPECT_EQ(log.take(), (Names{"tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(s.undo_label(), "Add task");
  EXPECT_EQ(t.title, "Read");
  EXPECT_EQ(t.description, "notes");
  // 0 is raised to the least length, 1 minute.
  EXPECT_EQ(t.minutes, 1);
  EXPECT_FALSE(t.completed);
  EXPECT_EQ(t.sort_order, 0);
  EXPECT_EQ(t.due_at, std::nullopt);
  EXPECT_EQ(s.task(t.id), t);
  // The upper end of the same range: 5000000 is cut to 1000000 without an error.
  EXPECT_EQ(s.add_task({.genre_id = g[0].id, .title = "Big", .minutes = 5000000}).minutes, 1000000);

  auto due = at("2026-03-06T17:30:00+01:00");
  auto dated = s.add_task({.genre_id = g[0].id, .title = "Dated", .due_at = due});
  EXPECT_EQ(dated.due_at, due);
  EXPECT_EQ(dated.due_at->offset_s, 3600);  // the offset crosses as given

  // Places 0 and 3 done, 1 and 2 open: a new task goes after the last open one, and the next
  // after it.
  auto done = s.add_task({.genre_id = g[0].id, .title = "Done"});
  // Done was the fourth task of the list, so it holds place 3; Read, completed next, holds place
  // 0.
  s.toggle_complete(done.id, true);
  s.toggle_complete(t.id, true);
  // Big at 1 and Dated at 2 are still open, so this one gets 2 + 1 = 3. The finished task at place
  // 3 does not push it on to 4.
  EXPECT_EQ(s.add_task({.genre_id = g[0].id, .title = "Open"}).sort_order, 3);
  EXPECT_EQ(s.add_task({.genre_id = g[0].id, .title = "Next"}).sort_order, 4);
}

// emit_events = false holds back tasks_changed and changed, but the add is still a step to undo,
// so undo_changed fires.
TEST_F(StoreTasksTest, EmitFalseSilencesTheTaskEventsButNotTheStep) {
  store::Store s;
  auto gid = s.genres()[0].id;
  SignalLog log(s);
  s.add_task({.genre_id = gid, .title = "Quiet", .emit_events = false});
  EXPECT_EQ(log.take(), Names{"undo_changed"});
  // Inside a group even undo_changed waits. It comes once, when the group closes, not once per
  // add.
  s.undo_group("Add project", [&] {
    s.add_task({.genre_id = gid, .title = "Quieter", .emit_events = false});
    EXPECT_EQ(log.take(), Names{});
  });
  EXPECT_EQ(log.take(), Names{"undo_changed"});
}

// Each bad call must raise the exact message, fire nothing and leave the stored state as it was.
// These are refusals, not silent cuts: a title one character over the limit fails here.
TEST_F(StoreTasksTest, BadTasksFailAndChangeNothing) {
  store::Store s;
  auto gid = s.genres()[0].id;
  auto t = s.add_task({.genre_id = gid, .title = "Keep"});
  // Taken after the one good add and compared once at the end, so it covers all five failures
  // together.
  auto before = s._snapshot();
  SignalLog log(s);
  std::string wide_title;
  for (int i = 0; i < 1001; ++i) wide_title += "\xF0\x9F\x93\x9A";  // counted as 1001, not 2002
  struct Case {
    // Each call is wrapped so that the loop can run it and catch its error one at a time.
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {[&] { s.add_task({.genre_id = gid, .title = " \t "}); }, "Task title is required"},
      {[&] { s.add_task({.genre_id = gid, .title = wide_title}); }, "Task title is too long (1000 characters at most)"},
      {[&] { s.add_task({.genre_id = gid, .title = "x", .description = std::string(50001, 'd')}); },
       "Description is too long (50000 characters at most)"},
      {[&] { s.update_task(t.id, {.title = ""}); }, "Task title is required"},
      {[&] { s.add_task({.genre_id = "no-such-list", .title = "x"}); }, "genre_id 'no-such-list' names no list"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(c.run), c.message);
    // Checked inside the loop, so a stray signal is tied to the call that fired it.
    EXPECT_EQ(log.take(), Names{});
  }
  EXPECT_EQ(s._snapshot(), before);
  // Exactly 1000 wide characters are fine.
  std::string thousand;
  // Each of these takes four bytes, 4000 in all, so the limit is not on bytes.
  for (int i = 0; i < 1000; ++i) thousand += "\xF0\x9F\x93\x9A";
  EXPECT_EQ(s.add_task({.genre_id = gid, .title = thousand}).title, thousand);
}

// Open tasks come before done ones: a1 was added first but is listed after a2 once it is
// completed.
TEST_F(StoreTasksTest, TasksReadsEveryListOrOneOpenFirst) {
  store::Store s;
  auto g = s.genres();
  auto a1 = s.add_task({.genre_id = g[0].id, .title = "a1"});
  auto a2 = s.add_task({.genre_id = g[0].id, .title = "a2"});
  auto b1 = s.add_task({.genre_id = g[1].id, .title = "b1"});
  // Called without a state, which flips the open task to done.
  s.toggle_complete(a1.id);
  EXPECT_EQ(s.tasks().size(), 3u);
  EXPECT_EQ(s.tasks("").size(), 3u);
  auto in_a = s.tasks(g[0].id);
  ASSERT_EQ(in_a.size(), 2u);
  EXPECT_EQ(in_a[0].id, a2.id);
  EXPECT_EQ(in_a[1].id, a1.id);
  // A deleted task disappears from the lookup by id as well as from its list.
  s.delete_task(b1.id);
  EXPECT_EQ(s.task(b1.id), std::nullopt);
  EXPECT_TRUE(s.tasks(g[1].id).empty());
}

// Goes through the three states of the due date in turn: left out, it stays; set, it changes and
// clears the reminder flags; cleared, it becomes empty.
TEST_F(StoreTasksTest, UpdateTaskKeepsClearsOrSetsTheDueDate) {
  store::Store s;
  auto gid = s.genres()[0].id;
  auto due = at("2026-03-06T17:30:00+01:00");
  auto t = s.add_task({.genre_id = gid, .title = "Edit me", .minutes = 20, .due_at = due});
  SignalLog log(s);

  s.update_task(t.id, {.title = "Edited"});
  EXPECT_EQ(log.take(), (Names{"tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(s.undo_label(), "Edit task");
  EXPECT_EQ(s.task(t.id)->title, "Edited");
  // Neither the date nor the minutes were named in the edit, so both stay.
  EXPECT_EQ(s.task(t.id)->due_at, due);
  EXPECT_EQ(s.task(t.id)->minutes, 20);

  // Only the id: nothing changes, the events still come, no step.
  auto same = *s.task(t.id);
  s.update_task(t.id);
  // undo_changed is missing here, since an edit that changes nothing leaves no step to undo.
  EXPECT_EQ(log.take(), (Names{"tasks_changed", "changed"}));
  EXPECT_EQ(s.task(t.id), same);

  // A new due date clears the reminder flags.
  for (const char* bucket : {"notified_1d", "notified_6h", "notified_1h", "notified_due_day"})
    s.mark_notified(t.id, bucket);
  // Confirms a flag was really set, so the later check that all are clear means something.
  EXPECT_TRUE(s.task(t.id)->notified_1d);
  auto later = at("2026-03-09T08:15:00+01:00");
  s.update_task(t.id, {.due_at = DueEdit::set(later)});
  auto moved = *s.task(t.id);
  EXPECT_EQ(moved.due_at, later);
  EXPECT_FALSE(moved.notified_1d || moved.notified_6h || moved.notified_1h || moved.notified_due_day);

  // Minutes and date change in one call. The 0 minutes are raised to 1, just as in add_task.
  s.update_task(t.id, {.minutes = 0, .due_at = DueEdit::clear()});
  EXPECT_EQ(s.task(t.id)->due_at, std::nullopt);
  EXPECT_EQ(s.task(t.id)->minutes, 1);
  // Empties the log of the edits above, so that the refused edit is checked alone.
  log.take();

  // A task that is not there: refused, so the edit never looks saved.
  EXPECT_EQ(error_of([&] { s.update_task("no-such-task", {.title = "x"}); }), "That task no longer exists");
  EXPECT_EQ(log.take(), Names{});
}

// A project and its sessions stay in one list. Moving any one of them through a session moves the
// project and the other sessions too.
TEST_F(StoreTasksTest, MovingAWorkSessionMovesItsWholeProject) {
  store::Store s;
  auto g = s.genres();
  auto project = s.add_task({.genre_id = g[0].id, .title = "Thesis"});
  s.split_project(project.id, std::nullopt,
                  {{at("2026-03-03T09:00:00+01:00"), 30}, {at("2026-03-04T09:00:00+01:00"), 30}});
  auto sessions = s.work_sessions(project.id);
  ASSERT_EQ(sessions.size(), 2u);
  // The edit names only the second session; the project and the first session have to follow.
  s.update_task(sessions[1].id, {.genre_id = g[1].id});
  EXPECT_EQ(s.task(project.id)->genre_id, g[1].id);
  for (const auto& session : s.work_sessions(project.id)) EXPECT_EQ(session.genre_id, g[1].id);

  // Renaming the project renames its sessions.
  EXPECT_EQ(error_of([&] { s.update_task(project.id, {.title = "  "}); }), "Task title is required");
  // The new title is trimmed before the sessions' titles are built from it, or they would end in a
  // blank.
  s.update_task(project.id, {.title = " Book "});
  for (const auto& session : s.work_sessions(project.id)) EXPECT_EQ(session.title, "Project Worktime: Book");
}

// Without a state the call flips the task; with one it sets that state. Completing stamps
// completed_at and reopening empties it.
TEST_F(StoreTasksTest, ToggleCompleteFlipsOrSetsTheState) {
  store::Store s;
  auto t = s.add_task({.genre_id = s.genres()[0].id, .title = "Tick"});
  SignalLog log(s);
  auto done = s.toggle_complete(t.id);
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->completed);
  ASSERT_TRUE(done->completed_at);
  EXPECT_EQ(log.take(), (Names{"tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(s.undo_label(), "Complete task");
  // Setting true on a task already done is not skipped: it is stamped again with a later time.
  auto again = s.toggle_complete(t.id, true);
  EXPECT_TRUE(again->completed);
  EXPECT_GT(again->completed_at->instant(), done->completed_at->instant());
  // With no state given, the done task flips back to open.
  auto open = s.toggle_complete(t.id);
  EXPECT_FALSE(open->completed);
  EXPECT_EQ(open->completed_at, std::nullopt);
  EXPECT_EQ(s.undo_label(), "Reopen task");
  log.take();
  EXPECT_EQ(error_of([&] { s.toggle_complete("no-such-task"); }), "That task no longer exists");
  EXPECT_EQ(log.take(), Names{});
}

TEST_F(StoreTasksTest, CompletingAProjectCompletesItsSessions) {
  store::Store s;
  auto p = s.add_task({.genre_id = s.genres()[0].id, .title = "P"});
  s.split_project(p.id, std::nullopt,
                  {{at("2026-03-03T09:00:00+01:00"), 10},
                   {at("2026-03-04T09:00:00+01:00"), 10},
                   {at("2026-03-05T09:00:00+01:00"), 10}});
  // One session is done beforehand. Completing the project has to set the state and not flip it,
  // or this one would reopen.
  s.toggle_complete(s.work_sessions(p.id)[0].id, true);
  s.toggle_complete(p.id, true);
  // On a failure, prints the wall clock of the session's due date to tell which one it was.
  for (const auto& session : s.work_sessions(p.id)) EXPECT_TRUE(session.completed) << session.due_at->wall;
}

// Deletion works in both directions: a project takes its sessions along, and a project that loses
// its last session turns back into a plain task.
TEST_F(StoreTasksTest, DeleteTaskTakesSessionsAlongAndOrphanedProjectsBecomeTasks) {
  store::Store s;
  auto gid = s.genres()[0].id;
  SignalLog log(s);
  // Unlike update_task and toggle_complete, deleting an id that names no task raises no error. The
  // task events still fire, but no undo_changed follows.
  s.delete_task("no-such-task");
  EXPECT_EQ(log.take(), (Names{"tasks_changed", "changed"}));

  auto p = s.add_task({.genre_id = gid, .title = "P"});
  s.split_project(p.id, std::nullopt, {{at("2026-03-03T09:00:00+01:00"), 10}, {at("2026-03-04T09:00:00+01:00"), 15}});
  s.delete_task(p.id);
  // The full listing is empty, so the two sessions went with the project.
  EXPECT_TRUE(s.tasks().empty());
  EXPECT_EQ(s.undo_label(), "Delete task");

  auto q = s.add_task({.genre_id = gid, .title = "Q"});
  s.split_project(q.id, std::nullopt, {{at("2026-03-05T09:00:00+01:00"), 40}});
  auto session = s.work_sessions(q.id).at(0);
  // This is Q's only session, so nothing is left to hold the project together.
  s.delete_task(session.id);
  auto left = s.task(q.id);
  ASSERT_TRUE(left);
  EXPECT_FALSE(left->is_project);
  // The deleted session's 40 minutes and its due date stay with the task, so the plan's figures
  // are not lost.
  EXPECT_EQ(left->minutes, 40);
  EXPECT_EQ(left->due_at, at("2026-03-05T09:00:00+01:00"));
  EXPECT_EQ(s.tasks().size(), 1u);
}

}  // namespace
