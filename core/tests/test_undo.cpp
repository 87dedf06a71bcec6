/*
 * Runs library commands and then checks labels, answers, events and table rows to pin down how
 * undo and redo behave. A command that changes something leaves a step holding the rows' earlier
 * state; undo writes that state back and moves the step to the redo side, and redo goes the other
 * way. Commands between undo.begin and undo.end share one step. The later tests compare values as
 * the history does, then hand the database file over and take it back while history or a group is
 * open.
 */
#include <gtest/gtest.h>

#include "core/binding/library_core.hpp"
#include "store_test_support.h"
#include "core/store/undo.h"

namespace orvane {
namespace {

using namespace orvane::testing;

// What an undo or redo of an added task announces, compared as a whole list, so the order counts
// too. The last entry is how a listener learns that the labels and the can_undo and can_redo
// answers may have moved.
const Events kUndoEvents = {"genres_changed", "tasks_changed", "changed", "undo_changed"};

// Both labels name the step the next undo or redo would take, so after an undo the same label
// moves from the first answer to the second.
class Undo : public StoreTest {
 protected:
  Json undo_label() { return value("undo_label"); }
  Json redo_label() { return value("redo_label"); }
};

// An empty history is an ordinary answer, not an error: the result is JSON null, and the empty
// event list means nobody is told to reload.
TEST_F(Undo, NothingToUndoAnswersNullWithoutEvents) {
  for (const char* m : {"undo", "redo"}) {
    auto out = call(m);
    EXPECT_EQ(out.result, "null");
    EXPECT_TRUE(out.events.empty());
  }
}

// Undoing an add keeps the row as a tombstone with its text blanked, and redo fills the same row
// again. Both must count as fresh local edits, so dirty is set and updated_at moves on each way.
TEST_F(Undo, AddTaskUndoTombstonesAndRedoRevivesAsLocalEdits) {
  set_ids({"t1"});
  add_task("Essay", {{"description", "notes"}});
  EXPECT_EQ(undo_label(), "Add task");
  // Written straight to the table, past the commands, so no step is recorded. With dirty at 0 and
  // a stamp from 2000, whatever the checks below find must have been set by the undo itself.
  ASSERT_TRUE(lib->conn.exec("UPDATE tasks SET dirty = 0, updated_at = '2000-01-01T00:00:00.000Z'").ok());

  auto undone = call("undo");
  EXPECT_EQ(undone.result, "\"Add task\"");
  EXPECT_EQ(undone.events, kUndoEvents);
  // The expected text reads as empty title, empty description, then 1 for deleted and 1 for dirty.
  // After the redo below the third part tests IS NULL instead, so 11 there means live and dirty.
  EXPECT_EQ(
      text("SELECT title || '|' || description || '|' || (deleted_at IS NOT NULL) || dirty FROM tasks WHERE id = 't1'"),
      "||11");
  EXPECT_NE(text("SELECT updated_at FROM tasks WHERE id = 't1'"), "2000-01-01T00:00:00.000Z");
  EXPECT_EQ(redo_label(), "Add task");
  EXPECT_EQ(value("can_undo"), false);

  // Cleared a second time, because the undo has just set both columns and would hide a redo that
  // failed to.
  ASSERT_TRUE(lib->conn.exec("UPDATE tasks SET dirty = 0, updated_at = '2000-01-01T00:00:00.000Z'").ok());
  auto redone = call("redo");
  EXPECT_EQ(redone.result, "\"Add task\"");
  EXPECT_EQ(redone.events, kUndoEvents);
  EXPECT_EQ(
      text("SELECT title || '|' || description || '|' || (deleted_at IS NULL) || dirty FROM tasks WHERE id = 't1'"),
      "Essay|notes|11");
  EXPECT_NE(text("SELECT updated_at FROM tasks WHERE id = 't1'"), "2000-01-01T00:00:00.000Z");
  EXPECT_EQ(undo_label(), "Add task");
  EXPECT_EQ(value("can_redo"), false);
}

TEST_F(Undo, EditUndoRestoresEveryTrackedColumnAndRestamps) {
  std::string id = add_task("Essay", {{"minutes", 45}, {"due_at", "2026-03-05T09:00:00+01:00"}});
  ASSERT_TRUE(lib->conn.exec("UPDATE tasks SET updated_at = '2000-01-01T00:00:00.000Z', dirty = 0").ok());
  // Joining with || gives NULL as soon as one part is NULL. The edit clears due_at, so this text
  // can match again only if the undo has put the due time back along with the title and the 45
  // minutes.
  const std::string before = text("SELECT title || minutes || due_at FROM tasks");
  call("update_task", {{"task_id", id},
                       {"title", "Thesis"},
                       {"minutes", 90},
                       {"due_at", nullptr},
                       {"now", "2026-03-01T10:00:00+01:00"}});
  EXPECT_EQ(undo_label(), "Edit task");
  call("undo");
  EXPECT_EQ(text("SELECT title || minutes || due_at FROM tasks"), before);
  EXPECT_EQ(number("SELECT dirty FROM tasks"), 1);
  // The bookkeeping columns are the exception to restoring: before the edit they held 0 and the
  // 2000 stamp, and undo must bring back neither.
  EXPECT_NE(text("SELECT updated_at FROM tasks"), "2000-01-01T00:00:00.000Z");
}

// The undone add serves as a probe: a recorded step would empty the redo side, so a redo label
// that is still there proves nothing was recorded.
TEST_F(Undo, CommandThatChangesNothingRecordsNoStepAndKeepsRedo) {
  add_task("A");
  call("undo");
  // A refused edit records nothing either.
  EXPECT_EQ(fail("update_task", {{"task_id", "missing"}, {"title", "x"}}).display(), "That task no longer exists");
  EXPECT_EQ(redo_label(), "Add task");
  EXPECT_EQ(value("can_undo"), false);
  // Reordering into the order already stored writes rows but changes none.
  auto same = call("reorder_genres", {{"ids", {personal(), school()}}});
  // The command still sends its own events, but undo_changed is missing because no step came of
  // it.
  EXPECT_EQ(same.events, (Events{"genres_changed", "changed"}));
  EXPECT_EQ(redo_label(), "Add task");
}

TEST_F(Undo, NewStepEmptiesRedo) {
  add_task("A");
  call("undo");
  EXPECT_EQ(value("can_redo"), true);
  add_task("B");
  EXPECT_EQ(value("can_redo"), false);
}

TEST_F(Undo, HistoryKeepsTheNewestHundredSteps) {
  std::string id = add_task("T");
  // Edit i leaves minutes at i, so undoing it gives i - 1, except for the first, which goes back
  // to the value the add stored. The hundred undos below therefore end at 30, with the task still
  // live because its add can no longer be undone.
  for (int i = 1; i <= 100; ++i) call("update_task", {{"task_id", id}, {"minutes", i}});
  // 101 steps were recorded: the oldest (the add) is gone.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(call("undo").result, "\"Edit task\"");
  EXPECT_EQ(value("can_undo"), false);
  EXPECT_EQ(number("SELECT minutes FROM tasks WHERE deleted_at IS NULL"), 30);
}

// Groups nest. The inner end closes its level but records nothing and answers false; the outermost
// one records the step, answers true and sends undo_changed, which the commands inside the group
// leave out.
TEST_F(Undo, GroupRecordsOneStepUnderTheOutermostLabel) {
  call("undo.begin", {{"label", "Move"}});
  call("undo.begin", {{"label", "Inner"}});
  auto added = call("add_task", {{"genre_id", personal()}, {"title", "A"}});
  EXPECT_EQ(added.events, (Events{"tasks_changed", "changed"}));
  add_task("B");
  auto inner = call("undo.end");
  EXPECT_EQ(inner.result, "false");
  EXPECT_TRUE(inner.events.empty());
  auto outer = call("undo.end");
  EXPECT_EQ(outer.result, "true");
  EXPECT_EQ(outer.events, Events{"undo_changed"});
  EXPECT_EQ(undo_label(), "Move");
  call("undo");
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL"), 0);
  EXPECT_EQ(value("can_undo"), false);
}

// Three edge cases: an end without a begin answers false, a label that is not a string becomes an
// empty one while the step is still recorded, and a group in which nothing changed leaves no step,
// so the earlier label stays on top.
TEST_F(Undo, GroupLabelsAndEmptyGroups) {
  auto end = call("undo.end");
  EXPECT_EQ(end.result, "false");
  EXPECT_TRUE(end.events.empty());
  call("undo.begin", {{"label", 5}});
  add_task("A");
  call("undo.end");
  EXPECT_EQ(undo_label(), "");
  call("undo.begin", {{"label", "Nothing"}});
  EXPECT_EQ(call("undo.end").result, "false");
  EXPECT_EQ(undo_label(), "");
}

// The notified mark is a change, so the group counts as non-empty, yet it is not among the columns
// a step restores. Undo must then leave the row alone: 'kept' shows it was not restamped, and the
// 1 after it that the mark stayed.
TEST_F(Undo, UntrackedChangeRecordsAStepThatWritesNothingBack) {
  std::string id = add_task("A");
  call("clear_undo");
  call("undo.begin", {{"label", "Remind"}});
  call("mark_notified", {{"task_id", id}, {"bucket", "notified_1h"}});
  EXPECT_EQ(call("undo.end").result, "true");
  ASSERT_TRUE(lib->conn.exec("UPDATE tasks SET updated_at = 'kept'").ok());
  call("undo");
  EXPECT_EQ(text("SELECT updated_at || notified_1h FROM tasks"), "kept1");
}

TEST_F(Undo, FailedCommandLeavesLibraryAndHistoryUntouched) {
  add_task("A");
  const std::string before = dump();
  struct Case {
    const char* method;
    Json args;
  };
  // The rows run one after another against the same library, which works because a refused command
  // leaves it as it was; one that got through would also fail the rows after it.
  const Case cases[] = {
      {"update_genre", {{"genre_id", personal()}, {"name", "  "}}},
      {"add_task", {{"genre_id", "no-such-list"}, {"title", "x"}}},
      {"add_task", {{"genre_id", personal()}, {"title", "x"}, {"due_at", 5}}},
      {"delete_genre", {{"genre_id", personal()}, {"move_to", "no-such-list"}}},
      {"split_project", {{"task_id", "t"}, {"sessions", session_pairs({{"2026-03-02T09:00:00", "x"}})}}},
  };
  for (const auto& c : cases) {
    fail(c.method, c.args);
    EXPECT_EQ(dump(), before) << c.method;
    EXPECT_EQ(undo_label(), "Add task") << c.method;
    EXPECT_EQ(value("can_redo"), false) << c.method;
  }
}

// A failure takes back its own command but neither closes the group nor drops what came before it.
// A from before the failure and B from after it go with a single undo.
TEST_F(Undo, FailedHandlerInsideAGroupKeepsTheGroupOpen) {
  call("undo.begin", {{"label", "Batch"}});
  add_task("A");
  fail("update_genre", {{"genre_id", personal()}, {"name", ""}});
  add_task("B");
  EXPECT_EQ(call("undo.end").result, "true");
  call("undo");
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL"), 0);
}

TEST_F(Undo, FailedUndoOrRedoKeepsBothStacks) {
  std::string id = add_task("A");
  call("update_task", {{"task_id", id}, {"title", "B"}});
  // The trigger makes SQLite refuse the update that undo has to perform, so the failure comes
  // while the step is being applied. Being TEMP, it belongs to this connection and is not stored
  // in the library file.
  ASSERT_TRUE(
      lib->conn.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON tasks BEGIN SELECT RAISE(ABORT, 'refused'); END")
          .ok());
  const std::string before = dump();
  auto err = fail("undo");
  EXPECT_EQ(err.kind, ErrorKind::Sqlite);
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(undo_label(), "Edit task");
  EXPECT_EQ(value("can_redo"), false);
  ASSERT_TRUE(lib->conn.exec("DROP TRIGGER refuse").ok());

  // The same step works once the trigger is gone, so the failed attempt had not used it up. The
  // redo below is tried in the same way.
  call("undo");
  EXPECT_EQ(text("SELECT title FROM tasks"), "A");
  ASSERT_TRUE(
      lib->conn.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON tasks BEGIN SELECT RAISE(ABORT, 'refused'); END")
          .ok());
  fail("redo");
  EXPECT_EQ(redo_label(), "Edit task");
  EXPECT_EQ(undo_label(), "Add task");
  ASSERT_TRUE(lib->conn.exec("DROP TRIGGER refuse").ok());
  call("redo");
  EXPECT_EQ(text("SELECT title FROM tasks"), "B");
}

TEST_F(Undo, DeleteListUndoBringsBackListTasksAndStrikes) {
  // The ids are handed out in the order rows are created, which lets the calls below name the list
  // g and the task t.
  set_ids({"g", "t", "s"});
  call("add_genre", {{"name", "Uni"}});
  add_task("Read", {{"genre_id", "g"}, {"due_at", "2026-03-02T09:00:00+01:00"}});
  call("reschedule_one_week", {{"task_id", "t"}, {"now", "2026-03-01T10:00:00+01:00"}});
  // IFNULL turns a missing deleted_at into '-', since a NULL would wipe out the whole joined text.
  // Sorting by id in the inner query keeps the order of the lists the same for both readings.
  const std::string before = text(
                                 "SELECT group_concat(x, ';') FROM (SELECT name || sort_order || IFNULL(deleted_at, "
                                 "'-') AS x FROM genres ORDER BY id)") +
                             text("SELECT title || IFNULL(deleted_at, '-') FROM tasks") +
                             text("SELECT IFNULL(deleted_at, '-') FROM strikes");
  call("delete_genre", {{"genre_id", "g"}});
  EXPECT_EQ(number("SELECT COUNT(*) FROM strikes WHERE deleted_at IS NULL"), 0);
  call("undo");
  EXPECT_EQ(text("SELECT group_concat(x, ';') FROM (SELECT name || sort_order || IFNULL(deleted_at, '-') AS x FROM "
                 "genres ORDER BY id)") +
                text("SELECT title || IFNULL(deleted_at, '-') FROM tasks") +
                text("SELECT IFNULL(deleted_at, '-') FROM strikes"),
            before);
  call("redo");
  EXPECT_EQ(number("SELECT COUNT(*) FROM genres WHERE deleted_at IS NULL"), 2);
}

// Changing the due time by hand also switches follow_due off in the link row. That side effect
// belongs to the same step, so one undo must restore both tables; otherwise the task would have
// its old time back but no longer follow its source.
TEST_F(Undo, LinkRowsAreUndoneWithTheirTask) {
  std::string id = add_task("Quiz", {{"due_at", "2026-03-06T09:00:00+01:00"}});
  ASSERT_TRUE(lib->conn
                  .exec("INSERT INTO feed_links (id, kind, source, item_key, task_id, applied_due) VALUES "
                        "('l1', 'link', 'src', 'k', '" +
                        id + "', '2026-03-06T09:00:00+01:00')")
                  .ok());
  call("update_task", {{"task_id", id}, {"due_at", "2026-03-09T09:00:00+01:00"}, {"now", "2026-03-01T10:00:00+01:00"}});
  EXPECT_EQ(number("SELECT follow_due FROM feed_links"), 0);
  call("undo");
  EXPECT_EQ(number("SELECT follow_due FROM feed_links"), 1);
  EXPECT_EQ(text("SELECT due_at FROM tasks"), "2026-03-06T09:00:00+01:00");
}

TEST_F(Undo, CapturedInverseAndReplayAgree) {
  // The inverse of a step is the current state of its rows; applying it restores that state.
  std::string id = add_task("A");
  call("update_task", {{"task_id", id}, {"title", "B"}});
  // A reference into the history itself: a command that records or undoes a step could leave it
  // dangling, so the calls below work on the connection directly and leave the stacks alone.
  const UndoStep& step = lib->undo.undo_stack.back();
  auto inverse = undo_capture_inverse(lib->conn, step.tables);
  ASSERT_TRUE(inverse.ok());
  ASSERT_EQ((*inverse)[1].rows.size(), 1u);
  EXPECT_TRUE((*inverse)[0].empty());
  // Changed in a copy, so the recorded step stays whole. Rows are matched by their id column, and
  // a snapshot without one is refused as bad arguments.
  UndoTables broken = step.tables;
  broken[1].columns[0] = "not_id";
  auto err = undo_apply_step(lib->conn, broken);
  ASSERT_FALSE(err.ok());
  EXPECT_EQ(err.error().display(), "bad arguments: snapshot without id");
}

// Equality here differs from SQL's: NULL equals NULL. Integers and reals compare by number, so 3
// equals 3.0, while text and blob differ even when their bytes are the same or both are empty. NaN
// does not equal itself.
TEST(SqlValueEqual, Table) {
  struct Case {
    SqlValue a, b;
    bool equal;
  };
  const Case cases[] = {
      {SqlNull{}, SqlNull{}, true},
      {SqlNull{}, std::int64_t{0}, false},
      {std::int64_t{3}, 3.0, true},
      {3.5, std::int64_t{3}, false},
      {std::nan(""), std::nan(""), false},
      {std::string("ab"), std::string("ab"), true},
      {std::string("ab"), SqlBlob{'a', 'b'}, false},
      {SqlBlob{1, 2}, SqlBlob{1, 2}, true},
      {SqlBlob{1, 2}, SqlBlob{1, 3}, false},
      {SqlBlob{}, SqlBlob{}, true},
      {std::string(), SqlBlob{}, false},
      {SqlNull{}, std::string(), false},
      {std::string("ab"), std::string("abc"), false},
      {std::int64_t{2}, std::int64_t{3}, false},
      {std::int64_t{-1}, std::int64_t{-1}, true},
      {0.5, 0.5, true},
  };
  auto conn = Connection::open_library_file(":memory:");
  ASSERT_TRUE(conn.ok());
  auto held = conn->prepare("SELECT ?");
  ASSERT_TRUE(held.ok());
  for (const auto& c : cases) {
    EXPECT_EQ(sqlvalue_equal(c.a, c.b), c.equal);
    // Both ways round, against each value as SQLite holds it.
    for (const auto& [mine, stored] : {std::pair(c.a, c.b), std::pair(c.b, c.a)}) {
      // SQLite refuses a new binding on a statement that has been stepped and not reset, so the
      // reset comes before the bind on each round.
      ASSERT_TRUE(held->reset().ok());
      ASSERT_TRUE(held->bind(1, stored).ok());
      ASSERT_TRUE(*held->step());
      // A bound value reads back as itself (NaN is bound as NULL).
      EXPECT_TRUE(sqlvalue_equal(held->column(0), stored) || !sqlvalue_equal(stored, stored)) << (&c - cases);
      // For NaN the stored side is NULL, and the answer must still be unequal: NaN against NULL is
      // as false as NaN against NaN.
      EXPECT_EQ(sqlvalue_equal_stored(mine, held->value(0)), c.equal)
          << sqlvalue_equal(mine, stored) << " index " << (&c - cases);
    }
  }
}

// The steps and the open group live in the core, not in the file, and must outlast the release. B
// is added before the second hand-over and C after it, yet one undo removes both and leaves A,
// whose own step comes next.
TEST(UndoAcrossRelease, HistoryAndOpenGroupSurviveReleaseAndReopen) {
  TempDir dir;
  orvane_core::LibraryCore core((dir / "lib.db").string());
  const std::string personal = db_starter_list_id("Personal");
  core.call("add_task", R"({"genre_id": ")" + personal + R"(", "title": "A"})");
  core.release();
  core.reopen();
  EXPECT_EQ(core.call("undo_label", "{}").result, "\"Add task\"");
  core.call("undo.begin", R"({"label": "Across"})");
  core.call("add_task", R"({"genre_id": ")" + personal + R"(", "title": "B"})");
  core.release();
  core.reopen();
  core.call("add_task", R"({"genre_id": ")" + personal + R"(", "title": "C"})");
  EXPECT_EQ(core.call("undo.end", "{}").result, "true");
  EXPECT_EQ(core.call("undo", "{}").result, "\"Across\"");
  auto tasks = Json::parse(core.call("tasks", "{}").result);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0]["title"], "A");
  EXPECT_EQ(core.call("undo", "{}").result, "\"Add task\"");
  EXPECT_EQ(core.call("tasks", "{}").result, "[]");
  EXPECT_EQ(core.call("redo", "{}").result, "\"Add task\"");
}

