/*
 * Checks how a library file is judged, set aside and brought back from a daily snapshot. The tests
 * write bytes over the library path or open a store there, then call the safety functions on that
 * path. Recovery renames a damaged file and, where a snapshot was taken earlier, puts that in its
 * place. The names carry the date or time, so the fixture fixes both zone and clock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "rules/timefmt.h"
#include "seam/store.h"
#include "shell/safety.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/support/test_store_support.h"

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// A database header over a ruined schema page: damage the core still sets aside.
std::string damaged() { return std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a'); }

class SafetyTest : public store_testing::StoreFixture {
 protected:
  // A store::Store built without a path opens this same file, so a test can damage it here and
  // reopen it there.
  fs::path library() { return dir.file("velora.db"); }
  void add_task(store::Store& s) {
    store::NewTask t;
    // Relies on a fresh library having at least one list; front() on an empty result would be
    // undefined.
    t.genre_id = s.genres().front().id;
    t.title = "Read";
    s.add_task(t);
  }
  app_testing::ScopedTz tz_{"UTC"};
  // In UTC this instant gives the suffix 20250304-100000 for a file set aside and the name
  // velora-2025-03-04.db for a snapshot.
  timefmt_testing::ScopedClock clock_{"2025-03-04T10:00:00+00:00"};
};

TEST_F(SafetyTest, HealthCheckPassesMissingEmptyAndSoundFilesOnly) {
  EXPECT_TRUE(safety::is_healthy(library()));
  // SQLite takes a file of zero bytes for a new, empty database, so this isn't damage.
  write_file(library(), "");
  EXPECT_TRUE(safety::is_healthy(library()));
  // These bytes lack even the SQLite header. The damaged() file keeps a valid one, so the check
  // has to look past the first 16 bytes.
  write_file(library(), std::string(4096, 'x'));
  EXPECT_FALSE(safety::is_healthy(library()));
  write_file(library(), damaged());
  EXPECT_FALSE(safety::is_healthy(library()));
  fs::remove(library());
  { store::Store s; }
  EXPECT_TRUE(safety::is_healthy(library()));
}

TEST_F(SafetyTest, RecoveryWithoutSnapshotSetsTheFileAsideAndLeavesNone) {
  write_file(library(), damaged());
  // The write-ahead log has to move along with its database; left behind, it would lie beside
  // whatever file takes the path next.
  write_file(dir.file("velora.db-wal"), "w");
  const safety::Recovery r = safety::recover(library());
  ASSERT_TRUE(r.set_aside);
  EXPECT_EQ(r.set_aside->filename().string(), "velora.db.damaged-20250304-100000");
  EXPECT_TRUE(fs::exists(*r.set_aside));
  EXPECT_TRUE(fs::exists(r.set_aside->string() + "-wal"));
  EXPECT_FALSE(r.restored_from);
  EXPECT_FALSE(fs::exists(library()));
}

TEST_F(SafetyTest, DailySnapshotOncePerDayAndRecoveryRestoresIt) {
  {
    store::Store s;
    EXPECT_FALSE(safety::daily_snapshot(s.path(), timefmt::now_local()));  // no live task: no copy, no folder
    EXPECT_FALSE(fs::exists(safety::snapshot_dir(library())));
    add_task(s);
    s._flush_app_transaction();
    const auto first = safety::daily_snapshot(s.path(), timefmt::now_local());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, safety::snapshot_dir(library()) / "velora-2025-03-04.db");
    // The copy for this date exists by now, so the second call makes none and returns empty.
    EXPECT_FALSE(safety::daily_snapshot(s.path(), timefmt::now_local()));
    EXPECT_EQ(safety::snapshots(library()), std::vector<fs::path>{*first});
  }
  // The block above has closed the store, so the file is overwritten with no connection open on
  // it.
  write_file(library(), damaged());
  const safety::Recovery r = safety::recover(library());
  ASSERT_TRUE(r.restored_from);
  EXPECT_EQ(r.restored_from->filename().string(), "velora-2025-03-04.db");
  store::Store back;
  EXPECT_EQ(back.tasks().size(), 1u);
}

TEST_F(SafetyTest, SnapshotFailureReachesTheCaller) {
  store::Store s;
  add_task(s);
  s._flush_app_transaction();
  // A plain file takes the folder's place, so the copy can't be written. That must come out as an
  // exception, since an empty result means that no copy was due.
  write_file(safety::snapshot_dir(library()), "not a folder");
  EXPECT_ANY_THROW(safety::daily_snapshot(s.path(), timefmt::now_local()));
}

}  // namespace
