#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/store/schema.h"
#include "sync_test_support.h"

namespace orvane::testing {
namespace {

const char* kNow = "2026-03-01T10:00:00+01:00";

class ListingChanges : public SyncTest {
 protected:
  Json keyed() { return Json::parse(call("listing.keyed", {{"now", kNow}}).result); }
  Json since(std::uint64_t after) { return Json::parse(call("changes.since", {{"after", after}, {"now", kNow}}).result); }
  static std::vector<std::string> ids(const Json& tasks) {
    std::vector<std::string> out;
    for (const auto& t : tasks) out.push_back(t["id"].get<std::string>());
    return out;
  }
  // A merge of one pulled task on an object of its own, as the program's merge worker runs one;
  // the object, or none when the merge failed.
  std::unique_ptr<Library> merge_elsewhere() {
    auto attached = library_attach(lib->path, "9.9.9");
    if (!attached.ok()) return nullptr;
    Json args = {{"user_id", "u1"},
                 {"now", kNow},
                 {"inbox", inbox_rows("tasks", {pulled_task("pulled", "2026-02-01T10:00:00.000Z", "from the phone")})}};
    if (!lib_call(**attached, "sync.apply", json_write(args)).ok()) return nullptr;
    return std::move(attached).value();
  }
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
    if (t["id"] == struck) EXPECT_EQ(t["strikes"], 1);
    if (t["id"] == edited) EXPECT_EQ(t["title"], "edited twice");
  }
  EXPECT_GT(changes["at"].get<std::uint64_t>(), at);
  EXPECT_EQ(since(changes["at"].get<std::uint64_t>())["tasks"], Json::array());
  (void)kept;

  call("update_genre", {{"genre_id", school()}, {"name", "Uni"}});
  const Json lists = since(changes["at"].get<std::uint64_t>());
  ASSERT_TRUE(lists["genres"].is_array());
  EXPECT_EQ(lists["genres"], value("genres"));
}

// A merge on an object of its own, as the program's merge worker runs it, is journaled too.
TEST_F(ListingChanges, AnotherObjectsWritesOnTheFileAreJournaled) {
  const std::uint64_t at = keyed()["at"].get<std::uint64_t>();
  ASSERT_TRUE(merge_elsewhere());
  const Json changes = since(at);
  EXPECT_EQ(changes["whole"], false);
  EXPECT_EQ(ids(changes["tasks"]), std::vector<std::string>{"pulled"});
}

// The merge's object folds the log back and cuts it after a reader has read: the reader's view of
// the file moves, but a checkpoint of this process is no other program's write.
TEST_F(ListingChanges, ACheckpointThatCutsTheLogIsNoWriteOfAnotherProgram) {
  add_task("before");
  std::unique_ptr<Library> attached = merge_elsewhere();
  ASSERT_TRUE(attached);
  const std::uint64_t at = keyed()["at"].get<std::uint64_t>();
  ASSERT_TRUE(library_checkpoint(*attached).ok());
  const std::string added = add_task("after");
  const Json changes = since(at);
  EXPECT_EQ(changes["whole"], false);
  EXPECT_EQ(ids(changes["tasks"]), std::vector<std::string>{added});
}

// A reader told to read everything again: the journal no longer reaches back, holds more than is
// worth reading row by row, or a writer it cannot see changed the file.
TEST_F(ListingChanges, AReaderReadsEverythingAgainWhenTheJournalCannotSay) {
  std::uint64_t at = keyed()["at"].get<std::uint64_t>();
  write_elsewhere("UPDATE tasks SET title = 'x'");
  write_elsewhere("INSERT INTO meta(key, value) VALUES ('elsewhere', '1')");
  Json changes = since(at);
  EXPECT_EQ(changes["whole"], true);
  EXPECT_FALSE(changes.contains("tasks"));
  at = changes["at"].get<std::uint64_t>();
  EXPECT_EQ(since(at)["whole"], false) << "once read again, the journal holds";

  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
       "INSERT INTO tasks (id, genre_id, title, description, minutes, created_at, sort_order, completed) "
       "SELECT 'bulk-' || i, '" + personal() + "', 'Bulk', '', 30, '2026-01-01T09:00:00+00:00', i, 0 FROM n");
  EXPECT_EQ(since(at)["whole"], true);
  EXPECT_EQ(fail("changes.since", {{"after", -1}}).display(), "bad arguments: 'after' must be a whole number of at least 0");
}

}  // namespace
}  // namespace orvane::testing
