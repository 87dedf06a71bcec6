#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/store/schema.h"
#include "core/store/stepped_write.h"
#include "sync_test_support.h"

namespace orvane::testing {
namespace {

const char* kNow = "2026-03-01T10:00:00+01:00";
const char* kGone = "'2026-03-01T09:00:00.000Z'";

class ListingChanges : public SyncTest {
 public:
  using StoreTest::call;
  using StoreTest::conn;
  using StoreTest::lib;

 protected:
  Json keyed() { return Json::parse(call("listing.keyed", {{"now", kNow}}).result); }
  Json since(std::uint64_t after) {
    return Json::parse(call("changes.since", {{"after", after}, {"now", kNow}}).result);
  }
  static std::vector<std::string> ids(const Json& tasks) {
    std::vector<std::string> out;
    for (const auto& t : tasks) out.push_back(t["id"].get<std::string>());
    return out;
  }
  // A reader's listing kept as the program keeps it: whole once, then what changed.
  struct TakenIn {
    std::uint64_t at = 0;
    Json genres;
    std::map<std::string, Json> tasks;  // each task with its place
  };
  static std::map<std::string, Json> tasks_of(const Json& listing) {
    std::map<std::string, Json> out;
    for (std::size_t i = 0; i < listing["tasks"].size(); ++i)
      out[listing["tasks"][i]["id"].get<std::string>()] = Json::array({listing["tasks"][i], listing["places"][i]});
    return out;
  }
  static Json read_on(Library& reader, const std::string& method, const Json& args) {
    auto out = lib_call(reader, method, json_write(args));
    EXPECT_TRUE(out.ok()) << method;
    return out.ok() ? Json::parse(out->result) : Json::object();
  }
  TakenIn read_whole(Library* reader = nullptr) {
    const Json listing = read_on(reader ? *reader : *lib, "listing.keyed", {{"now", kNow}});
    return {listing["at"].get<std::uint64_t>(), listing["genres"], tasks_of(listing)};
  }
  // Takes in what changed after `after` (the listing's number unless given); false when told to
  // read everything again.
  bool take_in(TakenIn& taken, Library* reader = nullptr, bool leave_merges = false,
               std::optional<std::uint64_t> after = std::nullopt) {
    Library& on = reader ? *reader : *lib;
    const Json changes = read_on(on, "changes.since",
                                 {{"after", after.value_or(taken.at)}, {"leave_merges", leave_merges}, {"now", kNow}});
    if (changes["whole"] == true) {
      taken = read_whole(&on);
      return false;
    }
    if (!changes["genres"].is_null()) taken.genres = changes["genres"];
    for (const auto& id : changes["gone"]) taken.tasks.erase(id.get<std::string>());
    for (auto& [id, task] : tasks_of(changes)) taken.tasks[id] = task;
    taken.at = changes["at"].get<std::uint64_t>();
    return true;
  }
  static void expect_equal(const TakenIn& taken, const TakenIn& fresh) {
    EXPECT_EQ(taken.genres, fresh.genres);
    EXPECT_EQ(taken.tasks, fresh.tasks);
    EXPECT_EQ(taken.at, fresh.at);
  }