// The application's own connection writes while the core has handed the file over: the group's
// step holds those changes too, and undo puts every row back.
TEST(UndoAcrossRelease, AGroupSeesWhatAnotherConnectionChangedDuringTheHandOver) {
  TempDir dir;
  const auto path = dir / "lib.db";
  orvane_core::LibraryCore core(path.string());
  const std::string personal = db_starter_list_id("Personal");
  auto id_of = [](const std::string& added) { return Json::parse(added)["id"].get<std::string>(); };
  const std::string kept = id_of(
      core.call("add_task", R"({"genre_id": ")" + personal + R"(", "title": "Kept", "emit": false})").result);
  const std::string edited = id_of(
      core.call("add_task", R"({"genre_id": ")" + personal + R"(", "title": "Edited", "emit": false})").result);
  // Drops the steps of the two adds, so the history starts with the group and the state to return
  // to is both tasks live under their first titles.
  core.call("clear_undo", "{}");

  core.call("undo.begin", R"({"label": "Hand-over"})");
  core.call("update_task", R"({"task_id": ")" + edited + R"(", "title": "Edited by the core"})");
  core.release();
  // Three kinds of outside change at once: a row tombstoned, a row changed that the core had
  // already edited in this group, and a row the core has not seen before.
  exec_sql(path, "UPDATE tasks SET deleted_at = '2026-03-01T10:00:00.000Z' WHERE id = '" + kept +
                     "';"
                     "UPDATE tasks SET title = 'Edited twice' WHERE id = '" +
                     edited +
                     "';"
                     "INSERT INTO tasks (id, genre_id, title, created_at, sort_order) VALUES ('foreign', '" +
                     personal + "', 'Foreign', '2026-03-01T10:00:00+01:00', 9);");
  core.reopen();
  EXPECT_EQ(core.call("undo.end", "{}").result, "true");
  EXPECT_EQ(core.call("undo", "{}").result, "\"Hand-over\"");

  auto side = Connection::open_library_file(path.string(), false);
  ASSERT_TRUE(side.ok());
  EXPECT_EQ(query_text(*side, "SELECT IFNULL(deleted_at, 'live') FROM tasks WHERE id = '" + kept + "'"), "live");
  // The title goes back to what it was when the group began, past both 'Edited twice' and 'Edited
  // by the core'.
  EXPECT_EQ(query_text(*side, "SELECT title FROM tasks WHERE id = '" + edited + "'"), "Edited");
  // A row that did not exist when the group began has no earlier state to return to, so undo
  // tombstones it, just as it does for an added task.
  EXPECT_NE(query_text(*side, "SELECT IFNULL(deleted_at, 'live') FROM tasks WHERE id = 'foreign'"), "live");
}

// The second release finds the in-memory stand-in, not the library: the first one's rows stay.
TEST(UndoAcrossRelease, AReleaseOnAReleasedCoreKeepsTheGroup) {
  TempDir dir;
  orvane_core::LibraryCore core((dir / "lib.db").string());
  const std::string personal = db_starter_list_id("Personal");
  core.call("undo.begin", R"({"label": "Twice"})");
  core.call("add_task", R"({"genre_id": ")" + personal + R"(", "title": "A"})");
  core.release();
  core.release();
  core.reopen();
  // True means the group still found its change, so the state kept by the first release was not
  // replaced by the second.
  EXPECT_EQ(core.call("undo.end", "{}").result, "true");
  EXPECT_EQ(core.call("undo", "{}").result, "\"Twice\"");
  EXPECT_EQ(core.call("tasks", "{}").result, "[]");
}

}  // namespace
}  // namespace orvane
