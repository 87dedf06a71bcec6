// The data folder, the libraries in it and the file naming the library that opens next.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>
#include <test_locations.h>

#include "library_core.hpp"
#include "system/identity.h"
#include "system/paths.h"
#include "tests/shell/shell_test_support.h"

namespace {

namespace fs = std::filesystem;
using shell_testing::mode_of;
using shell_testing::names_in;
using shell_testing::read_text;

// The stream is a temporary, so it is flushed and closed when the statement ends, and the code
// under test reads complete contents on the next line. An existing file is truncated first.
void write_file(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A library file with a meta table holding the given rows.
void make_library(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& rows) {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper only, which is why the helper is void; the calling
  // test carries on with whatever file was made so far.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  for (const auto& [key, value] : rows) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO meta VALUES (?, ?)", -1, &stmt, nullptr);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding doesn't depend
    // on how long the row's strings live. Parameter numbers start at 1.
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    // Each statement is finalized before the close below, because sqlite3_close refuses with
    // SQLITE_BUSY while a statement is open and would leave the connection holding the file.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
}

class PathsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each test gets its own ShellFolders. The
  // tests compare against its data_root() as the folder that paths is expected to resolve to.
  shell_testing::ShellFolders folders;
  fs::path root() const { return folders.data_root(); }
};

TEST_F(PathsTest, SupportDirPicksTheFolderAndLeavesTheOtherAlone) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> arrange;
    const char* chosen;
    // Whether Orvane is a folder after the call. In the case "both" the arrangement made it; in
    // the other true cases support_dir() has to.
    bool orvane_made;
  };
  const std::vector<Case> cases = {
      {"nothing", [](const fs::path&) {}, "Orvane", true},
      {"only Velora", [](const fs::path& r) { fs::create_directory(r / "Velora"); }, "Velora", false},
      {"both",
       [](const fs::path& r) {
         fs::create_directory(r / "Velora");
         fs::create_directory(r / "Orvane");
       },
       "Orvane", true},
      {"Velora a file", [](const fs::path& r) { write_file(r / "Velora", "x"); }, "Orvane", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one root. Without the removal, the Orvane folder made by the first case
    // would still be there for "only Velora" and would be chosen instead.
    fs::remove_all(root() / "Orvane");
    fs::remove_all(root() / "Velora");
    c.arrange(root());
    EXPECT_EQ(paths::support_dir(), root() / c.chosen);
    EXPECT_EQ(fs::is_directory(root() / "Orvane"), c.orvane_made);
  }
  // Start from nothing again, so that the folder whose mode is checked was made by support_dir()
  // and not by a case's create_directory, which follows the umask.
  fs::remove_all(root() / "Orvane");
  fs::remove_all(root() / "Velora");
  paths::support_dir();
  EXPECT_EQ(mode_of(root() / "Orvane"), 0700u);
}

TEST_F(PathsTest, AFileWhereTheDataFolderBelongsIsAnErrorNotTheLegacyFolder) {
  write_file(root() / "Orvane", "x");
  // A usable Velora folder is offered on purpose: the call must still throw, since falling back
  // would quietly open other data. A plain file named Velora, by contrast, is just ignored in the
  // test above.
  fs::create_directory(root() / "Velora");
  EXPECT_THROW(paths::support_dir(), fs::filesystem_error);
  EXPECT_THROW(paths::database_path(), fs::filesystem_error);
  // Asking for the active library doesn't pass the error on; it answers "main" even when the data
  // folder can't be had.
  EXPECT_EQ(paths::active_library(), "main");
}

TEST_F(PathsTest, DataRootIsTheAbsoluteXdgFolderTakenAsText) {
  {
    // The trailing slashes matter: as a path, "x/" is not equal to "x", so the comparison holds
    // only if data_root() drops them.
    app_testing::ScopedEnv xdg("XDG_DATA_HOME", root().string() + "//");
    EXPECT_EQ(paths::data_root(), root());
  }
  app_testing::ScopedEnv home("HOME", root().string() + "/home");
  for (const std::optional<std::string>& value :
       {std::optional<std::string>("relative/data"), std::optional<std::string>(""), std::optional<std::string>()}) {
    // A relative, an empty and an unset variable are all treated alike: the folder comes from
    // HOME, as .local/share below it.
    app_testing::ScopedEnv xdg("XDG_DATA_HOME", value);
    EXPECT_EQ(paths::data_root(), root() / "home" / ".local" / "share");
  }
}