 public:
  // Writes through a connection of its own, as another program would.
  void write_elsewhere(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(lib->path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
};

// The keyed listing is the listing, and its places put the tasks in the listing's order.
TEST_F(ListingChanges, TheKeyedListingIsTheListingWithPlacesInItsOrder) {
  for (int i = 0; i < 6; ++i) add_task("t" + std::to_string(i));
  // Equal positions and creation times: only the row id tells them apart.
  exec("UPDATE tasks SET sort_order = 3, created_at = '2026-01-01T09:00:00+00:00'");
  const std::string done = add_task("done");
  call("toggle_complete", {{"task_id", done}, {"now", kNow}});
  const Json listing = keyed();
  EXPECT_EQ(listing["tasks"], Json::parse(call("tasks", {{"now", kNow}}).result));
  EXPECT_EQ(listing["genres"], value("genres"));
  ASSERT_EQ(listing["places"].size(), listing["tasks"].size());
  std::vector<std::tuple<bool, std::int64_t, std::string, std::int64_t>> keys;
  for (std::size_t i = 0; i < listing["tasks"].size(); ++i) {
    const Json& t = listing["tasks"][i];
    const Json& place = listing["places"][i];
    keys.emplace_back(t["completed"].get<bool>(), t["sort_order"].get<std::int64_t>(), place[1].get<std::string>(),
                      place[0].get<std::int64_t>());
  }
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(ids(listing["tasks"]).back(), done);
}

TEST_F(ListingChanges, WhatChangedAfterANumberIsReadAsRowsWithTheirPlaces) {
  const std::string kept = add_task("kept");
  const std::string edited = add_task("edited");
  const std::string deleted = add_task("deleted");
  const std::string struck = add_task("struck", {{"due_at", "2026-03-02T09:00:00+01:00"}});
  const std::uint64_t at = keyed()["at"].get<std::uint64_t>();
  EXPECT_EQ(since(at)["tasks"], Json::array()) << "nothing since";

  call("update_task", {{"task_id", edited}, {"title", "edited twice"}, {"now", kNow}});
  call("delete_task", {{"task_id", deleted}, {"now", kNow}});
  call("reschedule_one_week", {{"task_id", struck}, {"now", kNow}});
  const std::string added = add_task("added");
  const Json changes = since(at);
  EXPECT_EQ(changes["whole"], false);
  EXPECT_EQ(changes["genres"], nullptr);
  std::vector<std::string> changed = ids(changes["tasks"]);
  std::sort(changed.begin(), changed.end());
  std::vector<std::string> expected = {edited, struck, added};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(changed, expected) << "the strike changes its task's count";
  EXPECT_EQ(changes["gone"], Json::array({deleted}));
  EXPECT_EQ(changes["places"].size(), changes["tasks"].size());
  for (const auto& t : changes["tasks"]) {
    if (t["id"] == struck) {
      EXPECT_EQ(t["strikes"], 1);
    }
    if (t["id"] == edited) {
      EXPECT_EQ(t["title"], "edited twice");
    }
  }
  EXPECT_GT(changes["at"].get<std::uint64_t>(), at);
  EXPECT_EQ(since(changes["at"].get<std::uint64_t>())["tasks"], Json::array());
  (void)kept;

  call("update_genre", {{"genre_id", school()}, {"name", "Uni"}});
  const Json lists = since(changes["at"].get<std::uint64_t>());
  ASSERT_TRUE(lists["genres"].is_array());
  EXPECT_EQ(lists["genres"], value("genres"));
}

// A reader told to read everything again: the log no longer reaches back, holds more than is
// worth reading row by row, or the number is past the newest (another file's).
TEST_F(ListingChanges, AReaderReadsEverythingAgainWhenTheLogCannotSay) {
  const std::uint64_t at = keyed()["at"].get<std::uint64_t>();
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
      "INSERT INTO tasks (id, genre_id, title, description, minutes, created_at, sort_order, completed) "
      "SELECT 'bulk-' || i, '" +
      personal() + "', 'Bulk', '', 30, '2026-01-01T09:00:00+00:00', i, 0 FROM n");
  Json changes = since(at);
  EXPECT_EQ(changes["whole"], true);
  EXPECT_FALSE(changes.contains("tasks"));
  const std::uint64_t now_at = changes["at"].get<std::uint64_t>();
  EXPECT_EQ(since(now_at)["whole"], false);
  EXPECT_EQ(since(now_at + 1)["whole"], true);
  // What every reader has read is pruned by the next write; one further behind reads everything.
  call("update_task", {{"task_id", "bulk-1"}, {"title", "one"}, {"now", kNow}});
  EXPECT_EQ(since(at + 1)["whole"], true);
  EXPECT_EQ(ids(since(now_at)["tasks"]), std::vector<std::string>{"bulk-1"});
  EXPECT_EQ(fail("changes.since", {{"after", -1}}).display(),
            "bad arguments: 'after' must be a whole number of at least 0");
}

// A whole reading asked to stand above a number takes a fresh one past it where the log stands at
// or below it (a file put back, a log begun again), and none where the log is past it already;
// readers pass over the mark, and the rows after it are numbered on from it. A number the log
// cannot hold writes nothing.
TEST_F(ListingChanges, AWholeReadingAboveANumberTakesAFreshOne) {
  const std::uint64_t at = keyed()["at"].get<std::uint64_t>();
  EXPECT_GT(at, 0u);  // every file's log has a number, which no reader holds for "nothing read"
  const auto keyed_above = [&](const Json& above) { return value("listing.keyed", {{"above", above}, {"now", kNow}}); };
  EXPECT_EQ(keyed_above(at + 50)["at"], at + 51);
  EXPECT_EQ(keyed_above(0)["at"], at + 51) << "the log is past it already: no mark";
  EXPECT_EQ(keyed_above(at + 51)["at"], at + 52);
  const Json passed = since(at);
  EXPECT_EQ(passed["whole"], false);
  EXPECT_EQ(passed["at"], at + 52);
  EXPECT_TRUE(passed["genres"].is_null());
  EXPECT_TRUE(passed["tasks"].empty());
  EXPECT_TRUE(passed["gone"].empty());
  const std::string added = add_task("after the mark");
  const Json later = since(at + 52);
  EXPECT_EQ(ids(later["tasks"]), std::vector<std::string>{added});
  EXPECT_GT(later["at"].get<std::uint64_t>(), at + 52);
  const std::string before = dump();
  const std::int64_t newest = number("SELECT max(seq) FROM change_log");
  for (const Json& bad : {Json(-1), Json("1"), Json(std::numeric_limits<std::int64_t>::max())})
    fail("listing.keyed", {{"above", bad}, {"now", kNow}});
  EXPECT_EQ(number("SELECT max(seq) FROM change_log"), newest);
  EXPECT_EQ(dump(), before);
}

// A file whose log is numbered near the end of its numbers starts its log again when opened:
// numbers go on growing, and a reader holding one past the new newest reads whole.
TEST_F(ListingChanges, ALogNumberedNearItsEndStartsAgain) {
  const std::uint64_t at = keyed()["at"].get<std::uint64_t>();
  exec("INSERT INTO change_log(seq, tbl, row, op) VALUES (9223372036854775807, 2, 0, 5)");
  exec("INSERT INTO change_log_long_ends(seq) VALUES (9223372036854775807)");
  ASSERT_TRUE(db_migrate(lib->conn).ok());
  EXPECT_EQ(number("SELECT count(*) FROM change_log_long_ends"), 0);
  const std::uint64_t again = keyed()["at"].get<std::uint64_t>();
  EXPECT_EQ(again, 1u);
  EXPECT_EQ(since(at + 5)["whole"], true);
  const std::string added = add_task("counted on");
  EXPECT_EQ(ids(since(again)["tasks"]), std::vector<std::string>{added});
}

// The log keeps what the readers of this process have not read, and the newest row: numbers
// never go back. A command prunes one batch of what every reader has read, and a long write's
// end one more; a reader behind keeps its rows, and one that read none of them reads everything.
TEST_F(ListingChanges, TheLogIsPrunedToTheOldestReader) {
  const auto oldest = [&] { return number("SELECT min(seq) FROM change_log"); };
  keyed();
  auto other = library_attach(lib->path, "9.9.9");
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(lib_call(**other, "listing.keyed", json_write(Json{{"now", kNow}})).ok());
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
      "INSERT INTO tasks (id, genre_id, title, created_at, sort_order) "
      "SELECT 'bulk-' || i, '" +
      personal() + "', 'Bulk', '2026-01-01T09:00:00+00:00', i FROM n");
  const std::uint64_t newest = keyed()["at"].get<std::uint64_t>();
  const CallOutput held = call("update_task", {{"task_id", "bulk-1"}, {"title", "one"}, {"now", kNow}});
  EXPECT_EQ(oldest(), 1) << "the other object has read none of it";
  EXPECT_EQ(std::count(held.events.begin(), held.events.end(), "log_backlog"), 0);
  other->reset();
  const CallOutput pruned = call("update_task", {{"task_id", "bulk-2"}, {"title", "two"}, {"now", kNow}});
  EXPECT_EQ(oldest(), 1 + kPruneBatch) << "one batch";
  EXPECT_EQ(std::count(pruned.events.begin(), pruned.events.end(), "log_backlog"), 1) << "more than a batch is left";
  {
    SteppedWrite write(*lib, {});
    ASSERT_TRUE(write.begin().ok());
    ASSERT_TRUE(write.commit().ok());
  }
  EXPECT_EQ(oldest(), 1 + 2 * kPruneBatch);
  EXPECT_EQ(ids(since(newest)["tasks"]), (std::vector<std::string>{"bulk-1", "bulk-2"}));
  exec("DELETE FROM change_log WHERE seq < (SELECT max(seq) FROM change_log)");
  call("update_task", {{"task_id", "bulk-3"}, {"title", "three"}, {"now", kNow}});
  EXPECT_GT(keyed()["at"].get<std::uint64_t>(), newest + 2);
  EXPECT_EQ(since(newest - 1)["whole"], true);
}

// After a sync's merge of a hundred thousand rows, once every reader has read past them, no
// command's commit carries more than one batch of the log, nor fills the log to its automatic
// checkpoint; the backlog goes over the next commands, and each says whether more is left.
TEST_F(ListingChanges, AfterALargeLongWriteEachCommandPrunesOneBatch) {
  keyed();
  {
    auto merge = library_attach(lib->path, "9.9.9");
    ASSERT_TRUE(merge.ok());
    SteppedWrite write(**merge, {});
    ASSERT_TRUE(write.begin().ok());
    ASSERT_TRUE((*merge)->conn
                    .exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                          "INSERT INTO tasks (id, genre_id, title, created_at, sort_order) "
                          "SELECT 'bulk-' || i, '" +
                          personal() + "', 'Bulk', '2026-01-01T09:00:00+00:00', i FROM n")
                    .ok());
    ASSERT_TRUE(write.commit().ok());
  }
  // The reader reads past the merge once, then reads on from where it stands.
  std::uint64_t at = keyed()["at"].get<std::uint64_t>();
  const auto rows = [&] { return number("SELECT count(*) FROM change_log"); };
  const auto newest = [&] { return number("SELECT max(seq) FROM change_log"); };
  ASSERT_GT(rows(), 100000);
  int commands = 0;
  bool backlog = true;
  for (; backlog && commands < 100; ++commands) {
    ASSERT_TRUE(library_truncate_log(*lib).ok());
    const std::int64_t before = rows(), logged_before = newest();
    const CallOutput out =
        call("update_task", {{"task_id", "bulk-" + std::to_string(commands + 1)}, {"title", "t"}, {"now", kNow}});
    const std::int64_t removed = before + (newest() - logged_before) - rows();
    EXPECT_LE(removed, kPruneBatch) << "command " << commands;
    EXPECT_LT(lib->turns->log_frames(), kCheckpointFrames) << "command " << commands;
    backlog = std::count(out.events.begin(), out.events.end(), "log_backlog") > 0;
    at = since(at)["at"].get<std::uint64_t>();
  }
  EXPECT_FALSE(backlog);
  EXPECT_GE(commands, 50) << "a batch a command";
  EXPECT_LT(rows(), 2 * kPruneBatch);
}

// The backlog goes on an object of its own, a few batches a call, as far as every reader has
// read and never while a long write runs; a bad count changes nothing.
TEST_F(ListingChanges, ABacklogIsPrunedInBatchesOnAnObjectOfItsOwn) {
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) "
      "INSERT INTO tasks (id, genre_id, title, created_at, sort_order) "
      "SELECT 'bulk-' || i, '" +
      personal() + "', 'Bulk', '2026-01-01T09:00:00+00:00', i FROM n");
  const std::uint64_t at = keyed()["at"].get<std::uint64_t>();
  auto pruner = library_attach(lib->path, "9.9.9");
  ASSERT_TRUE(pruner.ok());
  const auto prune = [&](const Json& args) {
    auto out = lib_call(**pruner, "library.prune_log", json_write(args));
    EXPECT_TRUE(out.ok());
    return out.ok() ? Json::parse(out->result) : Json();
  };
  const Json two = prune({{"batches", 2}});
  EXPECT_EQ(two["removed"], 2 * kPruneBatch);
  EXPECT_GE(two["left"].get<std::int64_t>(), kPruneBatch);
  {
    auto merge = library_attach(lib->path, "9.9.9");
    ASSERT_TRUE(merge.ok());
    SteppedWrite write(**merge, {});
    ASSERT_TRUE(write.begin().ok());
    EXPECT_EQ(prune({{"batches", 5}})["removed"], 0) << "a long write leaves the log to its readers";
    write.roll_back();
  }
  const Json rest = prune({{"batches", 1000}});
  EXPECT_GT(rest["removed"].get<std::int64_t>(), 0);
  EXPECT_LT(rest["left"].get<std::int64_t>(), 2000);
  EXPECT_LT(number("SELECT count(*) FROM change_log"), 2000);
  EXPECT_EQ(since(at)["whole"], false) << "what the reader holds is still named";
  const std::string before = dump();
  const std::int64_t logged = number("SELECT count(*) FROM change_log");
  for (const Json& args : {Json::object(), Json{{"batches", 0}}, Json{{"batches", 1001}}, Json{{"batches", "2"}},
                           Json{{"batches", 1.5}}, Json{{"batches", std::numeric_limits<std::uint64_t>::max()}}}) {
    auto out = lib_call(**pruner, "library.prune_log", json_write(args));
    ASSERT_FALSE(out.ok()) << args.dump();
    EXPECT_EQ(out.error().display(), "bad arguments: 'batches' must be a whole number from 1 to 1000");
  }
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(number("SELECT count(*) FROM change_log"), logged);
}

