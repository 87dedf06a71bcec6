// The health check and the recovery of a damaged library.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/commands/command_frame.h"
#include "core_fixture.h"
#include "core/safety/safety_recover.h"
#include "core/store/library.h"
#include "test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;
namespace fs = std::filesystem;

constexpr const char* kAddress = "https://cal.example.org/private/term.ics";

// A closed library holding one task and one feed address.
void make_library(const fs::path& path, const std::string& title) {
  auto lib = open_library(path);
  ASSERT_TRUE(lib);
  auto task = lib->conn.exec("INSERT INTO tasks (id, genre_id, title, created_at, sort_order) SELECT 't', id, '" +
                             title + "', '2026-01-01T00:00:00+00:00', 0 FROM genres LIMIT 1");
  ASSERT_TRUE(task.ok()) << task.error().display();
  auto feed = lib->conn.exec(std::string("INSERT INTO feeds (id, name, url, source) VALUES ('f', 'Term', '") +
                             kAddress + "', 's')");
  ASSERT_TRUE(feed.ok()) << feed.error().display();
}

Json pure(const std::string& method, const Json& args) {
  auto out = lib_call_pure(method, json_write(args));
  EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.error().display());
  return out.ok() ? Json::parse(*out) : Json();
}

TEST(SafetyHealth, HealthyTruncatedAndGarbageFiles) {
  TempDir dir;
  make_library(dir / "good.db", "x");
  const std::string good = read_file(dir / "good.db");
  write_file(dir / "truncated.db", good.substr(0, good.size() / 2));
  write_file(dir / "garbage.db", std::string(8192, '\x5a'));
  write_file(dir / "empty.db", "");
  exec_sql(dir / "foreign.db", "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('mine')");
  exec_sql(dir / "blank.db", "CREATE TABLE gone (x); DROP TABLE gone");
  // An empty file beside snapshots lost its library; a new library has none.
  fs::create_directories(dir / "lost" / "backups");
  make_library(dir / "lost" / "backups" / "velora-2025-03-01.db", "x");
  write_file(dir / "lost" / "velora.db", "");
  struct Case {
    const char* name;
    bool healthy;
  };
  for (const Case& c : {Case{"good.db", true}, Case{"truncated.db", false}, Case{"garbage.db", false},
                        Case{"empty.db", true}, Case{"missing.db", true}, Case{"foreign.db", false},
                        Case{"blank.db", true}, Case{"lost/velora.db", false}}) {
    EXPECT_EQ(pure("safety.is_healthy", {{"path", (dir / c.name).string()}}), c.healthy) << c.name;
  }
  EXPECT_FALSE(fs::exists(dir / "missing.db"));
}

