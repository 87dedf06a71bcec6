#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>

#include "core/commands/command_frame.h"
#include "core/store/file_turns.h"
#include "core/store/listing_changes.h"
#include "core/store/schema.h"
#include "sync_test_support.h"

namespace orvane::testing {
namespace {

class SyncApply : public SyncTest {
 protected:
  // Collects and applies the outbox with an empty inbox.
  Json push_all() {
    Json out = collect({{"tables", {"genres", "tasks", "strikes", "feeds", "feed_links"}}});
    return apply({{"outbox", out}});
  }
  std::string cursors() { return call("sync.cursors").result; }
  // What the program does once a first merge has landed in the window.
  Json land() { return value("sync.discard_starter"); }
};

TEST_F(SyncApply, RoundTripLeavesNothingPending) {
  add_task("one");
  add_task("two");
  call("set_meta", {{"key", "theme"}, {"value", "dark"}});
  EXPECT_GT(value("pending_changes").get<int>(), 0);
  Json out = collect({{"tables", {"genres", "tasks", "strikes", "feeds", "feed_links"}}});
  CallOutput applied = apply_call({{"outbox", out}});
  Json result = Json::parse(applied.result);
  EXPECT_EQ(result["pushed"], 5);  // two lists, two tasks, one preference
  EXPECT_EQ(result["pulled"], 0);
  EXPECT_EQ(result["clear_undo"], false);
  EXPECT_EQ(result["changed_prefs"], Json::array());
  EXPECT_TRUE(applied.events.empty());
  EXPECT_EQ(value("pending_changes"), 0);
  Json again = collect();
  EXPECT_EQ(again["rows"]["tasks"], Json::array());
  EXPECT_EQ(again["prefs"], Json::array());
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'sync_user_id'"), "u1");
  EXPECT_EQ(value("library_owner"), "u1");
  EXPECT_EQ(cursors(), "{}");
}

// A quiet write of the calendar code keeps the stamp; it must not be marked sent.
TEST_F(SyncApply, AWriteBetweenCollectAndApplyStaysDirty) {
  const std::string quiet = add_task("quiet");
  const std::string edited = add_task("edited");
  const std::string untouched = add_task("untouched");
  Json out = collect({{"tables", {"tasks"}}});
  const std::string stamp = text("SELECT updated_at FROM tasks WHERE id = '" + quiet + "'");
  auto written = db_update_keep_stamp(conn(), "tasks", quiet, {{"title", sql_text("from the calendar")}}, true);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(text("SELECT updated_at FROM tasks WHERE id = '" + quiet + "'"), stamp);
  call("update_task", {{"task_id", edited}, {"title", "renamed"}, {"now", "2026-03-01T10:00:00+01:00"}});
  apply({{"outbox", out}});
  EXPECT_EQ(dirty("tasks", quiet), 1);
  EXPECT_EQ(dirty("tasks", edited), 1);
  EXPECT_EQ(dirty("tasks", untouched), 0);
  Json next = collect({{"tables", {"tasks"}}});
  ASSERT_EQ(next["rows"]["tasks"].size(), 2u);
  EXPECT_EQ(next["rows"]["tasks"][0]["title"], "from the calendar");
  apply({{"outbox", next}});
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE dirty = 1"), 0);
}

TEST_F(SyncApply, SentEntriesWithoutRevisionCompareTheStampOnly) {
  const std::string id = add_task("t");
  const std::string stamp = text("SELECT updated_at FROM tasks WHERE id = '" + id + "'");
  apply({{"outbox", {{"sent", {{"tasks", Json::array({Json::array({id, "2020-01-01T00:00:00.000Z"})})}}}}}});
  EXPECT_EQ(dirty("tasks", id), 1);
  apply({{"outbox", {{"sent", {{"tasks", Json::array({Json::array({id, stamp})})}}}}}});
  EXPECT_EQ(dirty("tasks", id), 0);
}

TEST_F(SyncApply, PulledRowsAgainstLocalRowsInBothOrders) {
  ScopedTz tz("UTC");
  struct Case {
    const char* name;
    const char* local_stamp;
    int local_dirty;
    const char* pulled_stamp;
    const char* pulled_title;
    const char* stored_stamp;  // nullptr: the pulled row loses
  };
  const Case cases[] = {
      {"pulled later", "2026-02-01T10:00:00.000Z", 1, "2026-02-01T10:00:01.000Z", "remote", "2026-02-01T10:00:01.000Z"},
      {"pulled earlier", "2026-02-01T10:00:00.000Z", 0, "2026-02-01T09:00:00.000Z", "remote", nullptr},
      // The same instant in another offset: equal stamps, and the stored stamp is the server form.
      {"equal, clean, differs", "2026-02-01T10:00:00.000Z", 0, "2026-02-01T11:00:00+01:00", "remote",
       "2026-02-01T10:00:00.000Z"},
      {"equal, dirty", "2026-02-01T10:00:00.000Z", 1, "2026-02-01T10:00:00.000Z", "remote", nullptr},
      {"equal, clean, same", "2026-02-01T10:00:00.000Z", 0, "2026-02-01T10:00:00.000Z", "local", nullptr},
  };
  for (const auto& c : cases) {
    exec("DELETE FROM tasks");
    exec(std::string("INSERT INTO tasks (id, genre_id, title, description, minutes, created_at, sort_order, "
                     "completed, is_project, updated_at, dirty) VALUES ('t', '") +
         personal() + "', 'local', 'd', 30, '2026-01-01T10:00:00+00:00', 5, 0, 0, '" + c.local_stamp + "', " +
         std::to_string(c.local_dirty) + ")");
    CallOutput out = apply_call({{"inbox", inbox_rows("tasks", {pulled_task("t", c.pulled_stamp, c.pulled_title)})}});
    Json result = Json::parse(out.result);
    const bool written = c.stored_stamp != nullptr;
    EXPECT_EQ(result["pulled"], written ? 1 : 0) << c.name;
    EXPECT_EQ(result["clear_undo"], written) << c.name;
    EXPECT_EQ(out.events, (written ? Events{"genres_changed", "tasks_changed", "changed"} : Events{})) << c.name;
    EXPECT_EQ(text("SELECT title FROM tasks"), written ? "remote" : "local") << c.name;
    EXPECT_EQ(text("SELECT updated_at FROM tasks"), written ? c.stored_stamp : c.local_stamp) << c.name;
    EXPECT_EQ(number("SELECT dirty FROM tasks"), written ? 0 : c.local_dirty) << c.name;
  }
}

TEST_F(SyncApply, ALocalEditAfterAPullWinsTheNextRound) {
  ScopedTz tz("UTC");
  apply({{"inbox", inbox_rows("tasks", {pulled_task("t", "2026-02-01T10:00:00.000Z", "remote")})}});
  EXPECT_EQ(dirty("tasks", "t"), 0);
  EXPECT_EQ(text("SELECT created_at FROM tasks"), "2026-01-01T10:00:00+00:00");
  call("update_task", {{"task_id", "t"}, {"title", "mine"}, {"now", "2026-03-01T10:00:00+01:00"}});
  // The same remote copy again, and an older edit from elsewhere: the local edit stays.
  apply({{"inbox", inbox_rows("tasks", {pulled_task("t", "2026-02-01T10:00:00.000Z", "remote"),
                                        pulled_task("t", "2026-02-02T10:00:00.000Z", "older elsewhere")})}});
  EXPECT_EQ(text("SELECT title FROM tasks"), "mine");
  EXPECT_EQ(dirty("tasks", "t"), 1);
}

TEST_F(SyncApply, TombstonesAreBlankedAndRevivalsComeBack) {
  ScopedTz tz("UTC");
  apply({{"inbox", inbox_rows("tasks", {pulled_task("t", "2026-02-01T10:00:00.000Z", "secret")})}});
  Json gone = pulled_task("t", "2026-02-02T10:00:00.000Z", "secret");
  gone["deleted_at"] = "2026-02-02T10:00:00.000Z";
  apply({{"inbox", inbox_rows("tasks", {gone})}});
  EXPECT_EQ(text("SELECT title || '|' || description || '|' || deleted_at FROM tasks"), "||2026-02-02T10:00:00.000Z");
  EXPECT_TRUE(value("tasks").empty());
  apply({{"inbox", inbox_rows("tasks", {pulled_task("t", "2026-02-03T10:00:00.000Z", "back")})}});
  EXPECT_EQ(text("SELECT title FROM tasks WHERE deleted_at IS NULL"), "back");
  EXPECT_EQ(dirty("tasks", "t"), 0);
  // A stale tombstone does not remove a newer row.
  apply({{"inbox", inbox_rows("tasks", {gone})}});
  EXPECT_EQ(text("SELECT title FROM tasks WHERE deleted_at IS NULL"), "back");
}

TEST_F(SyncApply, HeldBackRowsStayPendingAcrossRounds) {
  const std::string id = add_task("t");
  exec("UPDATE tasks SET minutes = -1 WHERE id = '" + id + "'");
  push_all();
  EXPECT_EQ(dirty("tasks", id), 1);
  EXPECT_EQ(value("pending_changes"), 1);
  EXPECT_EQ(collect({{"tables", {"tasks"}}})["held_back"], 1);
}

// Rows that cannot be read are skipped; the rest of the batch is written and the cursor moves.
TEST_F(SyncApply, HostileRowsAreSkippedAndTheCursorAdvances) {
  ScopedTz tz("UTC");
  const std::string mine = add_task("mine");
  const std::string mine_title = text("SELECT title FROM tasks WHERE id = '" + mine + "'");
  auto with = [](Json row, const char* member, Json v) {
    row[member] = std::move(v);
    return row;
  };
  Json base = pulled_task("x", "2026-02-01T10:00:00.000Z", "bad");
  Json no_id = base;
  no_id.erase("id");
  Json no_stamp = base;
  no_stamp.erase("updated_at");
  Json rows = Json::array({
      5,
      "text",
      no_id,
      no_stamp,
      with(base, "updated_at", "yesterday"),
      with(base, "updated_at", 12),
      with(base, "due_at", "0001-01-01T00:00:00+01:00"),
      with(base, "minutes", Json::parse("18446744073709551615")),
      with(base, "minutes", {{"$bigint", "123456789012345678901234567890"}}),
      with(base, "id", {{"$bigint", "123456789012345678901234567890"}}),
      with(base, "title", Json::array({1})),
      with(base, "title", nullptr),  // NOT NULL column
      with(pulled_task(mine, "2030-01-01T00:00:00.000Z", "x"), "sort_order", Json::object({{"a", 1}})),
      pulled_task("good", "2026-02-01T10:00:00.000Z", "good"),
  });
  Json inbox = {{"rows", {{"tasks", rows}, {"notes", {{{"id", "n"}}}}}},
                {"cursors", {{"tasks", "2026-02-01T10:00:00.000Z"}}}};
  Json result = apply({{"inbox", inbox}});
  EXPECT_EQ(result["pulled"], 1);
  EXPECT_EQ(text("SELECT group_concat(id) FROM tasks WHERE id != '" + mine + "'"), "good");
  EXPECT_EQ(text("SELECT title FROM tasks WHERE id = '" + mine + "'"), mine_title);
  EXPECT_EQ(dirty("tasks", mine), 1);
  EXPECT_EQ(cursors(), R"({"tasks": "2026-02-01T10:00:00.000Z"})");
  EXPECT_EQ(number("PRAGMA foreign_keys"), 1);
}

// Text that is not UTF-8 never reaches the library: the command is refused as it arrives.
TEST_F(SyncApply, InvalidUtf8IsRefusedBeforeAnythingIsWritten) {
  const std::string before = dump();
  auto out = lib_call(*lib, "sync.apply",
                      "{\"user_id\":\"u1\",\"inbox\":{\"rows\":{\"tasks\":[{\"id\":\"\xff\",\"updated_at\":\"x\"}]}}}");
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().kind, ErrorKind::Value);
  EXPECT_EQ(dump(), before);
}

TEST_F(SyncApply, AFailedApplyChangesNothingAndKeepsTheCursor) {
  ScopedTz tz("UTC");
  apply({{"inbox", {{"cursors", {{"tasks", "2026-01-01T00:00:00.000Z"}}}}}});
  const std::string id = add_task("t");
  Json out = collect({{"tables", {"tasks"}}});
  const std::string before = dump();
  const std::string cursor_before = cursors();
  struct Case {
    Json args;
    ErrorKind kind;
    const char* message;
  };
  const Json good_rows = inbox_rows("tasks", {pulled_task("new", "2026-02-01T10:00:00.000Z", "n")})["rows"];
  const Case cases[] = {
      {{{"outbox", out}, {"inbox", {{"rows", good_rows}, {"cursors", 5}}}},
       ErrorKind::Value,
       "bad arguments: inbox.cursors must be an object or a list of pairs"},
      {{{"outbox", out},
        {"inbox", {{"rows", good_rows}, {"cursors", Json::array({Json::array({"tasks", "x", "y"})})}}}},
       ErrorKind::Value,
       "bad arguments: inbox.cursors pairs must be [table, cursor]"},
      {{{"outbox", out}, {"inbox", {{"rows", {{"tasks", 5}}}}}}, ErrorKind::Type, "'int' object is not iterable"},
      {{{"outbox", out}, {"inbox", {{"rows", {{"tasks", "abc"}}}}}},
       ErrorKind::Attribute,
       "'str' object has no attribute 'get'"},
      {{{"outbox", out}, {"inbox", {{"rows", {{"genres", {{"$bigint", "1"}}}}}}}},
       ErrorKind::Type,
       "'int' object is not iterable"},
      {{{"outbox", out}, {"inbox", {{"rows", good_rows}, {"prefs", true}}}},
       ErrorKind::Type,
       "'bool' object is not iterable"},
      {{{"outbox", {{"sent", {{"tasks", 5}}}}}, {"inbox", {{"rows", good_rows}}}},
       ErrorKind::Value,
       "outbox.sent entries must be lists"},
      {{{"outbox", {{"sent", {{"tasks", Json::array({Json::array({id})})}}}}}, {"inbox", {{"rows", good_rows}}}},
       ErrorKind::Value,
       "not enough values to unpack (expected 2)"},
      {{{"outbox", {{"sent", {{"notes", Json::array({Json::array({"a", "b"})})}}}}}, {"inbox", {{"rows", good_rows}}}},
       ErrorKind::Sqlite,
       "sqlite: no such table: notes"},
      {{{"outbox", {{"sent_prefs", 1}}}, {"inbox", {{"rows", good_rows}}}},
       ErrorKind::Value,
       "bad arguments: outbox.sent_prefs must be a list"},
      {{{"outbox", 1}}, ErrorKind::BadArguments, "bad arguments: outbox must be an object"},
      {{{"inbox", "x"}}, ErrorKind::BadArguments, "bad arguments: inbox must be an object"},
      {{{"outbox", {{"user_id", 5}}}}, ErrorKind::BadArguments, "bad arguments: missing string argument 'user_id'"},
      {{{"now", 5}}, ErrorKind::BadArguments, "bad arguments: 'now' must be ISO text"},
      {{{"outbox", {{"rows", nullptr}}}}, ErrorKind::BadArguments, "bad arguments: outbox.rows must be an object"},
      {{{"outbox", {{"rows", {{"tasks", 1}}}}}},
       ErrorKind::BadArguments,
       "bad arguments: outbox.rows entries must be a list"},
      {{{"outbox", {{"prefs", 1}}}}, ErrorKind::BadArguments, "bad arguments: outbox.prefs must be a list"},
      {{{"outbox", out}, {"inbox", {{"rows", good_rows}}}, {"step_rows", 0}},
       ErrorKind::BadArguments,
       "bad arguments: 'step_rows' must be a whole number of at least 1"},
  };
  for (const auto& c : cases) {
    Json args = c.args;
    if (!args.contains("now")) args["now"] = "2026-03-01T10:00:00+01:00";
    if (!args.contains("outbox") || !args["outbox"].is_object() || !args["outbox"].contains("user_id"))
      args["user_id"] = "u1";
    CoreError e = fail("sync.apply", args);
    EXPECT_EQ(e.kind, c.kind) << c.message;
    EXPECT_EQ(e.display(), c.message);
    EXPECT_EQ(dump(), before) << c.message;
    EXPECT_EQ(cursors(), cursor_before) << c.message;
    EXPECT_EQ(number("PRAGMA foreign_keys"), 1) << c.message;
  }
  // An empty list of an unknown table is passed over.
  EXPECT_TRUE(apply({{"outbox", {{"sent", {{"notes", Json::array()}}}}}}).is_object());
}

TEST_F(SyncApply, AnotherAccountsPullIsRefused) {
  exec("INSERT INTO meta(key, value) VALUES ('sync_user_id', 'u1'), ('sync_user_email', 'one@x.org')");
  const std::string before = dump();
  CoreError e = fail(
      "sync.apply",
      {{"user_id", "u2"}, {"inbox", inbox_rows("tasks", {pulled_task("t", "2026-02-01T10:00:00.000Z", "x")})}});
  EXPECT_EQ(e.kind, ErrorKind::AccountMismatch);
  EXPECT_EQ(e.display(), "account mismatch: one@x.org");
  EXPECT_EQ(dump(), before);
}

TEST_F(SyncApply, ABadPullIsRefusedBeforeAnyStarterListGoes) {
  ASSERT_EQ(value("is_pristine_starter"), true);
  const std::string before = dump();
  // The cursors are read last, but checked before the first step: nothing of it may stay.
  CoreError e = fail("sync.apply", {{"user_id", "u1"}, {"inbox", {{"discard_starter", true}, {"cursors", 5}}}});
  EXPECT_EQ(e.kind, ErrorKind::Value);
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(number("SELECT COUNT(*) FROM genres"), 2);

  ScopedTz tz("UTC");
  Json list = {{"id", "remote-list"},
               {"name", "Remote"},
               {"color", "#000000"},
               {"sort_order", 0},
               {"updated_at", "2026-02-01T10:00:00.000Z"},
               {"deleted_at", nullptr}};
  Json result = apply({{"inbox", {{"discard_starter", true}, {"rows", {{"genres", {list}}}}}}});
  EXPECT_EQ(result["starter_lists_pending"], true);
  land();
  EXPECT_EQ(text("SELECT group_concat(id) FROM genres"), "remote-list");
  EXPECT_EQ(result["pulled"], 1);
}

TEST_F(SyncApply, StarterListsEditedHereSurviveTheDiscard) {
  add_task("keeps the library from being pristine");
  call("update_genre", {{"genre_id", personal()}, {"name", "Home"}});
  apply({{"inbox", {{"discard_starter", true}}}});
  land();
  // The renamed list stays; the untouched one goes.
  EXPECT_EQ(text("SELECT group_concat(name) FROM genres"), "Home");
}

TEST_F(SyncApply, PulledPreferences) {
  ScopedTz tz("UTC");
  call("set_meta", {{"key", "theme"}, {"value", "light"}});
  exec("UPDATE meta SET updated_at = '2026-02-01T10:00:00.000Z', dirty = 0 WHERE key = 'theme'");
  auto pref = [](const char* key, Json v, const char* stamp) {
    return Json{{"key", key}, {"value", std::move(v)}, {"updated_at", stamp}, {"deleted_at", nullptr}};
  };
  Json gone = pref("week_start", "monday", "2026-02-01T10:00:00.000Z");
  gone["deleted_at"] = "2026-02-01T10:00:00.000Z";
  Json prefs = Json::array({
      pref("theme", "dark", "2026-02-01T10:00:01.000Z"), pref("due_time", "09:00", "2026-02-01T10:00:00.000Z"),
      pref("feed_max", "9", "2030-01-01T00:00:00.000Z"),  // not a synced key
      gone,
      5,                                                          // not an object: skipped
      Json{{"key", "default_minutes"}, {"value", "45"}},          // no stamp: skipped, the rest still applies
      pref("push_days", {{"a", 1}}, "2026-02-01T10:00:00.000Z"),  // cannot be stored: skipped
  });
  CallOutput out = apply_call({{"inbox", {{"prefs", prefs}}}});
  Json result = Json::parse(out.result);
  EXPECT_EQ(result["changed_prefs"], (Json{"theme", "due_time", "week_start"}));
  EXPECT_EQ(result["clear_undo"], true);
  EXPECT_EQ(out.events, (Events{"genres_changed", "tasks_changed", "changed", "preferences_changed"}));
  EXPECT_EQ(text("SELECT value || '|' || updated_at || '|' || dirty FROM meta WHERE key = 'theme'"),
            "dark|2026-02-01T10:00:01.000Z|0");
  EXPECT_EQ(number("SELECT value IS NULL FROM meta WHERE key = 'week_start'"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM meta WHERE key IN ('feed_max', 'push_days')"), 0);
  EXPECT_NE(text("SELECT IFNULL(value, '') FROM meta WHERE key = 'default_minutes'"), "45");
  // An older or equal copy changes nothing.
  result = apply({{"inbox", {{"prefs", {pref("theme", "light", "2026-02-01T10:00:01.000Z")}}}}});
  EXPECT_EQ(result["changed_prefs"], Json::array());
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'theme'"), "dark");
}

TEST_F(SyncApply, CursorsAreMergedInPlace) {
  exec("INSERT INTO meta(key, value) VALUES ('sync_cursors', '{\"tasks\": \"A\", \"genres\": NaN}')");
  apply({{"inbox", {{"cursors", {{"user_settings", "C"}, {"tasks", "D"}, {"feeds", 1e300}}}}}});
  EXPECT_EQ(cursors(), R"({"tasks": "D", "genres": NaN, "feeds": 1e+300, "user_settings": "C"})");
  apply({{"inbox",
          {{"cursors", Json::array({Json::array({"strikes", "E"}), Json::array({"tasks", "F"}),
                                    Json::array({"strikes", "G"})})}}}});
  EXPECT_EQ(cursors(), R"({"tasks": "F", "genres": NaN, "feeds": 1e+300, "user_settings": "C", "strikes": "G"})");
}

// The orphan rescue counts as a change; pulled lists removals leave no task without a list.
TEST_F(SyncApply, TasksOfAPulledListRemovalMoveToALiveList) {
  ScopedTz tz("UTC");
  const std::string id = add_task("in school", {{"genre_id", school()}});
  Json gone = {{"id", school()},
               {"name", "School"},
               {"color", "#4A9FFF"},
               {"sort_order", 1},
               {"updated_at", "2099-01-01T00:00:00.000Z"},
               {"deleted_at", "2099-01-01T00:00:00.000Z"}};
  Json result = apply({{"inbox", inbox_rows("genres", {gone})}});
  EXPECT_EQ(result["pulled"], 2);  // the list, and the rescue
  EXPECT_EQ(text("SELECT genre_id FROM tasks WHERE id = '" + id + "'"), personal());
}

// A pulled task naming a list the library lacks lands in a live list, as a removed list's
// tasks do; a task naming a live list stays in it.
TEST_F(SyncApply, APulledTaskOfAnUnknownListMovesToALiveList) {
  ScopedTz tz("UTC");
  Json stray = pulled_task("stray", "2099-01-01T00:00:00.000Z", "Stray");
  stray["genre_id"] = "no-such-list";
  Json kept = pulled_task("kept", "2099-01-01T00:00:00.000Z", "Kept");
  kept["genre_id"] = school();
  Json result = apply({{"inbox", inbox_rows("tasks", {kept, stray})}});
  EXPECT_EQ(result["pulled"], 3);  // two tasks, and the rescue
  EXPECT_EQ(text("SELECT genre_id FROM tasks WHERE id = 'stray'"), personal());
  EXPECT_EQ(text("SELECT genre_id FROM tasks WHERE id = 'kept'"), school());
}

// A pull that neither removes a list nor brings a task of an unknown one costs what it wrote:
// no statement of the apply walks the library's tasks.
TEST_F(SyncApply, AOneRowPullDoesNotLookThroughEveryTask) {
  ScopedTz tz("UTC");
  constexpr int kTasks = 3000;
  exec("INSERT INTO tasks (id, genre_id, title, created_at, sort_order) "
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
       std::to_string(kTasks) + ") SELECT 't' || i, '" + personal() + "', 'Task', '2026-01-01T00:00:00Z', i FROM n");
  exec("UPDATE tasks SET dirty = 0");
  // The change log of those writes goes first: its pruning is no part of the pull.
  ASSERT_TRUE(library_prune_change_log(*lib, std::numeric_limits<std::int64_t>::max()).ok());
  // The virtual machine's steps of every statement the apply runs: a walk over the tasks takes
  // at least one per task.
  std::int64_t steps = 0;
  sqlite3_trace_v2(
      conn().handle(), SQLITE_TRACE_PROFILE,
      [](unsigned, void* total, void* stmt, void*) {
        *static_cast<std::int64_t*>(total) +=
            sqlite3_stmt_status(static_cast<sqlite3_stmt*>(stmt), SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
      },
      &steps);
  Json row = pulled_task("t7", "2099-01-01T00:00:00.000Z", "Renamed elsewhere");
  Json result = apply({{"inbox", inbox_rows("tasks", {row})}});
  sqlite3_trace_v2(conn().handle(), 0, nullptr, nullptr);
  EXPECT_EQ(result["pulled"], 1);
  EXPECT_EQ(text("SELECT title FROM tasks WHERE id = 't7'"), "Renamed elsewhere");
  EXPECT_LT(steps, kTasks);
}

// Other writers of the file go on between the merge's steps; what they wrote stays, and the
// cursors move only once the merge is whole.
TEST_F(SyncApply, WritesBetweenTheMergesStepsGoThroughAndStay) {
  ScopedTz tz("UTC");
  hold_merges(true);
  Json rows = Json::array();
  for (const char* id : {"p1", "p2", "p3"}) rows.push_back(pulled_task(id, "2026-02-01T10:00:00.000Z", id));
  Json inbox = inbox_rows("tasks", rows);
  inbox["cursors"] = {{"tasks", "2026-02-01T10:00:00.000Z"}};
  MergeOnWorker merge(lib->path, {{"inbox", inbox}, {"step_rows", 1}});
  wait_for_held_merge();
  // Its first step is in, and its turn is given up: these neither wait nor fail. They leave
  // waiting for the disk to the merge's last step, and the connection as it was.
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'sync_user_id'"), "u1");
  const std::int64_t synchronous = number("PRAGMA synchronous");
  const std::string meanwhile = add_task("meanwhile");
  call("update_task", {{"task_id", meanwhile}, {"title", "meanwhile, renamed"}, {"now", "2026-03-01T10:00:00+01:00"}});
  EXPECT_EQ(number("PRAGMA synchronous"), synchronous);
  EXPECT_EQ(cursors(), "{}");
  EXPECT_LT(number("SELECT COUNT(*) FROM tasks WHERE id LIKE 'p_'"), 3);
  hold_merges(false);
  EXPECT_EQ(merge.join(), "");
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE id LIKE 'p_'"), 3);
  EXPECT_EQ(text("SELECT title FROM tasks WHERE id = '" + meanwhile + "'"), "meanwhile, renamed");
  EXPECT_EQ(dirty("tasks", meanwhile), 1);
  EXPECT_EQ(cursors(), R"({"tasks": "2026-02-01T10:00:00.000Z"})");
}

// A reader that leaves a merge's rows while it runs leaves the lists it added or revived too,
// when another write makes it read the lists again; its first reading once the merge has ended
// takes them in with their tasks.
TEST_F(SyncApply, AReaderLeavingTheMergeLeavesTheListsItAddedOrRevived) {
  ScopedTz tz("UTC");
  std::uint64_t after = 0;
  bool left = false;
  const auto since = [&](std::uint64_t from, bool leave) {
    Json changes = Json::parse(
        call("changes.since", {{"after", from}, {"leave_merges", leave}, {"now", "2026-03-01T10:00:00+01:00"}}).result);
    EXPECT_EQ(changes["whole"], false);
    left = left || changes.value("merges_left", false);
    after = changes["at"].get<std::uint64_t>();
    return changes;
  };
  const auto names = [](const Json& changes) {
    std::vector<std::string> out;
    for (const auto& g : changes["genres"]) out.push_back(g["name"].get<std::string>());
    std::sort(out.begin(), out.end());
    return out;
  };
  exec(
      "INSERT INTO genres (id, name, color, sort_order, updated_at, deleted_at) VALUES ('revived', 'Revived', "
      "'#000000', 1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')");
  const std::uint64_t at = Json::parse(call("listing.keyed", {{"now", "2026-03-01T10:00:00+01:00"}}).result)["at"];
  Json lists = Json::array();
  for (const char* id : {"remote-list", "revived"})
    lists.push_back({{"id", id},
                     {"name", id == std::string("revived") ? "Revived" : "Remote"},
                     {"color", "#000000"},
                     {"sort_order", 0},
                     {"updated_at", "2026-02-01T10:00:00.000Z"},
                     {"deleted_at", nullptr}});
  Json rows = Json::array();
  for (const char* id : {"p1", "p2"}) rows.push_back(pulled_task(id, "2026-02-01T10:00:00.000Z", id));
  Json inbox = inbox_rows("genres", lists);
  inbox["rows"]["tasks"] = rows;
  hold_merges(true);
  MergeOnWorker merge(lib->path, {{"inbox", inbox}, {"step_rows", 1}});
  wait_for_held_merge();
  ASSERT_EQ(number("SELECT COUNT(*) FROM genres WHERE id IN ('remote-list', 'revived') AND deleted_at IS NULL"), 1)
      << "a list is in, the other and the tasks not yet";
  call("update_genre", {{"genre_id", school()}, {"name", "Uni"}});
  EXPECT_EQ(names(since(at, true)), (std::vector<std::string>{"Personal", "Uni"}));
  EXPECT_TRUE(left);
  const std::uint64_t held_at = after;
  hold_merges(false);
  ASSERT_EQ(merge.join(), "");
  call("update_genre", {{"genre_id", personal()}, {"name", "Home"}});
  const Json landed = since(after, true);
  EXPECT_GT(after, static_cast<std::uint64_t>(number("SELECT max(seq) FROM change_log_long_ends")));
  EXPECT_GT(after, held_at);
  EXPECT_EQ(names(landed), (std::vector<std::string>{"Home", "Remote", "Revived", "Uni"}));
  std::vector<std::string> tasks;
  for (const auto& t : landed["tasks"]) tasks.push_back(t["id"].get<std::string>());
  std::sort(tasks.begin(), tasks.end());
  EXPECT_EQ(tasks, (std::vector<std::string>{"p1", "p2"}));
}

// An undo step recorded before a merge writes back only what the merge left alone: the other
// device's newer edit of a row stays, the step's other rows go back.
TEST_F(SyncApply, UndoAfterAMergeLeavesWhatItPulled) {
  ScopedTz tz("UTC");
  const std::string phone = add_task("before");
  const std::string here = add_task("before too");
  call("undo.begin", {{"label", "Rename two"}});
  for (const auto& id : {phone, here})
    call("update_task", {{"task_id", id}, {"title", "renamed here"}, {"now", "2026-03-01T10:00:00+01:00"}});
  call("undo.end");
  MergeOnWorker merge(lib->path, {{"inbox", inbox_rows("tasks", {pulled_task(phone, "2099-01-01T00:00:00.000Z",
                                                                               "renamed on the phone")})}});
  ASSERT_EQ(merge.join(), "");
  EXPECT_EQ(value("undo"), "Rename two");
  EXPECT_EQ(text("SELECT title FROM tasks WHERE id = '" + phone + "'"), "renamed on the phone");
  EXPECT_EQ(text("SELECT title FROM tasks WHERE id = '" + here + "'"), "before too");
  // Once the history is cleared, nothing of the merge is remembered for it.
  call("clear_undo");
  EXPECT_EQ(lib->turns->pulled_in("tasks", phone), 0u);
}

// The record of pulled rows answers each row's newest turn, tells apart rows whose table and id
// run together the same way, and holds nothing once forgotten.
TEST(PulledRows, EachRowAnswersItsNewestTurn) {
  orvane::FileTurns turns;
  const auto pull_in_a_turn = [&](std::string_view table, const std::string& id) {
    orvane::FileTurns::Held held = turns.take();
    turns.note_pulled(table, id);
    return turns.turn_number();
  };
  const std::uint64_t first = pull_in_a_turn("tasks", "x");
  const std::uint64_t other = pull_in_a_turn("task", "sx");
  const std::uint64_t list = pull_in_a_turn("genres", "x");
  EXPECT_EQ(turns.pulled_in("tasks", "x"), first);
  const std::uint64_t again = pull_in_a_turn("tasks", "x");
  const std::uint64_t later = pull_in_a_turn("tasks", "y");
  struct Case {
    const char* table;
    std::string id;
    std::uint64_t turn;
  };
  for (const Case& c : {Case{"tasks", "x", again}, Case{"task", "sx", other}, Case{"genres", "x", list},
                        Case{"tasks", "y", later}, Case{"tasks", "z", 0}, Case{"strikes", "x", 0}})
    EXPECT_EQ(turns.pulled_in(c.table, c.id), c.turn) << c.table << " " << c.id;
  turns.forget_pulled();
  EXPECT_EQ(turns.pulled_in("tasks", "x"), 0u);
}

// The account's lists replace the starter lists once the merge lands: a list on screen
// meanwhile takes a task, which then finds a live list; a starter list the person renamed stays.
TEST_F(SyncApply, TheFirstMergeDropsOnlyUntouchedStarterListsAtItsEnd) {
  ScopedTz tz("UTC");
  call("update_genre", {{"genre_id", school()}, {"name", "Uni"}});
  ASSERT_EQ(collect()["pristine_starter"], true);
  Json list = {{"id", "remote-list"}, {"name", "Remote"},   {"color", "#000000"}, {"sort_order", 0},
               {"updated_at", "2026-02-01T10:00:00.000Z"}, {"deleted_at", nullptr}};
  Json inbox = inbox_rows("genres", {list});
  inbox["discard_starter"] = true;
  hold_merges(true);
  MergeOnWorker merge(lib->path, {{"inbox", inbox}, {"step_rows", 1}});
  wait_for_held_merge();
  const std::string added = add_task("added during the sync");
  hold_merges(false);
  ASSERT_EQ(merge.join(), "");
  land();
  EXPECT_EQ(text("SELECT group_concat(name) FROM (SELECT name FROM genres ORDER BY name)"), "Remote,Uni");
  const std::string home = text("SELECT genre_id FROM tasks WHERE id = '" + added + "'");
  EXPECT_EQ(number("SELECT COUNT(*) FROM genres WHERE deleted_at IS NULL AND id = '" + home + "'"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM meta WHERE key = 'sync_discard_starter'"), 0);
}

// A first merge cut short after its first step still drops the starter lists when it runs
// again, and no sync sends them meanwhile.
TEST_F(SyncApply, AFirstMergeCutShortStillDropsTheStarterListsAndNothingSendsThem) {
  ScopedTz tz("UTC");
  exec("INSERT INTO meta(key, value) VALUES ('sync_user_id', 'u1'), ('sync_discard_starter', '1')");
  const Json out = collect({{"tables", {"genres", "tasks"}}});
  EXPECT_EQ(out["pristine_starter"], true);
  Json list = {{"id", "remote-list"}, {"name", "Remote"},   {"color", "#000000"}, {"sort_order", 0},
               {"updated_at", "2026-02-01T10:00:00.000Z"}, {"deleted_at", nullptr}};
  apply({{"inbox", inbox_rows("genres", {list})}});
  land();
  EXPECT_EQ(text("SELECT group_concat(id) FROM genres"), "remote-list");
  EXPECT_EQ(number("SELECT COUNT(*) FROM meta WHERE key = 'sync_discard_starter'"), 0);
}

// A first sync on a fresh library, against an account whose rows of the starter ids are in
// each state, with this library's Personal left alone, renamed after the outbox was read, or
// given a task during the merge or after it before it lands: what the library shows once it
// has landed, and which lists the next sync sends.
TEST_F(SyncApply, AFirstSyncKeepsTheAccountsRowsOfTheStarterLists) {
  ScopedTz tz("UTC");
  enum class Account { Renamed, Recoloured, Unchanged, Deleted, Absent };
  enum class Here { Untouched, Renamed, TaskDuringMerge, TaskBeforeLanding };
  struct Case {
    Account account;
    Here here;
    std::string lists;   // the live lists after the landing: "name color" by name
    std::string pushed;  // the lists the next sync sends
    std::string task_in;  // the list the task ends in, when one was added
  };
  const std::string P = "P", W = "work";  // Personal's id stands as P in the table
  const std::vector<Case> cases = {
      {Account::Renamed, Here::Untouched, "Personal (renamed) #FFB74D,School (renamed) #4A9FFF,Work #81C784", "", ""},
      {Account::Renamed, Here::Renamed, "Mine #FFB74D,School (renamed) #4A9FFF,Work #81C784", "P", ""},
      {Account::Renamed, Here::TaskDuringMerge, "Personal (renamed) #FFB74D,School (renamed) #4A9FFF,Work #81C784", "",
       "P"},
      {Account::Renamed, Here::TaskBeforeLanding,
       "Personal (renamed) #FFB74D,School (renamed) #4A9FFF,Work #81C784", "", "P"},
      {Account::Recoloured, Here::Untouched, "Personal #000001,School #000002,Work #81C784", "", ""},
      {Account::Recoloured, Here::Renamed, "Mine #FFB74D,School #000002,Work #81C784", "P", ""},
      {Account::Recoloured, Here::TaskDuringMerge, "Personal #000001,School #000002,Work #81C784", "", "P"},
      {Account::Unchanged, Here::Untouched, "Personal #FFB74D,School #4A9FFF,Work #81C784", "", ""},
      {Account::Unchanged, Here::Renamed, "Mine #FFB74D,School #4A9FFF,Work #81C784", "P", ""},
      {Account::Unchanged, Here::TaskBeforeLanding, "Personal #FFB74D,School #4A9FFF,Work #81C784", "", "P"},
      {Account::Deleted, Here::Untouched, "Work #81C784", "", ""},
      {Account::Deleted, Here::Renamed, "Mine #FFB74D,Work #81C784", "P", ""},
      {Account::Deleted, Here::TaskDuringMerge, "Work #81C784", "", "work"},
      {Account::Deleted, Here::TaskBeforeLanding, "Work #81C784", "", "work"},
      {Account::Absent, Here::Untouched, "Work #81C784", "", ""},
      {Account::Absent, Here::Renamed, "Mine #FFB74D,Work #81C784", "P", ""},
      {Account::Absent, Here::TaskDuringMerge, "Work #81C784", "", "work"},
      {Account::Absent, Here::TaskBeforeLanding, "Work #81C784", "", "work"},
  };
  const auto account_row = [](const std::string& id, std::string name, std::string color, Account a) {
    if (a == Account::Renamed) name += " (renamed)";
    if (a == Account::Recoloured) color = name == "Personal" ? "#000001" : "#000002";
    const bool deleted = a == Account::Deleted;
    return Json{{"id", id},
                {"name", deleted ? "" : name},
                {"color", color},
                {"sort_order", name.rfind("Personal", 0) == 0 ? 0 : 1},
                {"updated_at", "2026-01-01T00:00:00.000Z"},
                {"deleted_at", deleted ? Json("2026-01-02T00:00:00.000Z") : Json()}};
  };
  int n = 0;
  for (const Case& c : cases) {
    lib = open_library(dir / ("first-" + std::to_string(n++) + ".db"));
    ASSERT_TRUE(lib);
    SCOPED_TRACE("case " + std::to_string(n - 1));
    ASSERT_EQ(collect()["pristine_starter"], true);
    Json rows = Json::array({Json{{"id", W},
                                  {"name", "Work"},
                                  {"color", "#81C784"},
                                  {"sort_order", 5},
                                  {"updated_at", "2026-01-01T00:00:00.000Z"},
                                  {"deleted_at", nullptr}}});
    if (c.account != Account::Absent) {
      rows.push_back(account_row(personal(), "Personal", "#FFB74D", c.account));
      rows.push_back(account_row(school(), "School", "#4A9FFF", c.account));
    }
    Json inbox = inbox_rows("genres", rows);
    inbox["discard_starter"] = true;
    if (c.here == Here::Renamed) call("update_genre", {{"genre_id", personal()}, {"name", "Mine"}});
    std::string task;
    if (c.here == Here::TaskDuringMerge) {
      hold_merges(true);
      MergeOnWorker merge(lib->path, {{"inbox", inbox}, {"step_rows", 1}});
      wait_for_held_merge();
      task = add_task("during the merge");
      hold_merges(false);
      ASSERT_EQ(merge.join(), "");
    } else {
      apply({{"inbox", inbox}});
    }
    if (c.here == Here::TaskBeforeLanding) task = add_task("after the merge, before it lands");
    land();
    EXPECT_EQ(text("SELECT group_concat(name || ' ' || color) FROM (SELECT name, color FROM genres "
                   "WHERE deleted_at IS NULL ORDER BY name)"),
              c.lists);
    if (!task.empty()) {
      const std::string list = text("SELECT genre_id FROM tasks WHERE id = '" + task + "'");
      EXPECT_EQ(list == personal() ? "P" : list, c.task_in);
    }
    std::vector<std::string> pushed;
    const Json outbox = collect({{"tables", {"genres"}}});
    for (const auto& g : outbox["rows"]["genres"])
      pushed.push_back(g["id"] == personal() ? "P" : g["id"].get<std::string>());
    EXPECT_EQ(pushed.empty() ? "" : pushed.front(), c.pushed);
    EXPECT_LE(pushed.size(), 1u);
  }
}

// A merge that logs more rows than a reader takes in as a change tells the program to hand the
// window a whole listing; a few rows reach it through the log. At the edge, by the rows logged.
TEST_F(SyncApply, AMergeOfManyRowsSaysToReadTheListingWhole) {
  EXPECT_FALSE(changes_read_whole(4000));
  EXPECT_TRUE(changes_read_whole(4001));
  const Json rows = inbox_rows("tasks", {pulled_task("a", "2026-02-01T10:00:00.000Z", "one"),
                                         pulled_task("b", "2026-02-01T10:00:00.000Z", "two")});
  Json at_edge = {{"inbox", rows}, {"listing_whole_after", 2}};
  EXPECT_EQ(apply(at_edge)["listing_whole"], false) << "two rows logged";
  Json again = {{"inbox", inbox_rows("tasks", {pulled_task("c", "2026-02-01T10:00:00.000Z", "three"),
                                               pulled_task("d", "2026-02-01T10:00:00.000Z", "four"),
                                               pulled_task("e", "2026-02-01T10:00:00.000Z", "five")})},
                {"listing_whole_after", 2}};
  EXPECT_EQ(apply(again)["listing_whole"], true) << "three rows logged";
  EXPECT_EQ(apply({{"inbox", rows}})["listing_whole"], false) << "the core's own rule";
}

}  // namespace
}  // namespace orvane::testing