// Every writer of the file, every kind of write: the listing a reader takes in through the
// changes equals a fresh reading, without reading everything again.
struct Writer {
  const char* name;
  void (*write)(ListingChanges& test, const std::string& sql);
};

void PrintTo(const Writer& w, std::ostream* out) { *out << w.name; }

class ListingChangesByWriter : public ListingChanges, public ::testing::WithParamInterface<Writer> {
 public:
  std::unique_ptr<Library> other;  // another object on the file
  void other_runs(const std::string& method, const Json& args) {
    ASSERT_TRUE(lib_call(*other, method, json_write(args)).ok()) << method;
  }
};

TEST_P(ListingChangesByWriter, TheListingTakenInEqualsAFreshReading) {
  auto attached = library_attach(lib->path, "9.9.9");
  ASSERT_TRUE(attached.ok());
  other = std::move(attached).value();
  exec("INSERT INTO genres (id, name, color, sort_order, deleted_at) VALUES ('old', 'Old', '#112233', 9, " +
       std::string(kGone) + ")");
  exec("INSERT INTO tasks (id, genre_id, title, created_at, sort_order) VALUES ('a', '" + personal() +
       "', 'A', '2026-01-01T09:00:00+00:00', 1), ('b', '" + personal() + "', 'B', '2026-01-01T09:00:00+00:00', 2)");
  exec("INSERT INTO strikes (id, task_id, created_at) VALUES ('k1', 'a', '2026-01-02T09:00:00+00:00')");
  TakenIn taken = read_whole();
  const std::vector<std::pair<const char*, std::string>> writes = {
      {"add", "INSERT INTO tasks (id, genre_id, title, created_at, sort_order) VALUES ('n', '" + personal() +
                  "', 'New', '2026-01-03T09:00:00+00:00', 3)"},
      {"rename", "UPDATE tasks SET title = 'Renamed' WHERE id = 'a'"},
      {"tick", "UPDATE tasks SET completed = 1, completed_at = '2026-03-01T10:00:00+01:00' WHERE id = 'b'"},
      {"delete", "UPDATE tasks SET deleted_at = " + std::string(kGone) + " WHERE id = 'b'"},
      {"move", "UPDATE tasks SET genre_id = '" + school() + "' WHERE id = 'a'"},
      {"a strike moved to another task", "UPDATE strikes SET task_id = 'n' WHERE id = 'k1'"},
      {"a list revived", "UPDATE genres SET deleted_at = NULL WHERE id = 'old'"},
      {"a list renamed", "UPDATE genres SET name = 'Older' WHERE id = 'old'"},
      {"a row removed outright", "DELETE FROM tasks WHERE id = 'a'"},
  };
  for (const auto& [what, sql] : writes) {
    SCOPED_TRACE(what);
    GetParam().write(*this, sql);
    EXPECT_TRUE(take_in(taken)) << "read everything again";
    expect_equal(taken, read_whole());
  }
}