TEST(SafetyRecover, RestoresTheNewestValidSnapshotAndSetsTheDamagedFileAside) {
  TempDir dir;
  const fs::path library = dir / "velora.db";
  const fs::path backups = dir / "backups";
  fs::create_directories(backups);
  make_library(backups / "velora-2025-03-01.db", "older");
  make_library(backups / "velora-2025-03-02.db", "newest good");
  write_file(backups / "velora-2025-03-03.db", "not a database at all, padded out to look real");
  // A SQLite file whose schema page is ruined: still set aside and wiped.
  write_file(library, std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a') + kAddress + " more");
  write_file(dir / "velora.db-wal", std::string("wal ") + kAddress);

  Json out = pure("safety.recover", {{"path", library.string()}, {"now", "2025-03-04T09:05:07+01:00"}});
  const fs::path aside = dir / "velora.db.damaged-20250304-090507";
  EXPECT_EQ(out["set_aside"], aside.string());
  EXPECT_EQ(out["restored_from"], (backups / "velora-2025-03-02.db").string());
  ASSERT_TRUE(fs::exists(aside));
  ASSERT_TRUE(fs::exists(dir / "velora.db.damaged-20250304-090507-wal"));
  EXPECT_FALSE(fs::exists(dir / "velora.db-wal"));
  // The damaged copies keep their length, only the address is gone.
  EXPECT_EQ(read_file(aside).find("https://"), std::string::npos);
  EXPECT_EQ(read_file(dir / "velora.db.damaged-20250304-090507-wal").find("https://"), std::string::npos);
  EXPECT_EQ(fs::last_write_time(library), fs::last_write_time(backups / "velora-2025-03-02.db"));
  auto lib = open_library(library);
  EXPECT_EQ(query_text(lib->conn, "SELECT title FROM tasks WHERE id = 't'"), "newest good");
}

TEST(SafetyRecover, NoHealthySnapshotLeavesNoLibraryAndNeverOverwrites) {
  TempDir dir;
  const fs::path library = dir / "velora.db";
  make_library(library, "damaged but a database");
  fs::create_directories(dir / "backups");
  // A healthy database that is no library is not put in the library's place.
  exec_sql(dir / "backups" / "velora-2025-03-05.db", "CREATE TABLE other (x)");

  Json out = pure("safety.recover", {{"path", library.string()}, {"now", "2025-03-06T00:00:00+00:00"}});
  EXPECT_TRUE(out["restored_from"].is_null());
  EXPECT_FALSE(fs::exists(library));
  const fs::path aside = out["set_aside"].get<std::string>();
  EXPECT_EQ(read_file(aside).find("https://"), std::string::npos);  // scrubbed as a database

  // A second recovery in the same second finds the set-aside name taken and deletes nothing.
  make_library(library, "second damaged library");
  const std::string second = read_file(library);
  auto again = lib_call_pure("safety.recover",
                             json_write({{"path", library.string()}, {"now", "2025-03-06T00:00:00+00:00"}}));
  EXPECT_FALSE(again.ok());
  EXPECT_EQ(read_file(library), second);
  EXPECT_TRUE(fs::exists(aside));

  auto root = lib_call_pure("safety.recover", json_write({{"path", "/"}}));
  ASSERT_FALSE(root.ok());
  EXPECT_EQ(root.error().text, "path has no file name");
}

// Whatever lies in the library's place is set aside and the snapshot restored; only our own
// library loses its calendar addresses, another program's database keeps every byte.
TEST(SafetyRecover, EveryKindOfDamagedFileIsSetAside) {
  TempDir scratch;
  make_library(scratch / "good.db", "good");
  const std::string good = read_file(scratch / "good.db");
  exec_sql(scratch / "foreign.db", std::string("CREATE TABLE feeds (url TEXT); INSERT INTO feeds VALUES ('") +
                                       kAddress + "')");
  struct Case {
    const char* kind;
    std::string bytes;
    bool kept_whole;  // the set-aside file is byte for byte the original
  };
  const Case cases[] = {
      {"garbage", std::string(3000, '\x5a') + kAddress + std::string(3000, '\x00'), false},
      {"zero length", "", true},
      {"truncated header", good.substr(0, 40), true},
      {"truncated pages", good.substr(0, good.size() - 4096), false},
      {"another program's database", read_file(scratch / "foreign.db"), true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path library = dir / "velora.db";
    fs::create_directories(dir / "backups");
    make_library(dir / "backups" / "velora-2025-03-01.db", "from the snapshot");
    write_file(library, c.bytes);
    EXPECT_FALSE(pure("safety.is_healthy", {{"path", library.string()}}).get<bool>()) << c.kind;
    Json out = pure("safety.recover", {{"path", library.string()}, {"now", "2025-03-04T09:05:07+01:00"}});
    const fs::path aside = dir / "velora.db.damaged-20250304-090507";
    EXPECT_EQ(out["set_aside"], aside.string()) << c.kind;
    EXPECT_EQ(out["restored_from"], (dir / "backups" / "velora-2025-03-01.db").string()) << c.kind;
    const std::string kept = read_file(aside);
    if (c.kept_whole) {
      EXPECT_EQ(kept, c.bytes) << c.kind;
    } else {
      EXPECT_EQ(kept.find(kAddress), std::string::npos) << c.kind;
    }
    auto lib = open_library(library);
    ASSERT_TRUE(lib) << c.kind;
    EXPECT_EQ(query_text(lib->conn, "SELECT title FROM tasks WHERE id = 't'"), "from the snapshot") << c.kind;
  }
}

TEST(SafetyRefusals, RecoverActsOnlyInTheLibrarysPlaceAndScrubOnlyOnLibraryCopies) {
  TempDir dir;
  make_library(dir / "library.db", "live");
  fs::create_directories(dir / "backups");
  fs::copy_file(dir / "library.db", dir / "backups" / "velora-2025-03-01.db");
  fs::copy_file(dir / "library.db", dir / "library.db.damaged-20250301-000000");
  fs::create_directories(dir / "elsewhere");
  fs::copy_file(dir / "library.db", dir / "elsewhere" / "velora.db");  // no backups folder beside it
  write_file(dir / "notes.txt", std::string("plain text with ") + kAddress);
  // A SQLite file of someone else's, with a feeds table of its own.
  exec_sql(dir / "other.db", std::string("CREATE TABLE feeds (url TEXT); CREATE TABLE meta (key, value);"
                                         "INSERT INTO feeds VALUES ('") +
                                 kAddress + "')");
  fs::copy_file(dir / "other.db", dir / "backups" / "velora-2025-03-02.db");
  struct Case {
    const char* method;
    std::string path;
    bool refused;
  };
  const Case cases[] = {
      {"safety.recover", "notes.txt", true},
      {"safety.recover", "other.db", true},
      {"safety.recover", "library.db", true},  // a library, but not under the library's name
      {"safety.recover", "elsewhere/velora.db", true},
      {"safety.scrub_copy", "notes.txt", true},
      {"safety.scrub_copy", "library.db", true},  // the live library itself
      {"safety.scrub_copy", "other.db", true},
      {"safety.scrub_copy", "backups/velora-2025-03-02.db", true},  // the right name, no library
      {"safety.scrub_copy", "backups/velora-2025-03-01.db", false},
      {"safety.scrub_copy", "library.db.damaged-20250301-000000", false},
  };
  for (const Case& c : cases) {
    const fs::path path = dir / c.path;
    const std::string before = read_file(path);
    auto out = lib_call_pure(c.method, json_write({{"path", path.string()}}));
    if (c.refused) {
      ASSERT_FALSE(out.ok()) << c.method << " " << c.path;
      EXPECT_EQ(out.error().kind, ErrorKind::Value) << c.path;
      EXPECT_NE(out.error().text.find(path.string()), std::string::npos) << out.error().text;
      EXPECT_EQ(read_file(path), before) << c.path;
    } else {
      ASSERT_TRUE(out.ok()) << c.path << ": " << out.error().display();
      EXPECT_EQ(*out, "true") << c.path;
      EXPECT_EQ(read_file(path).find(kAddress), std::string::npos) << c.path;
    }
  }
  EXPECT_FALSE(fs::exists(dir / "notes.txt.damaged-20250304-090507"));
}

// The next open finishes a recovery that stopped after the library was set aside.
TEST(SafetyRecoverAtOpen, RestoresTheSnapshotInsteadOfStartingFresh) {
  TempDir dir;
  const fs::path library = dir / "library.db";
  fs::create_directories(dir / "backups");
  make_library(dir / "backups" / "velora-2025-03-01.db", "from the snapshot");
  make_library(library, "damaged");
  fs::rename(library, dir / "library.db.damaged-20250304-090507");
  write_file(library, "");  // an empty copy target left by an older recovery
  write_file(dir / "library.db.restoring", "half a copy");

  auto lib = open_library(library);
  ASSERT_TRUE(lib);
  EXPECT_EQ(query_text(lib->conn, "SELECT title FROM tasks WHERE id = 't'"), "from the snapshot");
  EXPECT_FALSE(fs::exists(dir / "library.db.restoring"));
  EXPECT_TRUE(fs::exists(dir / "library.db.damaged-20250304-090507"));
}

TEST(SafetyRecoverAtOpen, AnOrphanedLogGoesToItsSetAsideCopyOrStopsTheOpen) {
  TempDir dir;
  const fs::path library = dir / "library.db";
  write_file(dir / "library.db-wal", "a log whose library is gone");
  auto refused = library_open(library, "1.7.6");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::Io);
  EXPECT_FALSE(fs::exists(library));
  EXPECT_EQ(read_file(dir / "library.db-wal"), "a log whose library is gone");

  // Set aside by renames, stopped before the log moved: the log joins its copy.
  write_file(dir / "library.db.damaged-20250304-090507", "the damaged library");
  ASSERT_TRUE(safety_finish_interrupted_recovery(library).ok());
  EXPECT_FALSE(fs::exists(dir / "library.db-wal"));
  EXPECT_EQ(read_file(dir / "library.db.damaged-20250304-090507-wal"), "a log whose library is gone");
}

TEST(SafetySnapshot, DailySnapshotKeepsNoAddress) {
  TempDir dir;
  make_library(dir / "library.db", "x");
  auto lib = open_library(dir / "library.db");
  auto made = lib_call(*lib, "safety.daily_snapshot", R"({"now": "2025-03-04T09:00:00+01:00"})");
  ASSERT_TRUE(made.ok());
  const std::string path = Json::parse(made->result).get<std::string>();
  EXPECT_EQ(read_file(path).find("https://"), std::string::npos);
  EXPECT_TRUE(pure("safety.is_healthy", {{"path", path}}).get<bool>());
}

}  // namespace
}  // namespace orvane
