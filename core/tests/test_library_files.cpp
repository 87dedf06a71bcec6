// What opening a library file may and may not do: a newer file is refused untouched, an
// up-to-date one is opened without a write (so a full disk can still be read), and its name is
// always a plain file name.
#include <fstream>
#include <scratch_disk.h>

#include "core/binding/library_core.hpp"
#include "core_fixture.h"

namespace orvane {
namespace {

using namespace orvane::testing;
using orvane_core::LibraryCore;
namespace fs = std::filesystem;

// Sorted because a directory is listed in no particular order, and the tests compare whole lists
// of names.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A missing file counts as empty, so a log that was never made and one cut to nothing give the
// same answer.
std::uintmax_t size_or_zero(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

TEST(LibraryFiles, ANewerLibraryIsRefusedAndLeftByteForByte) {
  TempDir dir;
  const auto path = dir / "x.db";
  // The high user_version alone makes this a newer library; the tables need not match any real
  // schema.
  exec_sql(path,
           "CREATE TABLE genres (id TEXT PRIMARY KEY); INSERT INTO genres VALUES ('g'); PRAGMA user_version = 99");
  const std::string before = read_file(path);
  try {
    LibraryCore core(path.string());
    ADD_FAILURE() << "a newer library was opened";
  } catch (const orvane_core::ValueError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("newer version of Orvane"), std::string::npos) << text;
    // The message must name both numbers, the file's 99 and the 4 this program knows.
    EXPECT_NE(text.find("99"), std::string::npos) << text;
    EXPECT_NE(text.find("schema 4"), std::string::npos) << text;
  }
  EXPECT_EQ(read_file(path), before);
  // Nothing may appear beside the file either: no log, no journal, no copy.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"x.db"});
}

// The file has a table, but none that a library has. Having no tables at all is a different case,
// tried at the end, and there the open goes ahead.
TEST(LibraryFiles, AnotherProgramsDatabaseIsRefusedAndLeftByteForByte) {
  TempDir dir;
  const auto path = dir / "x.db";
  exec_sql(path, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes VALUES (1, 'mine')");
  const std::string before = read_file(path);
  try {
    LibraryCore core(path.string());
    ADD_FAILURE() << "another program's database was opened";
  } catch (const orvane_core::ValueError& e) {
    EXPECT_NE(std::string(e.what()).find("not a library file"), std::string::npos) << e.what();
  }
  EXPECT_EQ(read_file(path), before);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"x.db"});
  // A database without any table is a library still to be made.
  exec_sql(dir / "blank.db", "CREATE TABLE gone (x); DROP TABLE gone");
  EXPECT_NO_THROW(LibraryCore((dir / "blank.db").string()));
}

TEST(LibraryFiles, AnUpToDateOpenWritesNothing) {
  TempDir dir;
  const auto path = dir / "x.db";
  {
    LibraryCore core(path.string());
    core.call("add_genre", R"({"name": "Reading", "color": "#FFFFFF"})");
  }
  // Held open, as the application holds its own, so the log stays beside the file.
  auto side = Connection::open_library_file(path.string(), false);
  ASSERT_TRUE(side.ok());
  // Moves everything from the log into the file and cuts the log to zero bytes. From here on, any
  // write by the next open would make the log grow.
  ASSERT_TRUE(side->exec("PRAGMA wal_checkpoint(TRUNCATE)").ok());
  const std::string before = read_file(path);
  ASSERT_EQ(size_or_zero(path.string() + "-wal"), 0u);
  LibraryCore core(path.string());
  EXPECT_EQ(core.call("schema_version", "{}").result, "4");
  // Checked while the object is still open, before closing it could tidy the log away.
  EXPECT_EQ(size_or_zero(path.string() + "-wal"), 0u) << "the open wrote to the library";
  EXPECT_EQ(read_file(path), before);
}

TEST(LibraryFiles, AnUpToDateLibraryOnAFullDiskOpensReadsAndExports) {
  TempDir dir;
  tests_support::ScratchDisk disk(dir / "disk");
  // The test needs a small disk it can fill, and is skipped with the reason where none can be
  // mounted.
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const auto path = dir / "disk" / "x.db";
  {
    LibraryCore core(path.string());
    auto lists = core.call("genres", "{}").result;
    const std::string list = lists.substr(lists.find("\"id\":\"") + 6, 36);
    core.call("add_task", R"({"genre_id": ")" + list + R"(", "title": "Essay", "now": "2026-03-01T10:00:00+01:00"})");
  }
  // Opened while there is still room and kept open, so that the log files SQLite needs beside the
  // library exist before the disk is filled.
  auto side = Connection::open_library_file(path.string(), false);
  ASSERT_TRUE(side.ok());
  ASSERT_TRUE(side->exec("PRAGMA wal_checkpoint(TRUNCATE)").ok());
  disk.fill();
  // Without this the test could pass on a disk that still had room.
  ASSERT_EQ(fs::space(dir / "disk").available, 0u);
  {
    LibraryCore core(path.string());
    EXPECT_NE(core.call("tasks", R"({"now": "2026-03-01T10:00:00+01:00"})").result.find("\"Essay\""),
              std::string::npos);
    EXPECT_NE(core.call("backup.export_json_text", R"({"now": "2026-03-01T10:00:00+01:00"})").result.find("Essay"),
              std::string::npos);
  }
  side->close();
}

// Runs in a folder of its own as the working folder, put back afterwards.
class InFolder {
 public:
  // The old folder is saved in the initializer, before the body changes it. The working folder
  // belongs to the whole process, so nothing else may depend on it while an object of this class
  // lives.
  explicit InFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  // Declared after the TempDir in each test, the object is destroyed first, so the working folder
  // is left before it is deleted.
  ~InFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

TEST(LibraryFiles, ANameThatLooksLikeAUriIsAPlainFile) {
  TempDir dir;
  InFolder here(dir.path());
  // Read as a SQLite URI, this would open a database in memory and leave nothing on disk. The name
  // is relative because a full path would not start with "file:".
  const std::string name = "file:tasks.db?mode=memory";
  {
    LibraryCore core(name);
    core.call("add_genre", R"({"name": "Reading", "color": "#FFFFFF"})");
  }
  ASSERT_TRUE(fs::exists(dir / name));
  // A second object finding the list shows that the first one wrote to the file and not to memory.
  LibraryCore again(name);
  EXPECT_NE(again.call("genres", "{}").result.find("Reading"), std::string::npos);
}

TEST(LibraryFiles, TheUpgradeCopyOfAUriLikeNameIsAPlainFileToo) {
  TempDir dir;
  InFolder here(dir.path());
  const std::string name = "file:old.db?mode=memory";
  make_database_from_fixture(dir / name, "schema-v3.sql");
  { LibraryCore core(name, "1.7.6"); }
  // The copy's name is built from the program version, 1.7.6 cut to 1.7, and the schema the file
  // had, 3.
  const fs::path copy = dir / (name + ".pre-1.7-schema3.bak");
  ASSERT_TRUE(fs::exists(copy));
  auto conn = Connection::open_library_file(copy.string(), false);
  ASSERT_TRUE(conn.ok());
  // Rows in the copy show that it was written to this very file; a copy sent to memory would leave
  // none here.
  EXPECT_GT(query_int(*conn, "SELECT COUNT(*) FROM genres"), 0);
}

}  // namespace
}  // namespace orvane
