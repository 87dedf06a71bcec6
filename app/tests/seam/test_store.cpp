// The Store: its connection around every command, its signals, and failures that leave it usable.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <sqlite3.h>

#include "seam/store.h"
#include "tests/support/app_test_support.h"
#include "tests/support/fake_core.h"
#include "tests/support/store_test_access.h"

using corebridge::Json;
using store_core::StoreTestAccess;

namespace {

// Opens every Store of a test on a library of its own.
class StoreTest : public ::testing::Test {
 protected:
  // Setting a path function hands back the one it replaces, which is kept so that TearDown can
  // restore it. The lambda captures the fixture, so it must not stay installed after the fixture
  // is gone.
  void SetUp() override {
    previous_ = store::set_database_path([this] { return dir.file("velora.db"); });
  }
  void TearDown() override { store::set_database_path(previous_); }

  std::string meta_on_conn(store::Store& s, const std::string& key) {
    auto rows = s._conn()->query("SELECT value FROM meta WHERE key = ?", {key});
    return rows.empty() ? "<none>" : std::get<std::string>(rows[0][0]);
  }

  app_testing::TempDir dir;
  store::DatabasePathFn previous_;
};

// Records every signal of a store, in the order fired.
struct SignalLog {
  // The lambdas capture this and are connected without a context object, so Qt does not drop them
  // when the log goes away. The log must stay at its address for as long as the store can still
  // fire.
  explicit SignalLog(store::Store& s) {
    QObject::connect(&s, &store::Store::changed, [this] { names.push_back("changed"); });
    QObject::connect(&s, &store::Store::genres_changed, [this] { names.push_back("genres_changed"); });
    QObject::connect(&s, &store::Store::tasks_changed, [this] { names.push_back("tasks_changed"); });
    QObject::connect(&s, &store::Store::undo_changed, [this] { names.push_back("undo_changed"); });
    QObject::connect(&s, &store::Store::preferences_changed, [this](const QStringList& keys) {
      names.push_back("preferences_changed");
      pref_keys.push_back(keys);
    });
  }
  std::vector<std::string> names;
  std::vector<QStringList> pref_keys;
};

TEST_F(StoreTest, OpensOnTheReplacementPathAndHoldsAConfiguredConnection) {
  store::Store s;
  EXPECT_EQ(s.path(), dir.file("velora.db"));
  ASSERT_TRUE(StoreTestAccess::conn_obj(s));
  EXPECT_EQ(StoreTestAccess::core(s).writer, StoreTestAccess::conn_obj(s));
  auto mode = s._conn()->query("PRAGMA journal_mode");
  EXPECT_EQ(std::get<std::string>(mode[0][0]), "wal");
  EXPECT_EQ(std::get<std::int64_t>(s._conn()->query("PRAGMA foreign_keys")[0][0]), 1);
  // Putting the previous function back makes the next store open elsewhere.
  app_testing::TempDir other;
  // Holds the fixture's function while t is opened elsewhere, then goes back in before u is built.
  // The path is settled when a store is constructed: t keeps the other directory even after the
  // function has changed.
  auto mine = store::set_database_path([&] { return other.file("velora.db"); });
  store::Store t;
  store::set_database_path(mine);
  EXPECT_EQ(t.path(), other.file("velora.db"));
  store::Store u;
  EXPECT_EQ(u.path(), dir.file("velora.db"));
}

TEST_F(StoreTest, TheConnectionStaysOpenAcrossCommandsAndSeesTheirWrites) {
  store::Store s;
  auto before = s._conn();
  s.set_meta("theme", "dark");
  EXPECT_EQ(s._conn(), before);
  EXPECT_FALSE(before->closed());
  EXPECT_EQ(StoreTestAccess::core(s).writer, StoreTestAccess::conn_obj(s));
  EXPECT_EQ(meta_on_conn(s, "theme"), "dark");
  // A user that closes it gets a new one, and the next command runs beside that one.
  before->close();
  // Asking for the connection after it was closed yields a different one, and the next command
  // must make that one the core's writer instead of the closed one.
  auto fresh = s._conn();
  EXPECT_NE(fresh, before);
  s.set_meta("theme", "light");
  EXPECT_EQ(StoreTestAccess::core(s).writer, fresh);
  EXPECT_EQ(meta_on_conn(s, "theme"), "light");
}

TEST_F(StoreTest, ARowWrittenOnTheConnectionIsCommittedBeforeTheNextCommand) {
  store::Store s;
  // The INSERT leaves its transaction open, so another connection could not see the row yet.
  // get_meta can answer "typed" only if the store commits before the command runs.
  s._conn()->execute("INSERT INTO meta(key, value) VALUES('draft', 'typed')");
  ASSERT_TRUE(s._conn()->in_transaction());
  EXPECT_EQ(s.get_meta("draft"), "typed");
  EXPECT_FALSE(s._conn()->in_transaction());
}

TEST_F(StoreTest, FlushOpensNothingAndCommitsOnlyAnOpenTransaction) {
  store::Store s;
  // Leaves the store with no connection. A flush that fetched one through _conn() would open it as
  // a side effect, and the check after it would fail.
  StoreTestAccess::conn_obj(s).reset();
  s._flush_app_transaction();
  EXPECT_FALSE(StoreTestAccess::conn_obj(s));
  auto conn = s._conn();
  s._flush_app_transaction();
  EXPECT_FALSE(conn->in_transaction());
  conn->execute("INSERT INTO meta(key, value) VALUES('k', 'v')");
  s._flush_app_transaction();
  EXPECT_FALSE(conn->in_transaction());
  // The transaction has already ended here, so finding the row shows that the flush committed it
  // and did not roll it back.
  EXPECT_EQ(meta_on_conn(s, "k"), "v");
}

TEST_F(StoreTest, AdoptingTheHeldConnectionDoesNotConfigureItAgain) {
  store::Store s;
  auto conn = s._conn();
  int statements = 0;
  // SQLite calls the trace callback as each statement starts, and the callback adds one to the
  // counter passed as its context. Any setup statement run during adoption therefore shows up in
  // the count.
  sqlite3_trace_v2(
      conn->raw(), SQLITE_TRACE_STMT, [](unsigned, void* n, void*, void*) { return ++*static_cast<int*>(n), 0; },
      &statements);
  s._set_conn(conn);
  EXPECT_EQ(statements, 0);
  auto other = corebridge::_open_writer(s.path().string());
  sqlite3_trace_v2(
      other->raw(), SQLITE_TRACE_STMT, [](unsigned, void* n, void*, void*) { return ++*static_cast<int*>(n), 0; },
      &statements);
  s._set_conn(other);
  // The counter was still 0 before this adoption, so all three statements belong to setting up the
  // new connection. Adding or removing a setup statement changes this number.
  EXPECT_EQ(statements, 3);
  EXPECT_EQ(s._conn(), other);
}

TEST_F(StoreTest, CallFiresTheReportedSignalsInOrderOnceEach) {
  fake_core::Scope fake;
  store::Store s;
  // Six events are reported, but "bogus" matches no signal and is passed over, so the log holds
  // the other five in the order given here.
  fake.control.events["get_meta"] = {"tasks_changed",       "changed",        "bogus",
                                     "preferences_changed", "genres_changed", "undo_changed"};
  SignalLog log(s);
  QSignalSpy changed(&s, &store::Store::changed);
  QSignalSpy prefs(&s, &store::Store::preferences_changed);
  EXPECT_TRUE(s._call("get_meta", Json::object({{"key", "x"}})).is_null());
  EXPECT_EQ(log.names, (std::vector<std::string>{"tasks_changed", "changed", "preferences_changed", "genres_changed",
                                                 "undo_changed"}));
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(prefs.count(), 1);
  // An event is only a name and carries no keys, so preferences_changed fires with an empty list.
  EXPECT_TRUE(prefs.at(0).at(0).toStringList().isEmpty());

  log.names.clear();
  // The quiet form runs the same command and still records its events, all six with "bogus"
  // included, but fires nothing.
  s._quiet("get_meta", Json::object({{"key", "x"}}));
  EXPECT_TRUE(log.names.empty());
  EXPECT_EQ(StoreTestAccess::core(s).last_events.size(), 6u);
}

TEST_F(StoreTest, ASlotMayCallTheStoreAgainWhileSignalsFire) {
  fake_core::Scope fake;
  store::Store s;
  fake.control.events["get_meta"] = {"tasks_changed", "changed"};
  std::vector<std::string> seen;
  // The slot runs inside the first _call. The calls it makes must not fire tasks_changed
  // themselves, or it would enter itself again without end.
  QObject::connect(&s, &store::Store::tasks_changed, [&] {
    // Signals fire once the connection has been taken back.
    EXPECT_EQ(StoreTestAccess::conn_obj(s), StoreTestAccess::core(s).writer);
    EXPECT_FALSE(StoreTestAccess::conn_obj(s)->closed());
    seen.push_back("tasks_changed");
    s.set_meta("theme", "light");  // replaces last_events while the first report is still firing
    seen.push_back("theme=" + s.get_meta("theme").value_or("?"));
  });
  QObject::connect(&s, &store::Store::changed, [&] { seen.push_back("changed"); });
  s._call("get_meta", Json::object({{"key", "x"}}));
  // "changed" comes last, after the nested commands have finished: the outer report goes on with
  // its own events although last_events has been replaced meanwhile.
  EXPECT_EQ(seen, (std::vector<std::string>{"tasks_changed", "theme=light", "changed"}));
}

TEST_F(StoreTest, ACommitThatFailsStopsTheCommandBeforeItIsSent) {
  fake_core::Scope fake;
  store::Store s;
  auto conn = s._conn();
  conn->query("CREATE TABLE parent(id TEXT PRIMARY KEY)");
  // A deferred foreign key is checked at commit, not at the INSERT. The row naming a parent that
  // does not exist is therefore accepted, and the failure comes when the store commits ahead of
  // its command.
  conn->query("CREATE TABLE child(pid TEXT REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
  conn->execute("INSERT INTO child VALUES('nobody')");
  // Emptied so that whatever appears afterwards can only come from the get_meta below.
  fake.control.log.clear();
  EXPECT_THROW(s.get_meta("x"), sqlite_conn::Error);
  EXPECT_TRUE(fake.control.log.empty());
  // SQLite keeps the transaction open when a deferred key makes COMMIT fail. Without the rollback,
  // the next command would run into the same failing commit.
  conn->rollback();
  EXPECT_EQ(s.get_meta("x", "d"), "d");
}

// Failures of a command, or of opening again a file put in the library's place: the error
// reaches the caller, nothing fires, the last events stay, and the store works again at once
// (once the cause is gone).
TEST_F(StoreTest, AFailedCommandOrReopeningFiresNothingAndLeavesTheStoreUsable) {
  struct Case {
    const char* name;
    // arrange brings the failure about just before the command, and undo removes a cause that
    // would otherwise last, such as the folder.
    std::function<void(fake_core::Control&)> arrange;
    std::function<void()> undo;
  };
  const std::string path = dir.file("velora.db").string();
  // Captures the path by value because the cases keep copies of this lambda. Swapping the file is
  // what leads to opening it again, the stage at which the two core cases fail.
  auto replaced = [path] { app_testing::replace_library_file(path); };
  Case cases[] = {
      {"command fails", [](auto& c) { c.fail_at["call"] = 1; }, [] {}},
      {"core cannot reopen",
       [replaced](auto& c) {
         replaced();
         c.fail_at["reopen"] = 1;
       },
       [] {}},
      {"core cannot release",
       [replaced](auto& c) {
         replaced();
         c.fail_at["release"] = 1;
       },
       [] {}},
      {"a folder in the file's place",
       [path](auto&) {
         // The library is moved aside whole, so its rows survive while SQLite finds a directory it
         // cannot open.
         std::filesystem::rename(path, path + ".moved");
         std::filesystem::create_directory(path);
       },
       [path] {
         // The directory has to go first, since a file cannot be renamed onto a directory.
         std::filesystem::remove(path);
         std::filesystem::rename(path + ".moved", path);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake is declared before the store and so outlives it. Both are new for each case, but
    // the library file is shared by all the cases.
    fake_core::Scope fake;
    store::Store s;
    s.set_meta("kept", "yes");
    fake.control.events["get_meta"] = {"changed"};
    // Leaves last_events holding "changed" as a marker that the failing command must not
    // overwrite. The log is created only afterwards, so this signal is not in it.
    s._call("get_meta", Json::object({{"key", "kept"}}));
    fake.control.events.clear();
    SignalLog log(s);
    c.arrange(fake.control);
    EXPECT_ANY_THROW(s._call("set_meta", Json::object({{"key", "theme"}, {"value", "dark"}})));
    fake.control.during_call = nullptr;
    c.undo();
    EXPECT_TRUE(log.names.empty());
    // Checked before the next get_meta, because a command that succeeds replaces last_events.
    EXPECT_EQ(StoreTestAccess::core(s).last_events, std::vector<std::string>{"changed"});
    EXPECT_EQ(s.get_meta("kept"), "yes");
    EXPECT_EQ(meta_on_conn(s, "kept"), "yes");
    s.set_meta("after", "works");
    EXPECT_EQ(meta_on_conn(s, "after"), "works");
  }
}

}  // namespace
