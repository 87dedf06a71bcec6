/*
 * Checks what opening a library does to the copies lying beside it and in its backups folder.
 * Copies recognised by name lose their feed addresses, copies with nothing to remove keep every
 * byte, and unfinished snapshots are deleted. Each test lays out files in a temporary folder,
 * opens "x.db" there and then reads the files back as raw bytes.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace orvane {
namespace {

using namespace orvane::testing;
namespace fs = std::filesystem;

// Put into the copies and later searched for in their bytes, so one distinct text serves every
// test.
const std::string kAddress = "https://calendar.example.test/private/token-123.ics";

// A copy of a library as an old snapshot or set-aside file would be, holding a feed address.
void make_copy_with_address(const fs::path& p) {
  exec_sql(p,
           "CREATE TABLE feeds (id TEXT PRIMARY KEY, url TEXT NOT NULL DEFAULT '', updated_at TEXT, dirty INTEGER);"
           "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT); CREATE TABLE tasks (id TEXT);"
           "CREATE TABLE genres (id TEXT); INSERT INTO feeds VALUES ('f', '" +
               kAddress + "', 's', 0);");
}

TEST(LibraryCopies, CandidatesAreCleanedAtOpen) {
  TempDir dir;
  fs::create_directories(dir / "backups");
  // A library in place: the copies beside it are no recovery still to finish.
  ASSERT_TRUE(open_library(dir / "x.db"));
  // One name of each kind that is cleaned: a damaged file set aside, a copy from before an upgrade
  // and a dated snapshot.
  const std::vector<std::string> cleaned = {"x.db.damaged-20260101-120000", "x.db.pre-1.7-schema3.bak",
                                            "backups/velora-2026-01-01.db"};
  // Near misses: two names that end in "-wal", a set-aside file of another library "y.db", and a
  // file in backups without the snapshot name.
  const std::vector<std::string> untouched = {"x.db.damaged-20260102-000000-wal", "x.db.pre-1.6-schema2.bak-wal",
                                              "y.db.damaged-1", "backups/notes.db"};
  for (const auto& name : cleaned) make_copy_with_address(dir / name);
  for (const auto& name : untouched) make_copy_with_address(dir / name);
  // Another program's database, set aside from the library's place, keeps every byte.
  const fs::path foreign = dir / "x.db.damaged-20260103-000000";
  // It has feeds and meta tables, like a library, but neither tasks nor genres. Its name alone
  // would match, so the contents must decide.
  exec_sql(foreign, "CREATE TABLE feeds (id TEXT, url TEXT); CREATE TABLE meta (key TEXT, value TEXT);"
                    "INSERT INTO feeds VALUES ('f', '" + kAddress + "'); INSERT INTO meta VALUES ('feed_max', '9');");
  const std::string foreign_bytes = read_file(foreign);
  ASSERT_TRUE(open_library(dir / "x.db"));
  // The search covers the whole file, not just the rows: SQLite can leave old text in free space
  // after an update, and that would be found here too.
  for (const auto& name : cleaned) EXPECT_EQ(read_file(dir / name).find(kAddress), std::string::npos) << name;
  for (const auto& name : untouched) EXPECT_NE(read_file(dir / name).find(kAddress), std::string::npos) << name;
  EXPECT_EQ(read_file(foreign), foreign_bytes);
}

// One snapshot has no feeds table and the other only an empty address. Comparing bytes shows that
// neither was rewritten, which comparing rows would miss.
TEST(LibraryCopies, CleanSnapshotsStayAsTheyAre) {
  TempDir dir;
  fs::create_directories(dir / "backups");
  const auto no_feeds = dir / "backups" / "velora-2026-01-01.db";
  const auto empty_addresses = dir / "backups" / "velora-2026-01-02.db";
  exec_sql(no_feeds, "CREATE TABLE tasks (id TEXT)");
  exec_sql(empty_addresses,
           "CREATE TABLE feeds (id TEXT, url TEXT); CREATE TABLE meta (key TEXT, value TEXT);"
           "INSERT INTO feeds VALUES ('f', '');");
  const std::string before_a = read_file(no_feeds), before_b = read_file(empty_addresses);
  ASSERT_TRUE(open_library(dir / "x.db"));
  EXPECT_EQ(read_file(no_feeds), before_a);
  EXPECT_EQ(read_file(empty_addresses), before_b);
}

TEST(LibraryCopies, UnreadableCopies) {
  TempDir dir;
  fs::create_directories(dir / "backups");
  // The text is no database, so it cannot be cleaned with SQL. It holds one https and one http
  // address to show which of them is wiped.
  const std::string junk = "not a database " + kAddress + " http://plain.example.test/x tail";
  write_file(dir / "x.db.damaged-20260101-120000", junk);
  write_file(dir / "backups" / "velora-2026-01-01.db", junk);
  ASSERT_TRUE(open_library(dir / "x.db"));
  const std::string wiped = read_file(dir / "x.db.damaged-20260101-120000");
  // The equal size shows that the address is overwritten in place and the file not cut short. The
  // same junk under a snapshot name is left alone.
  EXPECT_EQ(wiped.size(), junk.size());
  EXPECT_EQ(wiped.find("https://"), std::string::npos);
  EXPECT_NE(wiped.find("http://plain.example.test/x"), std::string::npos);
  EXPECT_EQ(read_file(dir / "backups" / "velora-2026-01-01.db"), junk);
}

// The ".partial" ending is not enough for removal: the name must also be that of a snapshot.
TEST(LibraryCopies, PartialSnapshotsAreRemovedAtOpen) {
  TempDir dir;
  fs::create_directories(dir / "backups");
  write_file(dir / "backups" / "velora-2026-01-01.db.partial", "x");
  write_file(dir / "backups" / "other.partial", "x");
  ASSERT_TRUE(open_library(dir / "x.db"));
  EXPECT_FALSE(fs::exists(dir / "backups" / "velora-2026-01-01.db.partial"));
  EXPECT_TRUE(fs::exists(dir / "backups" / "other.partial"));
}

}  // namespace
}  // namespace orvane