TEST_F(PathsTest, ActiveLibraryAnswersMainForAnythingUnusable) {
  const fs::path dir = paths::support_dir();
  // These folders exist so that a missing folder can't be the reason for a refusal. The names of
  // 65 letters and "a/b" must fail on the name itself, while 64 letters is the longest name
  // accepted.
  fs::create_directories(dir / "accounts" / "abc");
  fs::create_directories(dir / "accounts" / std::string(65, 'a'));
  fs::create_directories(dir / "accounts" / std::string(64, 'b'));
  fs::create_directories(dir / "accounts" / "a" / "b");
  struct Case {
    std::optional<std::string> content;
    std::string expected;
  };
  // Surrounding white space is trimmed before the name is judged. The byte 0xff never occurs in
  // UTF-8, and 0xc3 must be followed by a continuation byte, which 0x28 is not, so both texts are
  // unreadable and give "main".
  const std::vector<Case> cases = {
      {std::nullopt, "main"},
      {"main\n", "main"},
      {"  abc \n", "abc"},
      {" \n\tabc\n\n", "abc"},
      {"xyz\n", "main"},  // no folder
      {"a/b\n", "main"},
      {"", "main"},
      {std::string(65, 'a') + "\n", "main"},
      {std::string(64, 'b') + "\n", std::string(64, 'b')},
      {"abc\xff\n", "main"},
      {"\xc3\x28\n", "main"},
      {"abc\xc3", "main"},  // cut inside a character
      {"../abc\n", "main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.value_or("<missing>"));
    fs::remove(dir / "active_library");
    // No content leaves the file missing, which is a different case from the empty text, where the
    // file exists with zero bytes.
    if (c.content) write_file(dir / "active_library", *c.content);
    EXPECT_EQ(paths::active_library(), c.expected);
  }
  fs::remove(dir / "active_library");
  // A folder in the place of the file can be found but not read as text, and must not raise an
  // error either.
  fs::create_directory(dir / "active_library");
  EXPECT_EQ(paths::active_library(), "main");
}

TEST_F(PathsTest, SetActiveLibraryReplacesTheFileAndMakesTheAccountFolder) {
  const fs::path dir = paths::support_dir();
  // "main" is the library directly in the data folder, so choosing it writes the name but makes no
  // accounts folder.
  paths::set_active_library("main");
  EXPECT_EQ(read_text(dir / "active_library"), "main\n");
  EXPECT_FALSE(fs::exists(dir / "accounts"));
  EXPECT_EQ(paths::database_path(), dir / "velora.db");

  paths::set_active_library("user-42");
  EXPECT_EQ(read_text(dir / "active_library"), "user-42\n");
  EXPECT_TRUE(fs::is_directory(dir / "accounts" / "user-42"));
  // No temporary file may stay beside the real one once the call has returned.
  EXPECT_FALSE(fs::exists(dir / "active_library.tmp"));
  EXPECT_EQ(paths::active_library(), "user-42");
  EXPECT_EQ(paths::database_path(), dir / "accounts" / "user-42" / "velora.db");
  // Switching makes the account's folder but not its database; database_path() only names the
  // file.
  EXPECT_FALSE(fs::exists(paths::database_path()));
}

TEST_F(PathsTest, AnythingButAnAccountIdIsRefusedBeforeAPathIsBuilt) {
  const fs::path dir = paths::support_dir();
  // A valid choice comes first, so that each refused call can be shown to leave both the stored
  // name and the folders as they were.
  paths::set_active_library("abc");
  // The last entry is a letter with an accent, valid UTF-8 in two bytes, so being well-formed text
  // is not enough to be an account id.
  for (const std::string& bad : {std::string("a/b"), std::string(""), std::string(65, 'a'), std::string(".."),
                                 std::string("a b"), std::string("\xc3\xa9")}) {
    SCOPED_TRACE(bad);
    try {
      paths::set_active_library(bad);
      ADD_FAILURE() << "accepted";
    } catch (const orvane_core::ValueError& e) {
      EXPECT_STREQ(e.what(), "not an account id");
    }
    EXPECT_THROW(paths::account_library(bad), orvane_core::ValueError);
    EXPECT_EQ(read_text(dir / "active_library"), "abc\n");
  }
  // Comparing whole sets of names also catches a folder or a leftover file that no single check
  // would think to look for.
  EXPECT_EQ(names_in(dir / "accounts"), std::set<std::string>{"abc"});
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"accounts", "active_library"}));
}

