/*
 * Checks the handling of backup snapshots and the removal of feed addresses from copied or damaged
 * library files. The scrub tests build a small database, close it, run the scrub on its path, then
 * look at the result twice: through SQL for rows, stamps and triggers, and as raw bytes for
 * addresses that SQL no longer shows. The wipe tests work on plain bytes, without a database. Each
 * test has its own temporary folder, so file names can repeat between tests.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/safety/safety.h"
#include "core/base/sql.h"
#include "test_support.h"

namespace orvane {
namespace {

using orvane::testing::read_file;
using orvane::testing::TempDir;
using orvane::testing::write_file;

// The three addresses share the marker SECRET-TOKEN, so one search finds what is left of them,
// while the differing tails tell which one it was.
constexpr const char* kSecretA = "https://calendar.example.org/private/SECRET-TOKEN-AAAA1111.ics";
constexpr const char* kSecretB = "https://cal.example.net/feeds/SECRET-TOKEN-BBBB2222/basic.ics";
constexpr const char* kSecretOld = "https://old.example.com/SECRET-TOKEN-OLD0000.ics";

// A function that returns a value cannot use ASSERT, so a failed open is recorded with EXPECT and
// an empty Connection is returned.
Connection open_db(const fs::path& p) {
  auto c = Connection::open_library_file(p.string());
  EXPECT_TRUE(c.ok());
  return c.ok() ? std::move(c).value() : Connection();
}

// ASSERT leaves only this helper; the calling test is marked as failed but carries on with its
// next statement.
void exec_ok(Connection& c, const std::string& sql) {
  Status s = c.exec(sql);
  ASSERT_TRUE(s.ok()) << sql << ": " << (s.ok() ? "" : s.error().text);
}

// Renders the first value as text so that tests compare plain strings; a count arrives as "0". The
// result has two layers, the call's success and an optional value, so a query without rows gives
// "<no row>" and a NULL in a row gives "<null>".
std::string query_text(Connection& c, const std::string& sql) {
  auto v = c.query_value(sql);
  EXPECT_TRUE(v.ok()) << sql;
  if (!v.ok() || !*v) return "<no row>";
  if (auto* s = std::get_if<std::string>(&**v)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&**v)) return std::to_string(*i);
  if (std::holds_alternative<SqlNull>(**v)) return "<null>";
  return "<other>";
}

// Searches the full length of the string, NUL bytes included, so it works on the raw content of a
// database file.
bool contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// A library copy with feeds, a change-tracking trigger like the real one (it stamps a row
// whose update leaves updated_at alone), feed cache keys and older addresses left in free pages.
void make_library_with_feeds(const fs::path& p) {
  Connection c = open_db(p);
  // An update that changes url and leaves updated_at alone ends up with 'RESTAMPED' and dirty 1. A
  // scrub that lost the stamps this way would therefore show in the later comparison.
  exec_ok(c,
          "CREATE TABLE feeds (id TEXT PRIMARY KEY, url TEXT NOT NULL DEFAULT '', "
          "updated_at TEXT, dirty INTEGER NOT NULL DEFAULT 0);"
          "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);"
          "CREATE TRIGGER feeds_track_update AFTER UPDATE ON feeds "
          "WHEN NEW.updated_at IS OLD.updated_at AND (NEW.url IS NOT OLD.url) BEGIN "
          "UPDATE feeds SET updated_at = 'RESTAMPED', dirty = 1 WHERE id = NEW.id; END;");
  exec_ok(c, std::string("INSERT INTO feeds VALUES ('f1', '") + kSecretOld + "', '2025-01-01T00:00:00.000Z', 0)");
  // Moves the older address into a free page: the row grows past its page.
  exec_ok(c, "UPDATE feeds SET updated_at = '2025-02-01T00:00:00.000Z' || '', url = '" + std::string(kSecretA) +
                 "' || zeroblob(0) WHERE id = 'f1'");
  // f2 starts out dirty while f1 does not, so both values of the flag are seen to survive. f3 has
  // no stamp, and f4 has no address to blank.
  exec_ok(c, "INSERT INTO feeds VALUES ('f2', '" + std::string(kSecretB) + "', '2025-02-02T00:00:00.000Z', 1)");
  exec_ok(c, "INSERT INTO feeds VALUES ('f3', 'webcal://no-stamp.example/x', NULL, 0)");
  exec_ok(c, "INSERT INTO feeds VALUES ('f4', '', '2025-02-04T00:00:00.000Z', 0)");
  // The underscore in the cache key prefixes feed_ and feeds_ has to match literally. In an SQL
  // LIKE pattern it stands for any character, so 'feed_%' would also take "feedback" and "feeds",
  // which must stay along with "xfeed_a".
  exec_ok(c, std::string("INSERT INTO meta VALUES ('feed_f1_etag', '") + kSecretA +
                 "'), "
                 "('feeds_limit', '20'), ('feed_f2_cache', 'BEGIN:VCALENDAR SECRET-TOKEN-CACHE'), "
                 "('feedback', 'kept'), ('feeds', 'kept'), ('theme', 'dark'), ('xfeed_a', 'kept')");
  // Dropping a table moves its pages to the free list, where the old address can remain in the
  // file although no query reaches it.
  exec_ok(c,
          "CREATE TABLE junk (t TEXT); INSERT INTO junk VALUES ('" + std::string(kSecretOld) + "'); DROP TABLE junk;");
}

TEST(SafetyBackupsDir, IsBesideTheLibrary) {
  EXPECT_EQ(safety_backups_dir("/data/Orvane/library.db"), fs::path("/data/Orvane/backups"));
  EXPECT_EQ(safety_backups_dir("rel/library.db"), fs::path("rel/backups"));
  // A bare file name has no folder part, so the answer stays relative and does not become
  // "/backups".
  EXPECT_EQ(safety_backups_dir("library.db"), fs::path("backups"));
  EXPECT_EQ(safety_backups_dir("/library.db"), fs::path("/backups"));
}

TEST(SafetySnapshots, ListsOnlySnapshotNamesNewestFirst) {
  TempDir tmp;
  const fs::path lib = tmp / "library.db";
  EXPECT_TRUE(safety_list_snapshots(lib).empty());  // no backups folder yet
  const fs::path dir = tmp / "backups";
  fs::create_directory(dir);
  // Only a real date counts: a person's velora-notes.db must never be restored or pruned.
  for (const char* name :
       {"velora-2025-03-01.db", "velora-2025-03-03.db", "velora-2025-03-02.db.partial", "notes.txt",
        "velora-2025-03-02.db-wal", "Velora-2025-03-09.db", "velora-.db", "velora-\xff.db", "velora-\xc3\xa9.db",
        "xvelora-2025-03-09.db", "velora-notes.db", "velora-0.db", "velora-2025-02-29.db", "velora-2025-13-01.db",
        "velora-2025-3-01.db", "velora-2025-03-1x.db", "velora-0000-01-01.db", "velora-2024-02-29.db"})
    write_file(dir / name, "x");
  // 29 February passes for the leap year 2024 and fails for 2025. The 2024 file is written last,
  // so an order by modification time would put it first; the date in the name decides.
  const std::vector<fs::path> expected = {dir / "velora-2025-03-03.db", dir / "velora-2025-03-01.db",
                                          dir / "velora-2024-02-29.db"};
  EXPECT_EQ(safety_list_snapshots(lib), expected);
}

TEST(SafetySnapshots, RemovesOnlyPartialSnapshots) {
  TempDir tmp;
  const fs::path lib = tmp / "library.db";
  EXPECT_EQ(safety_remove_partial_snapshots(lib), 0);  // no backups folder
  const fs::path dir = tmp / "backups";
  fs::create_directory(dir);
  for (const char* name : {"velora-2025-03-01.db.partial", "velora-x.partial", "velora-2025-03-01.db", "other.partial",
                           "velora-2025-03-02.db.partial.txt", "notes.txt"})
    write_file(dir / name, "x");
  // A folder with a matching name is neither removed nor counted.
  fs::create_directory(dir / "velora-folder.partial");
  // Side files of a partial snapshot go with it, and also when only they are left.
  for (const char* name : {"velora-x.partial-journal", "velora-y.partial-wal", "velora-y.partial-shm"})
    write_file(dir / name, "x");
  // Five files: the two partial snapshots, the journal of velora-x, and the two side files of
  // velora-y, whose main file does not exist.
  EXPECT_EQ(safety_remove_partial_snapshots(lib), 5);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
  const std::set<std::string> expected = {"velora-2025-03-01.db", "other.partial", "velora-2025-03-02.db.partial.txt",
                                          "notes.txt", "velora-folder.partial"};
  EXPECT_EQ(left, expected);
  EXPECT_EQ(safety_remove_partial_snapshots(lib), 0);
}

TEST(SafetyScrub, NothingToScrubAnswersFalseAndChangesNothing) {
  TempDir tmp;
  // A missing file is an answer of false and not an error, and the call must not create it, as
  // opening a database for writing can do.
  auto missing = safety_scrub_copy(tmp / "missing.db");
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(*missing);
  EXPECT_FALSE(fs::exists(tmp / "missing.db"));

  auto folder = safety_scrub_copy(tmp.path());
  ASSERT_TRUE(folder.ok());
  EXPECT_FALSE(*folder);

  // Without a feeds table nothing is scrubbed, even though meta holds a key that looks like feed
  // cache. Both journal modes are tried because changing the mode, as a real scrub does for a WAL
  // copy, would rewrite bytes in the file header.
  for (const char* mode : {"DELETE", "WAL"}) {
    const fs::path p = tmp / (std::string("nofeeds-") + mode + ".db");
    {
      Connection c = open_db(p);
      exec_ok(c, std::string("PRAGMA journal_mode=") + mode);
      exec_ok(c,
              "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);"
              "INSERT INTO meta VALUES ('feed_x', 'https://kept.example/a');");
    }
    // Read after the block has ended and its connection is gone, so the bytes are those the scrub
    // will find.
    const std::string before = read_file(p);
    auto r = safety_scrub_copy(p);
    ASSERT_TRUE(r.ok()) << mode;
    EXPECT_FALSE(*r) << mode;
    EXPECT_EQ(read_file(p), before) << mode;
  }
}

TEST(SafetyScrub, BlanksAddressesAndCacheKeysKeepingStampsAndDirtyFlags) {
  TempDir tmp;
  const fs::path p = tmp / "copy.db";
  make_library_with_feeds(p);
  ASSERT_TRUE(contains(read_file(p), "SECRET-TOKEN"));  // the fixture really leaves them in the file

  auto r = safety_scrub_copy(p);
  ASSERT_TRUE(r.ok()) << r.error().text;
  EXPECT_TRUE(*r);

  Connection c = open_db(p);
  // IS NOT also counts a NULL address, which <> '' would pass over.
  EXPECT_EQ(query_text(c, "SELECT count(*) FROM feeds WHERE url IS NOT ''"), "0");
  // f3 has no stamp to keep (the tracking trigger may stamp it); the stamped rows keep theirs.
  EXPECT_EQ(query_text(c,
                       "SELECT group_concat(id || '|' || updated_at || '|' || dirty, ';') "
                       "FROM (SELECT * FROM feeds WHERE id <> 'f3' ORDER BY id)"),
            "f1|2025-02-01T00:00:00.000Z|0;f2|2025-02-02T00:00:00.000Z|1;f4|2025-02-04T00:00:00.000Z|0");
  EXPECT_EQ(query_text(c, "SELECT group_concat(key, ',') FROM (SELECT key FROM meta ORDER BY key)"),
            "feedback,feeds,theme,xfeed_a");
  // WAL mode is recorded in the file itself, so "delete" shows that the finished copy stands alone
  // without a -wal file.
  EXPECT_EQ(query_text(c, "PRAGMA journal_mode"), "delete");
  // No free pages are left that could hold old content.
  EXPECT_EQ(query_text(c, "PRAGMA freelist_count"), "0");
  c.close();

  const std::string bytes = read_file(p);
  // Host names are searched for as well as the tokens, so a partly overwritten address is noticed
  // too.
  for (const char* gone : {kSecretA, kSecretB, kSecretOld, "SECRET-TOKEN", "no-stamp.example", "calendar.example"})
    EXPECT_FALSE(contains(bytes, gone)) << gone;
  EXPECT_FALSE(fs::exists(tmp / "copy.db-journal"));
  EXPECT_FALSE(fs::exists(tmp / "copy.db-wal"));
}

TEST(SafetyScrub, ScrubsAWalCopyAndFeedsWithoutStamps) {
  TempDir tmp;
  const fs::path p = tmp / "copy.db";
  {
    Connection c = open_db(p);
    exec_ok(c, "PRAGMA journal_mode=WAL");
    // This feeds table has neither updated_at nor dirty, so the scrub cannot rely on those columns
    // being there.
    exec_ok(c, std::string("CREATE TABLE feeds (id TEXT PRIMARY KEY, url TEXT);"
                           "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);"
                           "INSERT INTO feeds VALUES ('a', '") +
                   kSecretA +
                   "'), ('b', NULL);"
                   "INSERT INTO meta VALUES ('feeds_x', '1');");
  }
  auto r = safety_scrub_copy(p);
  ASSERT_TRUE(r.ok()) << r.error().text;
  EXPECT_TRUE(*r);
  EXPECT_FALSE(fs::exists(tmp / "copy.db-wal"));
  Connection c = open_db(p);
  // Joining a NULL gives NULL, and group_concat skips it. "b=" therefore appears only if the NULL
  // address has become an empty text.
  EXPECT_EQ(query_text(c, "SELECT group_concat(id || '=' || url, ',') FROM (SELECT * FROM feeds ORDER BY id)"),
            "a=,b=");
  EXPECT_EQ(query_text(c, "SELECT count(*) FROM meta"), "0");
  EXPECT_EQ(query_text(c, "PRAGMA journal_mode"), "delete");
  c.close();
  EXPECT_FALSE(contains(read_file(p), "SECRET-TOKEN"));
}

// A copy without free pages is written out as it is, so an older address left in the free
// space of a live page (the row shrank in place) must be gone from it all the same, while the
// tracking trigger and the stamps stay.
TEST(SafetyScrub, OlderAddressesInsideLivePagesAreGoneToo) {
  TempDir tmp;
  const fs::path p = tmp / "copy.db";
  {
    Connection c = open_db(p);
    exec_ok(c,
            "CREATE TABLE feeds (id TEXT PRIMARY KEY, url TEXT NOT NULL DEFAULT '', "
            "updated_at TEXT, dirty INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);"
            "CREATE TRIGGER feeds_track_insert AFTER INSERT ON feeds WHEN NEW.updated_at IS NULL BEGIN "
            "UPDATE feeds SET updated_at = 'RESTAMPED', dirty = 1 WHERE id = NEW.id; END;"
            "CREATE TABLE tasks (id TEXT PRIMARY KEY, title TEXT);"
            "INSERT INTO tasks VALUES ('t1', 'Water plants');");
    // The 300 padding characters make the row much longer than its replacement, so the shorter
    // address set next leaves old bytes unused inside the same page.
    exec_ok(c, std::string("INSERT INTO feeds VALUES ('f1', '") + kSecretOld + "?pad=" + std::string(300, 'x') +
                   "', '2025-01-01T00:00:00.000Z', 0), ('f2', 'webcal://x.example/b', NULL, 0)");
    exec_ok(c, "UPDATE feeds SET url = 'https://new.example/a' WHERE id = 'f1'");
    // The insert trigger has already set dirty to 1 for f2, and this update removes only the
    // stamp. That is why the expected row ends in "none|1".
    exec_ok(c, "UPDATE feeds SET updated_at = NULL WHERE id = 'f2'");  // stamped by the trigger, dirty
    // With a free page present the test would no longer cover the case it is meant for, so this is
    // checked before the scrub.
    ASSERT_EQ(query_text(c, "PRAGMA freelist_count"), "0");
  }
  ASSERT_TRUE(contains(read_file(p), "SECRET-TOKEN-OLD"));  // the fixture really leaves it in a live page

  auto r = safety_scrub_copy(p);
  ASSERT_TRUE(r.ok()) << r.error().text;
  EXPECT_TRUE(*r);
  Connection c = open_db(p);
  // f2 must still have no stamp. Writing the rows anew through an INSERT while the trigger is in
  // place would give it 'RESTAMPED'.
  EXPECT_EQ(query_text(c,
                       "SELECT group_concat(id || '|' || url || '|' || IFNULL(updated_at, 'none') || '|' || dirty, "
                       "';') FROM (SELECT * FROM feeds ORDER BY id)"),
            "f1||2025-01-01T00:00:00.000Z|0;f2||none|1");
  EXPECT_EQ(query_text(c, "SELECT group_concat(name) FROM sqlite_master WHERE type = 'trigger'"), "feeds_track_insert");
  EXPECT_EQ(query_text(c, "SELECT title FROM tasks"), "Water plants");
  EXPECT_EQ(query_text(c, "PRAGMA freelist_count"), "0");
  c.close();
  const std::string bytes = read_file(p);
  for (const char* gone : {"SECRET-TOKEN", "new.example", "x.example"}) EXPECT_FALSE(contains(bytes, gone)) << gone;
}

TEST(SafetyScrub, AFailedBlankingIsRolledBackAndReported) {
  TempDir tmp;
  const fs::path p = tmp / "copy.db";
  {
    Connection c = open_db(p);  // feeds but no meta table: the cache-key delete fails
    exec_ok(c, std::string("CREATE TABLE feeds (id TEXT PRIMARY KEY, url TEXT, updated_at TEXT);"
                           "INSERT INTO feeds VALUES ('a', '") +
                   kSecretA + "', '2025-01-01T00:00:00.000Z');");
  }
  auto r = safety_scrub_copy(p);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, ErrorKind::Sqlite);
  // The error names the table whose delete failed, which is the second step.
  EXPECT_TRUE(contains(r.error().text, "meta")) << r.error().text;
  // A new connection reads what is in the file: the address is back, so blanking the feeds and
  // deleting the cache keys take effect together or not at all.
  Connection c = open_db(p);
  EXPECT_EQ(query_text(c, "SELECT url || '|' || updated_at FROM feeds"),
            std::string(kSecretA) + "|2025-01-01T00:00:00.000Z");
}

TEST(SafetyScrub, AFileThatIsNoDatabaseIsASqliteErrorAndStaysAsItWas) {
  TempDir tmp;
  const fs::path p = tmp / "damaged.db";
  // 8192 equal bytes with an address at offset 100. The file lacks SQLite's header, and the scrub
  // must leave even that address alone when it reports the error.
  std::string junk(8192, '\x5a');
  junk.replace(100, std::string(kSecretA).size(), kSecretA);
  write_file(p, junk);
  auto r = safety_scrub_copy(p);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, ErrorKind::Sqlite);
  EXPECT_EQ(read_file(p), junk);
}

// SQLite would read a relative name starting "file:" as a URI naming another file.
TEST(SafetyScrub, ARelativeNameThatLooksLikeAUriIsTheFileItself) {
  TempDir tmp;
  make_library_with_feeds(tmp / "file:copy.db");
  // The working folder belongs to the whole process. It is put back before the first ASSERT, which
  // could otherwise leave the test early and make later tests run in a temporary folder.
  const fs::path old_cwd = fs::current_path();
  fs::current_path(tmp.path());
  // The path has to be relative, since an absolute one starts with a slash and not with "file:".
  // Read as a URI it would name copy.db, which must not appear.
  auto r = safety_scrub_copy("file:copy.db");
  fs::current_path(old_cwd);
  ASSERT_TRUE(r.ok()) << r.error().text;
  EXPECT_TRUE(*r);
  EXPECT_FALSE(fs::exists(tmp / "copy.db"));
  EXPECT_FALSE(contains(read_file(tmp / "file:copy.db"), "SECRET-TOKEN"));
}

TEST(SafetyWipe, ZeroesHttpsRunsUpToTheFirstNonPrintableByte) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string z8(8, '\0');
  // "\x7f" and "b" are separate literals because b is a hex digit and would be taken into the
  // escape. NUL bytes are added as single characters, since a char pointer would end at them.
  const std::vector<Case> cases = {
      {"a https://x.example/p?q=1&r=2 b", "a " + std::string(27, '\0') + " b"},
      {"https://", z8},
      {"xhttps://a\x7f"
       "b",
       "x" + std::string(9, '\0') +
           "\x7f"
           "b"},
      {std::string("\x01https://a") + '\0' + "https://b\n",
       std::string("\x01") + std::string(9, '\0') + '\0' + std::string(9, '\0') + "\n"},
      {"https://a\x80https://b\xc3\xa9", std::string(9, '\0') + "\x80" + std::string(9, '\0') + "\xc3\xa9"},
      {"\"https://q\" x", "\"" + std::string(10, '\0') + " x"},  // '"' is printable: the run goes on
      {"http://plain.example/x https:/ HTTPS://UP.example https:",
       "http://plain.example/x https:/ HTTPS://UP.example https:"},
  };
  TempDir tmp;
  int n = 0;
  for (const auto& c : cases) {
    // A new file for each case, so nothing carries over from the one before.
    const fs::path p = tmp / ("f" + std::to_string(n++));
    write_file(p, c.in);
    safety_wipe_urls_in_files(p);
    EXPECT_EQ(read_file(p), c.out) << c.in;
  }
}

TEST(SafetyWipe, WipesTheWalCompanionAndWritesOnlyWhatChanged) {
  TempDir tmp;
  const fs::path p = tmp / "library.db.damaged-20250304-090507";
  const fs::path wal = tmp / "library.db.damaged-20250304-090507-wal";
  const std::string plain = "header http://plain.example/cal.ics trailer";
  write_file(p, plain);
  write_file(wal, std::string("wal ") + kSecretB + " end");
  // A time two days back makes a write to the main file show, even one that puts back the same
  // bytes.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(p, old_time);

  safety_wipe_urls_in_files(p);
  EXPECT_EQ(read_file(p), plain);
  EXPECT_EQ(fs::last_write_time(p), old_time);  // nothing zeroed: not written
  // The companion is wiped although the main file held nothing to zero, so the two are treated
  // independently.
  EXPECT_EQ(read_file(wal), "wal " + std::string(std::string(kSecretB).size(), '\0') + " end");

  safety_wipe_urls_in_files(tmp / "missing.db");  // neither file exists: nothing is created
  EXPECT_FALSE(fs::exists(tmp / "missing.db"));
  EXPECT_FALSE(fs::exists(tmp / "missing.db-wal"));
}

}  // namespace
}  // namespace orvane
