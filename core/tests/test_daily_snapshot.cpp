#include <gtest/gtest.h>

#include <algorithm>

#include "core/safety/locked_work_file.h"
#include "store_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;
namespace fs = std::filesystem;

class DailySnapshot : public StoreTest {
 protected:
  fs::path backups() { return dir / "backups"; }
  Json snapshot(Json args) { return value("safety.daily_snapshot", args); }
  // The error_code form makes a missing folder read as an empty list instead of throwing. Sorting
  // is needed because directory order is unspecified.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(backups(), ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  void touch(const std::string& name) { write_file(backups() / name, "x"); }
};

TEST_F(DailySnapshot, NoLiveTaskWritesNothingAndPrunesNothing) {
  std::string id = add_task("A");
  call("delete_task", {{"task_id", id}});
  fs::create_directories(backups());
  touch("velora-2026-01-01.db");
  // Keeping 0 would clear the folder if pruning ran, so the surviving file shows that the command
  // stopped earlier.
  EXPECT_EQ(snapshot({{"now", "2026-03-05T10:00:00+01:00"}, {"keep", 0}}), Json());
  EXPECT_EQ(names(), std::vector<std::string>{"velora-2026-01-01.db"});
}

TEST_F(DailySnapshot, OneCleanCopyPerDay) {
  add_task("A");
  // The feed address is planted in two places, the feed row and the cached calendar text in meta;
  // the copy may hold neither.
  ASSERT_TRUE(
      conn()
          .exec("INSERT INTO feeds (id, name, url) VALUES ('f', 'Uni', 'https://calendar.example/secret.ics');"
                "INSERT INTO meta (key, value) VALUES ('feed_ics:f', 'BEGIN:VCALENDAR https://calendar.example/x')")
          .ok());
  fs::create_directories(backups());
  touch("velora-2026-03-04.db.partial");
  touch("other.partial");
  // 23:30 at -08:00 is already 6 March in UTC, but the file is named after the date as written in
  // `now`.
  auto out = call("safety.daily_snapshot", {{"now", "2026-03-05T23:30:00-08:00"}});
  EXPECT_TRUE(out.events.empty());
  const fs::path expected = backups() / "velora-2026-03-05.db";
  EXPECT_EQ(Json::parse(out.result), expected.string());
  EXPECT_EQ(names(), (std::vector<std::string>{"other.partial", "velora-2026-03-05.db"}));
  const std::string bytes = read_file(expected);
  // Searching the raw bytes also covers pages that a query would not reach.
  EXPECT_EQ(bytes.find("calendar.example"), std::string::npos);
  auto copy = Connection::open_library_file(expected.string(), false);
  ASSERT_TRUE(copy.ok());
  EXPECT_EQ(query_int(*copy, "SELECT COUNT(*) FROM tasks"), 1);
  EXPECT_EQ(query_text(*copy, "SELECT name || '|' || url FROM feeds"), "Uni|");

  const auto before = fs::last_write_time(expected);
  // A second call for the same date answers null and does not rewrite the file.
  EXPECT_EQ(snapshot({{"now", "2026-03-05T08:00:00-08:00"}}), Json());
  EXPECT_EQ(fs::last_write_time(expected), before);
}