TEST_F(PathsTest, LibraryOwnerIsNoneForWhatIsNotALibraryAndLeavesNothingBehind) {
  const fs::path dir = paths::support_dir();
  fs::create_directory(dir / "folder.db");
  write_file(dir / "text.db", "not a database at all, just some words\n");
  make_library(dir / "empty.db", {});
  sqlite3* db = nullptr;
  sqlite3_open((dir / "nometa.db").c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // sqlite3_open creates a missing file by default, so a careless lookup of missing.db would leave
  // an empty one. The names taken here reveal that, and any journal left beside a library.
  const std::set<std::string> before = names_in(dir);
  for (const char* name : {"missing.db", "folder.db", "text.db", "empty.db", "nometa.db"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(paths::library_owner(dir / name), std::nullopt);
  }
  EXPECT_EQ(names_in(dir), before);
}

TEST_F(PathsTest, LibraryOwnerPrefersTheLinkedAccountOverTheClaim) {
  const fs::path dir = paths::support_dir();
  struct Case {
    std::vector<std::pair<std::string, std::string>> rows;
    std::optional<std::string> owner;
  };
  // An empty sync_user_id counts as none, so the claim decides; with both empty there is no owner.
  const std::vector<Case> cases = {
      {{{"sync_signed_in_user_id", "claimer"}}, "claimer"},
      {{{"sync_user_id", "linked"}, {"sync_signed_in_user_id", "claimer"}}, "linked"},
      {{{"sync_user_id", ""}, {"sync_signed_in_user_id", "claimer"}}, "claimer"},
      {{{"sync_user_id", ""}, {"sync_signed_in_user_id", ""}}, std::nullopt},
      {{{"theme", "x"}}, std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case needs a file of its own, because make_library creates the meta table and would
    // fail where one exists.
    const fs::path file = dir / ("lib" + std::to_string(n++) + ".db");
    make_library(file, c.rows);
    EXPECT_EQ(paths::library_owner(file), c.owner) << file;
  }
}

TEST_F(PathsTest, LibraryOwnerGivesUpOnALockedLibrary) {
  const fs::path dir = paths::support_dir();
  const fs::path file = dir / "velora.db";
  make_library(file, {{"sync_user_id", "linked"}});
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &locker), SQLITE_OK);
  // An exclusive transaction in SQLite's default journal mode keeps other connections from
  // reading, so the owner is in the file but out of reach.
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE; INSERT INTO meta VALUES ('k', 'v')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(paths::library_owner(file), std::nullopt);
  sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
  EXPECT_EQ(names_in(dir), std::set<std::string>{"velora.db"});
  // The same file answers once the lock is gone, which shows that the earlier empty answer came
  // from the lock and not from the contents.
  EXPECT_EQ(paths::library_owner(file), "linked");
}

TEST_F(PathsTest, LibraryForOpensTheFirstLibraryOnlyForItsOwner) {
  const fs::path dir = paths::support_dir();
  // With no first library there is nothing to own, so the account gets a library under its own id.
  EXPECT_EQ(paths::library_for("someone"), "someone");
  make_library(dir / "velora.db", {{"sync_user_id", "owner-1"}});
  EXPECT_EQ(paths::library_for("owner-1"), "main");
  EXPECT_EQ(paths::library_for("someone"), "someone");
  EXPECT_THROW(paths::library_for("some/one"), orvane_core::ValueError);
  // library_for() only answers which library to open; making the account's folder is left to
  // set_active_library().
  EXPECT_FALSE(fs::exists(dir / "accounts"));
}

TEST(Identity, UpdateFeedTakesTheFirstVariableSetBeforeTrimming) {
  struct Case {
    std::optional<std::string> orvane, velora;
    std::string feed;
  };
  // An empty first variable passes the choice on to the second, but one of three spaces counts as
  // set: it wins, is trimmed to nothing, and the second is not consulted.
  const std::vector<Case> cases = {
      {"  https://feed.example/a.xml \n", std::nullopt, "https://feed.example/a.xml"},
      {"", "https://legacy.example/b.xml", "https://legacy.example/b.xml"},
      {std::nullopt, " https://legacy.example/b.xml", "https://legacy.example/b.xml"},
      {"   ", "https://legacy.example/b.xml", ""},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    app_testing::ScopedEnv orvane("ORVANE_UPDATE_FEED", c.orvane);
    app_testing::ScopedEnv velora("VELORA_UPDATE_FEED", c.velora);
    EXPECT_EQ(identity::update_feed_from_environment(), c.feed);
  }
}

TEST(Paths, ResourcesComeFromTheSourceTreeOutsideAnInstall) {
  EXPECT_FALSE(paths::is_store_package());
  EXPECT_EQ(paths::resource_dir(), fs::path(ORVANE_SOURCE_RESOURCE_DIR));
  EXPECT_EQ(paths::resource_path("release-notes"), fs::path(ORVANE_SOURCE_RESOURCE_DIR) / "release-notes");
  EXPECT_EQ(paths::resource_dir().filename(), "resources");
}

TEST(Paths, WhatTheBuildMakesIsReadFromTheBuildTree) {
  for (const char* made : {"icon.png", "cacert.pem"}) {
    EXPECT_EQ(paths::resource_path(made), fs::path(ORVANE_BUILD_RESOURCE_DIR) / made) << made;
    EXPECT_TRUE(fs::is_regular_file(paths::resource_path(made))) << made;
    // A generated file found in the source tree would mean the build wrote outside its own folder,
    // so its absence is checked as well as its place.
    EXPECT_FALSE(fs::exists(fs::path(ORVANE_SOURCE_RESOURCE_DIR) / made)) << made << " was written into the source tree";
  }
}

}  // namespace