// Writes through a connection of its own, as another program would.
void program_writes(ListingChanges& test, const std::string& sql) { test.write_elsewhere(sql); }

INSTANTIATE_TEST_SUITE_P(
    Writers, ListingChangesByWriter,
    ::testing::Values(
        Writer{"ThisObject", [](ListingChanges& t, const std::string& sql) { ASSERT_TRUE(t.conn().exec(sql).ok()); }},
        Writer{"AnotherObject",
               [](ListingChanges& t, const std::string& sql) {
                 ASSERT_TRUE(static_cast<ListingChangesByWriter&>(t).other->conn.exec(sql).ok());
               }},
        Writer{"ALongWriteOfAnotherObject",
               [](ListingChanges& t, const std::string& sql) {
                 Library& other = *static_cast<ListingChangesByWriter&>(t).other;
                 SteppedWrite write(other, {});
                 ASSERT_TRUE(write.begin().ok());
                 ASSERT_TRUE(other.conn.exec(sql).ok());
                 ASSERT_TRUE(write.commit().ok());
               }},
        Writer{"AnotherProgram", program_writes},
        Writer{"AnotherProgramWhileAnotherObjectWrites",
               [](ListingChanges& t, const std::string& sql) {
                 program_writes(t, sql);
                 static_cast<ListingChangesByWriter&>(t).other_runs("set_meta", {{"key", "theme"}, {"value", sql}});
               }},
        Writer{"AnotherProgramAndTheLogCut",
               [](ListingChanges& t, const std::string& sql) {
                 program_writes(t, sql);
                 ASSERT_TRUE(library_truncate_log(*t.lib).ok());
               }},
        Writer{"AnotherProgramAndAFeedCommandOfTheReader",
               [](ListingChanges& t, const std::string& sql) {
                 program_writes(t, sql);
                 t.call("feeds.remove", {{"id", "no-such-feed"}});
               }}),
    [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

// How the merge of the random run below ends.
enum class MergeEnd { PullsRows, PullsNothing, FailsInItsLastStep };

void PrintTo(MergeEnd end, std::ostream* out) {
  *out << (end == MergeEnd::PullsRows ? "pulls rows" : end == MergeEnd::PullsNothing ? "pulls nothing" : "fails in its last step");
}

class ListingChangesThroughAMerge : public ListingChanges, public ::testing::WithParamInterface<MergeEnd> {};

// A seeded run of writes from several connections while a merge is held at its steps. After
// every step a reader that takes in what changed holds what a fresh reading holds; one that
// leaves the merge out (as the window does while it runs) holds the same without the merge's
// lists and tasks, and all of it at its first reading once the merge has ended, however it
// ended.
TEST_P(ListingChangesThroughAMerge, ReadersHoldAFreshReadingThroughARandomRunOfWriters) {
  const MergeEnd end_kind = GetParam();
  std::mt19937 random(160);
  // Made before any reader: a change of the schema makes readers read whole.
  if (end_kind == MergeEnd::FailsInItsLastStep)
    for (const char* when : {"INSERT", "UPDATE"})
      exec(std::string("CREATE TRIGGER refuse_cursors_") + when + " BEFORE " + when +
           " ON meta WHEN NEW.key = 'sync_cursors' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto attached = library_attach(lib->path, "9.9.9");
  ASSERT_TRUE(attached.ok());
  std::unique_ptr<Library> window = std::move(attached).value();
  attached = library_attach(lib->path, "9.9.9");
  ASSERT_TRUE(attached.ok());
  std::unique_ptr<Library> other = std::move(attached).value();
  sqlite3* program = nullptr;
  ASSERT_EQ(sqlite3_open(lib->path.c_str(), &program), SQLITE_OK);
  sqlite3_busy_timeout(program, 5000);
  exec("INSERT INTO genres (id, name, color, sort_order, deleted_at) VALUES ('old', 'Old', '#112233', 9, " +
       std::string(kGone) + ")");
  std::vector<std::string> tasks, strikes;
  for (int i = 0; i < 6; ++i) {
    tasks.push_back("a" + std::to_string(i));
    exec("INSERT INTO tasks (id, genre_id, title, created_at, sort_order) VALUES ('" + tasks.back() + "', '" +
         (i % 2 ? school() : personal()) + "', 'A', '2026-01-01T09:00:00+00:00', " + std::to_string(i % 3) + ")");
  }
  for (int i = 0; i < 3; ++i) {
    strikes.push_back("k" + std::to_string(i));
    exec("INSERT INTO strikes (id, task_id, created_at) VALUES ('" + strikes.back() + "', 'a" + std::to_string(i) +
         "', '2026-01-02T09:00:00+00:00')");
  }
  Json pulled = Json::array();
  for (int i = 0; i < 8; ++i) {
    Json t = pulled_task("p" + std::to_string(i), "2026-02-01T10:00:00.000Z", "pulled");
    if (i % 2) t["genre_id"] = "remote";
    pulled.push_back(std::move(t));
  }
  Json inbox = inbox_rows("genres", {{{"id", "remote"},
                                      {"name", "Remote"},
                                      {"color", "#000000"},
                                      {"sort_order", 0},
                                      {"updated_at", "2026-02-01T10:00:00.000Z"},
                                      {"deleted_at", nullptr}}});
  inbox["rows"]["tasks"] = pulled;
  if (end_kind == MergeEnd::PullsNothing) inbox = inbox_rows("tasks", Json::array());

  TakenIn plain = read_whole();
  TakenIn leaving = read_whole(window.get());
  const std::uint64_t leaving_from = leaving.at;
  std::atomic<bool> merged{false};
  bool landed = false;
  hold_merges(true);
  MergeOnWorker merge(lib->path, {{"inbox", inbox}, {"step_rows", 1}}, [&] { merged = true; });
  wait_for_held_merge();
  const auto held_is = [&](int at_hold) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!merged && value("test.merges_at_hold") != at_hold) {
      ASSERT_LT(std::chrono::steady_clock::now(), until);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  const auto list = [&] { return random() % 2 ? personal() : school(); };
  for (int step = 0; step < 60; ++step) {
    const std::string n = std::to_string(step);
    std::string sql;
    switch (random() % 12) {
      case 0:
      case 11:
        if (merged) continue;
        hold_merges(false);  // a step or more of the merge
        held_is(0);
        hold_merges(true);
        held_is(1);
        break;
      case 1:
        tasks.push_back("n" + n);
        sql = "INSERT INTO tasks (id, genre_id, title, created_at, sort_order) VALUES ('n" + n + "', '" + list() +
              "', 'New', '2026-01-03T09:00:00+00:00', " + std::to_string(random() % 3) + ")";
        break;
      case 2: sql = "UPDATE tasks SET title = 'T" + n + "' WHERE id = '" + pick(tasks) + "'"; break;
      case 3: sql = "UPDATE tasks SET completed = 1 - coalesce(completed, 0) WHERE id = '" + pick(tasks) + "'"; break;
      case 4:
        sql = "UPDATE tasks SET deleted_at = CASE WHEN deleted_at IS NULL THEN " + std::string(kGone) +
              " END WHERE id = '" + pick(tasks) + "'";
        break;
      case 5: sql = "UPDATE tasks SET genre_id = '" + list() + "' WHERE id = '" + pick(tasks) + "'"; break;
      case 6: sql = "UPDATE strikes SET task_id = '" + pick(tasks) + "' WHERE id = '" + pick(strikes) + "'"; break;
      case 7:
        strikes.push_back("s" + n);
        sql = "INSERT INTO strikes (id, task_id, created_at) VALUES ('s" + n + "', '" + pick(tasks) +
              "', '2026-01-04T09:00:00+00:00')";
        break;
      case 8:
        sql = "UPDATE genres SET deleted_at = CASE WHEN deleted_at IS NULL THEN " + std::string(kGone) +
              " END WHERE id = 'old'";
        break;
      case 9: sql = "UPDATE genres SET name = 'L" + n + "' WHERE id IN ('old', '" + list() + "')"; break;
      case 10: {
        if (tasks.size() < 3) continue;
        const std::string gone = pick(tasks);
        std::erase(tasks, gone);
        sql = "DELETE FROM strikes WHERE task_id = '" + gone + "'; DELETE FROM tasks WHERE id = '" + gone + "'";
      }
    }
    if (!sql.empty()) {
      SCOPED_TRACE(sql);
      switch (random() % 3) {
        case 0: ASSERT_TRUE(lib->conn.exec(sql).ok()); break;
        case 1: ASSERT_TRUE(other->conn.exec(sql).ok()); break;
        default: ASSERT_EQ(sqlite3_exec(program, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      }
      if (random() % 4 == 0) {
        ASSERT_TRUE(library_truncate_log(*lib).ok());
      }
    }
    SCOPED_TRACE("step " + n);
    EXPECT_TRUE(take_in(plain));
    expect_equal(plain, read_whole());
    if (landed) {
      EXPECT_TRUE(take_in(leaving, window.get()));
      expect_equal(leaving, read_whole());
      continue;
    }
    if (merged) {
      // Its first reading once the merge has ended reads on from where it began leaving, to a
      // number past the merge's end (logged however it ended) and so past every one it held.
      const std::uint64_t before = leaving.at;
      EXPECT_TRUE(take_in(leaving, window.get(), true));
      EXPECT_GT(leaving.at, before);
      EXPECT_GT(number("SELECT count(*) FROM change_log_long_ends WHERE seq > " + std::to_string(leaving_from)), 0);
      expect_equal(leaving, read_whole());
      landed = true;
      continue;
    }
    EXPECT_TRUE(take_in(leaving, window.get(), true));
    TakenIn without_merge = read_whole();
    std::erase_if(without_merge.tasks, [](const auto& t) { return t.first.starts_with("p"); });
    std::erase_if(without_merge.genres.get_ref<Json::array_t&>(), [](const Json& g) { return g["id"] == "remote"; });
    EXPECT_EQ(leaving.tasks, without_merge.tasks);
    EXPECT_EQ(leaving.genres, without_merge.genres);
  }
  hold_merges(false);
  EXPECT_EQ(merge.join().empty(), end_kind != MergeEnd::FailsInItsLastStep);
  sqlite3_close(program);
  EXPECT_TRUE(take_in(leaving, window.get(), true));
  expect_equal(leaving, read_whole());
  if (end_kind == MergeEnd::FailsInItsLastStep)
    EXPECT_GT(number("SELECT count(*) FROM tasks WHERE id LIKE 'p%'"), 0) << "its committed steps stay";
}

INSTANTIATE_TEST_SUITE_P(EachEnd, ListingChangesThroughAMerge,
                         ::testing::Values(MergeEnd::PullsRows, MergeEnd::PullsNothing,
                                           MergeEnd::FailsInItsLastStep),
                         [](const ::testing::TestParamInfo<MergeEnd>& info) {
                           switch (info.param) {
                             case MergeEnd::PullsRows: return std::string("PullsRows");
                             case MergeEnd::PullsNothing: return std::string("PullsNothing");
                             case MergeEnd::FailsInItsLastStep: return std::string("FailsInItsLastStep");
                           }
                           return std::string();
                         });

}  // namespace
}  // namespace orvane::testing