TEST_F(DailySnapshot, KeepPrunesTheOldest) {
  add_task("A");
  struct Case {
    Json keep;
    std::vector<std::string> left;
  };
  // Five older files and the new one make six. 2 keeps the newest two, 0 removes even the new one,
  // and -1 drops just the oldest. 7.0 exceeds the six, and the text "3" is not read as a number,
  // so both leave all of them.
  const Case cases[] = {
      {2, {"velora-2026-03-05.db", "velora-2026-03-06.db"}},
      {0, {}},
      {-1,
       {"velora-2026-03-02.db", "velora-2026-03-03.db", "velora-2026-03-04.db", "velora-2026-03-05.db",
        "velora-2026-03-06.db"}},
      {7.0,
       {"velora-2026-03-01.db", "velora-2026-03-02.db", "velora-2026-03-03.db", "velora-2026-03-04.db",
        "velora-2026-03-05.db", "velora-2026-03-06.db"}},
      {"3",
       {"velora-2026-03-01.db", "velora-2026-03-02.db", "velora-2026-03-03.db", "velora-2026-03-04.db",
        "velora-2026-03-05.db", "velora-2026-03-06.db"}},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case; a snapshot left for 6 March would otherwise stop the next one
    // from being written.
    fs::remove_all(backups());
    fs::create_directories(backups());
    for (int d = 1; d <= 5; ++d) touch("velora-2026-03-0" + std::to_string(d) + ".db");
    touch("velora-notes.txt");
    touch("notes.db");
    snapshot({{"now", "2026-03-06T09:00:00+01:00"}, {"keep", c.keep}});
    auto left = names();
    left.erase(std::remove(left.begin(), left.end(), "velora-notes.txt"), left.end());
    left.erase(std::remove(left.begin(), left.end(), "notes.db"), left.end());
    EXPECT_EQ(left, c.left) << json_write(c.keep);
    // The two extra files are the notes, which pruning must leave alone.
    EXPECT_EQ(names().size(), left.size() + 2) << json_write(c.keep);
  }
}

TEST_F(DailySnapshot, PruningTouchesOnlyDatedSnapshots) {
  add_task("A");
  fs::create_directories(backups());
  for (const char* name : {"velora-.db", "velora-0.db", "velora-notes.db", "velora-2026-02-30.db"}) touch(name);
  // Names without a real date do not count towards `keep`; 30 February does not exist, so that
  // file stays as well.
  snapshot({{"now", "2026-03-06T09:00:00+01:00"}, {"keep", 1}});
  EXPECT_EQ(names(), (std::vector<std::string>{"velora-.db", "velora-0.db", "velora-2026-02-30.db",
                                               "velora-2026-03-06.db", "velora-notes.db"}));
}

TEST_F(DailySnapshot, LeavesNoSideFileAndLeavesAnotherWritersPartialAlone) {
  add_task("A");
  fs::create_directories(backups());
  const fs::path other = backups() / "velora-2026-03-05.db.partial";
  {
    // A live writer of another day's snapshot holds its work file locked.
    auto held = LockedWorkFile::create(other);
    ASSERT_TRUE(held.ok());
    touch("velora-2026-03-01.db.partial-journal");
    EXPECT_TRUE(snapshot({{"now", "2026-03-06T09:00:00+01:00"}}).is_string());
    // The stray journal file is swept, while the locked partial stays.
    EXPECT_EQ(names(), (std::vector<std::string>{"velora-2026-03-05.db.partial", "velora-2026-03-06.db"}));
  }
  // Its writer gone, the next call sweeps it.
  snapshot({{"now", "2026-03-06T10:00:00+01:00"}});
  // Today's snapshot already exists, so this call writes none, yet it still sweeps.
  EXPECT_EQ(names(), std::vector<std::string>{"velora-2026-03-06.db"});
  auto copy = Connection::open_library_file((backups() / "velora-2026-03-06.db").string(), false);
  ASSERT_TRUE(copy.ok());
  // Delete mode needs no write-ahead log beside the file, and an empty free list means no unused
  // pages remain in the copy.
  EXPECT_EQ(query_text(*copy, "PRAGMA journal_mode"), "delete");
  EXPECT_EQ(query_int(*copy, "PRAGMA freelist_count"), 0);
}

TEST_F(DailySnapshot, FolderThatCannotBeMadeIsAnIoError) {
  add_task("A");
  write_file(backups(), "a file where the folder should be");
  EXPECT_EQ(fail("safety.daily_snapshot").kind, ErrorKind::Io);
}

}  // namespace
}  // namespace orvane
