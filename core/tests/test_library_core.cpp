/*
 * Drives LibraryCore as a program using the binding would: commands go in as a name and JSON text,
 * and results come back as JSON text with events, or as exceptions. Rows are checked through a
 * second connection, so a test does not rely on the commands to confirm themselves. The tests go
 * through the life of an object: opening and seeding, calling, release and reopen, moving, and
 * destruction. An object belongs to the thread that made it, so tests with workers either break
 * that rule on purpose or attach an object inside the worker.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core_fixture.h"
#include "core/binding/library_core.hpp"
#include "core/store/store_genres.h"

namespace orvane {
namespace {

using namespace orvane::testing;
using orvane_core::LibraryCore;
namespace fs = std::filesystem;

// Runs f and returns the message of the E it throws. An exception of another type is not caught
// here and fails the test, so the type is checked along with the text.
template <class E, class F>
std::string raised(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  // A call that throws nothing is recorded as a failure, and the empty text returned lets the rest
  // of the test go on.
  ADD_FAILURE() << "nothing raised";
  return "";
}

// Opens the same file a second time, beside the object under test, to read or change rows without
// its commands.
Connection side_connection(const fs::path& p) {
  auto c = Connection::open_library_file(p.string(), false);
  EXPECT_TRUE(c.ok());
  return std::move(c).value();
}

TEST(LibraryCore, NewLibraryIsSeeded) {
  TempDir dir;
  const auto path = dir / "x.db";
  LibraryCore core(path.string());
  auto side = side_connection(path);
  EXPECT_EQ(query_text(side, "SELECT group_concat(name || color, ',') FROM (SELECT * FROM genres ORDER BY sort_order)"),
            "Personal#FFB74D,School#4A9FFF");
  // The id is derived from "Work" although the list is named "School". Deriving it from the shown
  // name would give the starter list another id.
  EXPECT_EQ(query_text(side, "SELECT id FROM genres WHERE name = 'School'"), db_starter_list_id("Work"));
  EXPECT_EQ(query_text(side, "SELECT value FROM meta WHERE key = 'data_pack'"), "user_v1");
  auto device = core.call("device_id", "{}");
  EXPECT_EQ(device.result, "\"" + query_text(side, "SELECT value FROM meta WHERE key = 'device_id'") + "\"");
  // 36 characters of id and the two quotes of the JSON string.
  EXPECT_EQ(device.result.size(), 38u);
  EXPECT_TRUE(device.events.empty());
}

// A file of zero bytes is seeded like a missing one. Nothing in it is worth keeping, so no ".pre-"
// copy is made, as an upgrade with a version given would.
TEST(LibraryCore, EmptyFileCountsAsNew) {
  TempDir dir;
  const auto path = dir / "x.db";
  write_file(path, "");
  LibraryCore core(path.string(), "1.7.6");
  EXPECT_EQ(core.call("schema_version", "{}").result, "4");
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".pre-"), std::string::npos);
}

TEST(LibraryCore, StarterListsAreMadeOnlyOnce) {
  TempDir dir;
  const auto path = dir / "x.db";
  { LibraryCore core(path.string()); }
  // Leaves no live list but keeps the data_pack marker in meta. The marker, not the number of live
  // lists, must stop the second open from seeding.
  exec_sql(path, "UPDATE genres SET deleted_at = 'x'");
  LibraryCore again(path.string());
  auto side = side_connection(path);
  EXPECT_EQ(query_int(side, "SELECT COUNT(*) FROM genres WHERE deleted_at IS NULL"), 0);
}

TEST(LibraryCore, ListsWithoutMarkerGetMarkerButNoStarters) {
  TempDir dir;
  const auto path = dir / "x.db";
  make_database_from_fixture(path, "schema-v3.sql");
  LibraryCore core(path.string());
  auto side = side_connection(path);
  // The one list comes from the fixture; seeding would have added two more.
  EXPECT_EQ(query_int(side, "SELECT COUNT(*) FROM genres"), 1);
  EXPECT_EQ(query_text(side, "SELECT value FROM meta WHERE key = 'data_pack'"), "user_v1");
}

// Two kinds of failure are kept apart: argument text that cannot be parsed raises ValueError,
// while an unknown command or a bad argument raises RuntimeError.
TEST(LibraryCore, FrameErrors) {
  TempDir dir;
  LibraryCore core((dir / "x.db").string());
  EXPECT_EQ(raised<orvane_core::RuntimeError>([&] { core.call("no_such_command", "{}"); }),
            "unknown method: no_such_command");
  // call_pure works without a library, so a command that needs one is unknown to it.
  EXPECT_EQ(raised<orvane_core::RuntimeError>([&] { orvane_core::call_pure("schema_version", "{}"); }),
            "unknown method: schema_version");
  for (const char* bad : {"", "{", "{} x"}) {
    std::string msg = raised<orvane_core::ValueError>([&] { core.call("schema_version", bad); });
    // The parser's message must come through without a "json: " prefix, yet must not be empty.
    EXPECT_EQ(msg.find("json: "), std::string::npos);
    EXPECT_FALSE(msg.empty());
  }
  EXPECT_EQ(raised<orvane_core::ValueError>([&] {
              // The nesting limit from both sides: 128 arrays inside each other are refused, and
              // the 127 below are accepted.
              core.call("schema_version", std::string(128, '[') + std::string(128, ']'));
            }).empty(),
            false);
  EXPECT_EQ(core.call("schema_version", std::string(127, '[') + std::string(127, ']')).result, "4");
  // A command without arguments also takes null, an empty array, or an object with spaces around
  // it.
  for (const char* args : {"null", "[]", " {} "}) {
    auto out = core.call("schema_version", args);
    EXPECT_EQ(out.result, "4");
    EXPECT_TRUE(out.events.empty());
  }
  EXPECT_EQ(raised<orvane_core::RuntimeError>([&] { core.call("get_meta", "{}"); }),
            "bad arguments: missing string argument 'key'");
}

TEST(LibraryCore, MetaCommands) {
  TempDir dir;
  LibraryCore core((dir / "x.db").string());
  EXPECT_EQ(core.call("get_meta", R"({"key": "nothing"})").result, "null");
  // The default comes back as JSON with its keys in order, "a" before "b", and 2.0 does not turn
  // into 2.
  EXPECT_EQ(core.call("get_meta", R"({"key": "nothing", "default": {"b": [1, 2.0], "a": "x"}})").result,
            R"({"a":"x","b":[1,2.0]})");
  // NUL characters are dropped from both key and value: "k\0ey" is stored as "key" and "v\0al" as
  // "val", as the next reading shows.
  auto set = core.call("set_meta", R"({"key": "k\u0000ey", "value": "v\u0000al"})");
  EXPECT_EQ(set.result, "null");
  EXPECT_TRUE(set.events.empty());
  EXPECT_EQ(core.call("get_meta", R"({"key": "key"})").result, "\"val\"");
  // A number is not kept as a value. It also does not leave the earlier "val" in place: the next
  // reading gives the default, 0.
  core.call("set_meta", R"({"key": "key", "value": 5})");
  EXPECT_EQ(core.call("get_meta", R"({"key": "key", "default": 0})").result, "0");
  core.call("set_meta", R"({"key": "theme", "value": null})");
  EXPECT_EQ(core.call("get_meta", R"({"key": "theme", "default": "fallback"})").result, "\"fallback\"");
}

// Results of megabytes are handed over in place and their buffers reused: each one read must be
// whole, whether read in place, copied, or freed on another thread.
TEST(LibraryCore, LargeResultsComeBackWhole) {
  TempDir dir;
  LibraryCore core((dir / "x.db").string());
  const std::string lists = core.call("genres", "{}").result;
  // Skips the 6 characters of "id":" and takes the 36 of the first list's id.
  const std::string list = lists.substr(lists.find("\"id\":\"") + 6, 36);
  core.call("undo.begin", R"({"label": "fill"})");
  constexpr int kTasks = 400;  // well past the size from which results are handed over
  for (int i = 0; i < kTasks; ++i)
    core.call("add_task", R"({"genre_id": ")" + list + R"(", "title": "Task )" + std::to_string(i) +
                              R"(", "minutes": 30, "now": "2026-03-01T10:00:00+01:00"})");
  core.call("undo.end", "{}");
  const std::string args = R"({"now": "2026-03-02T10:00:00+01:00"})";
  const std::string copied = core.call("tasks", args).result;
  // Guards the test itself: with 400 tasks, each needs about 164 bytes to pass 64 KiB. A smaller
  // listing would not reach the path being tested.
  ASSERT_GT(copied.size(), 64u * 1024u);
  std::size_t ids = 0;
  // Each task names its list once, so counting the key counts the tasks without parsing the text.
  for (auto at = copied.find("\"genre_id\":"); at != std::string::npos; at = copied.find("\"genre_id\":", at + 1))
    ++ids;
  EXPECT_EQ(ids, static_cast<std::size_t>(kTasks));
  EXPECT_EQ(copied.front(), '[');
  EXPECT_EQ(copied.back(), ']');
  {
    auto in_place = core.call_text("tasks", args);
    EXPECT_EQ(in_place.result.view(), copied);
    // Freed on another thread, the buffer goes back for the next listing.
    std::thread([text = std::move(in_place.result)]() {}).join();
  }
  EXPECT_EQ(core.call("tasks", args).result, copied);
  EXPECT_EQ(core.call_text("tasks", args).result.view(), copied);
}

// After release the object still takes commands, but they run on an empty in-memory database,
// hence the missing table. Reopening reads the file afresh, including what others wrote meanwhile.
TEST(LibraryCore, ReleaseFailsCallsUntilReopen) {
  TempDir dir;
  const auto path = dir / "x.db";
  LibraryCore core(path.string());
  core.call("set_meta", R"({"key": "k", "value": "before"})");
  core.call("test.set_ids", R"({"ids": ["a", 5, "b"]})");
  core.release();
  std::string msg = raised<orvane_core::RuntimeError>([&] { core.call("get_meta", R"({"key": "k"})"); });
  // rfind with position 0 asks whether the message starts with this text.
  EXPECT_EQ(msg.rfind("sqlite: ", 0), 0u) << msg;
  EXPECT_NE(msg.find("no such table"), std::string::npos) << msg;
  {
    // The file is free while released: another writer may use it.
    auto side = side_connection(path);
    ASSERT_TRUE(side.exec("UPDATE meta SET value = 'outside' WHERE key = 'k'").ok());
  }
  core.reopen();
  EXPECT_EQ(core.call("get_meta", R"({"key": "k"})").result, "\"outside\"");
  core.reopen();  // reopening an open object just swaps the connection
  EXPECT_EQ(core.call("schema_version", "{}").result, "4");
}

TEST(LibraryCore, CheckpointEmptiesTheLog) {
  TempDir dir;
  const auto path = dir / "x.db";
  LibraryCore core(path.string());
  core.call("set_meta", R"({"key": "k", "value": "v"})");
  core.checkpoint();
  std::error_code ec;
  // On a missing file this overload returns the largest value, not 0, so the check needs a log
  // that exists and is empty. The object is still open here, which keeps the log in place.
  EXPECT_EQ(fs::file_size(fs::path(path.string() + "-wal"), ec), 0u);
}

TEST(LibraryCore, PathAnswersTextWithReplacement) {
  TempDir dir;
  const std::string plain = (dir / "x.db").string();
  LibraryCore core(plain);
  EXPECT_EQ(core.path(), plain);
  // The byte 0xFF is never valid UTF-8. In the path given back as text it becomes U+FFFD, the
  // bytes EF BF BD, so callers always get valid text.
  const std::string odd = (dir / "bad\xff.db").string();
  LibraryCore core2(odd);
  EXPECT_EQ(core2.path(), (dir / "bad\xEF\xBF\xBD.db").string());
}

TEST(LibraryCore, OpenFailureRaisesSqliteError) {
  TempDir dir;
  // The folder "missing" does not exist, and SQLite creates files but no folders.
  std::string msg = raised<orvane_core::RuntimeError>([&] { LibraryCore core((dir / "missing" / "x.db").string()); });
  EXPECT_EQ(msg.rfind("sqlite: ", 0), 0u) << msg;
}

// Every call on the emptied object must raise an ordinary error, even path(), while the library
// lives on in the new one.
TEST(LibraryCore, AMovedFromObjectIsClosed) {
  TempDir dir;
  LibraryCore core((dir / "x.db").string());
  LibraryCore taken(std::move(core));
  EXPECT_EQ(raised<orvane_core::RuntimeError>([&] { core.call("schema_version", "{}"); }), "core is closed");
  EXPECT_EQ(raised<orvane_core::RuntimeError>([&] { core.release(); }), "core is closed");
  EXPECT_EQ(raised<orvane_core::RuntimeError>([&] { core.path(); }), "core is closed");
  EXPECT_EQ(taken.call("schema_version", "{}").result, "4");
}

TEST(LibraryCore, OtherThreadGetsTheFault) {
  TempDir dir;
  LibraryCore core((dir / "x.db").string());
  std::string message;
  bool ordinary = false;
  std::thread t([&] {
    try {
      // The handler for ordinary exceptions comes first, so if Fault were one of them, `ordinary`
      // would be set. Callers that catch CoreException must not swallow this fault by accident.
      core.call("schema_version", "{}");
    } catch (const orvane_core::CoreException&) {
      ordinary = true;
    } catch (const orvane_core::Fault& f) {
      message = f.what();
    }
  });
  t.join();
  EXPECT_FALSE(ordinary);
  EXPECT_NE(message.find("thread"), std::string::npos);
  // The refused call leaves the object usable on its own thread.
  EXPECT_EQ(core.call("schema_version", "{}").result, "4");
}

TEST(LibraryCore, DroppedOnAnotherThreadWarnsOnce) {
  TempDir dir;
  // The hook is a plain function pointer, so its lambda can capture nothing and needs a static
  // list. Clearing it keeps a repeated run from counting old warnings.
  static std::vector<std::string> warnings;
  warnings.clear();
  orvane_set_warning_hook([](const char* m, void*) { warnings.emplace_back(m); }, nullptr);
  auto* core = new LibraryCore((dir / "x.db").string());
  std::thread t([&] { delete core; });
  t.join();
  // The hook is taken off before the checks, so that a failed assertion cannot leave it set for
  // later tests.
  orvane_set_warning_hook(nullptr, nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("thread"), std::string::npos);
}

TEST(LibraryCore, AnAttachedObjectWritesBesideTheOpenerFromItsOwnThreadAndSeedsNothing) {
  TempDir dir;
  const auto path = dir / "x.db";
  LibraryCore opener(path.string(), "1.7.6");
  // What an open would seed again: attaching leaves it as it is.
  exec_sql(path, "DELETE FROM genres; DELETE FROM meta WHERE key = 'data_pack'");
  std::string added;
  std::thread worker([&] {
    // Made, used and destroyed inside the worker, since an object may be used only on the thread
    // that made it.
    LibraryCore attached = LibraryCore::attach(path.string(), "1.7.6");
    EXPECT_EQ(attached.call("get_meta", R"({"key": "data_pack"})").result, "null");
    added = attached.call("add_genre", R"({"name": "Reading", "color": "#FFFFFF"})").result;
  });
  // `added` is written by the worker and may be read only after the join.
  worker.join();
  EXPECT_NE(added.find("Reading"), std::string::npos) << added;
  EXPECT_EQ(opener.call("get_meta", R"({"key": "data_pack"})").result, "null");
  auto side = side_connection(path);
  EXPECT_EQ(query_text(side, "SELECT group_concat(name) FROM genres"), "Reading");
  EXPECT_EQ(opener.call("can_undo", "{}").result, "false") << "the attached object's history is its own";
}

TEST(LibraryCore, AttachingRefusesAFileThatOpeningWouldChangeAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // nothing: no file at all
  };
  // The first five cases would make an open create, upgrade or refuse the file. The last is a
  // current library in which only the journal mode differs. Inner braces close the library before
  // its file is altered.
  const Case cases[] = {
      {"no file", nullptr},
      {"an empty file", [](const fs::path& p) { write_file(p, ""); }},
      {"another program's database", [](const fs::path& p) { exec_sql(p, "CREATE TABLE notes(body TEXT)"); }},
      {"an older schema", [](const fs::path& p) { make_database_from_fixture(p, "schema-v3.sql"); }},
      {"a newer schema", [](const fs::path& p) {
         { LibraryCore made(p.string()); }
         exec_sql(p, "PRAGMA user_version = 99");
       }},
      {"a rollback journal", [](const fs::path& p) {
         { LibraryCore made(p.string()); }
         exec_sql(p, "PRAGMA journal_mode = DELETE");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / "x.db";
    if (c.make) c.make(path);
    // Recorded before the attempt: a file that was missing must still be missing afterwards, and
    // an existing one must keep its bytes.
    const bool existed = fs::exists(path);
    const std::string before = existed ? read_file(path) : "";
    EXPECT_THROW(LibraryCore::attach(path.string(), "1.7.6"), orvane_core::ValueError);
    EXPECT_EQ(fs::exists(path), existed);
    if (existed) {
      EXPECT_EQ(read_file(path), before);
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, existed ? 1u : 0u) << "no journal, copy or log left beside it";
  }
}

// The call throws in place of returning an output, so the caller gets no events. The reading after
// it shows that nothing was stored under "value", the name of the argument that was given.
TEST(LibraryCore, FailedCommandReportsNoEvents) {
  TempDir dir;
  LibraryCore core((dir / "x.db").string());
  EXPECT_THROW(core.call("set_meta", R"({"value": "x"})"), orvane_core::RuntimeError);
  EXPECT_EQ(core.call("get_meta", R"({"key": "value"})").result, "null");
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(LibraryCore, FailedReopenKeepsTheCurrentConnection) {
  TempDir dir;
  const auto folder = dir / "lib";
  std::filesystem::create_directories(folder);
  orvane_core::LibraryCore core((folder / "x.db").string());
  core.release();
  // Moving the folder away makes the path unusable, so the reopen fails while opening. The object
  // must then keep the connection it had.
  std::filesystem::rename(folder, dir / "moved");
  std::string msg = raised<orvane_core::RuntimeError>([&] { core.reopen(); });
  EXPECT_EQ(msg.rfind("sqlite: ", 0), 0u) << msg;
  // Still the in-memory connection: commands run and fail on the missing tables.
  EXPECT_EQ(core.call("schema_version", "{}").result, "4");
  std::filesystem::rename(dir / "moved", folder);
  core.reopen();
  // The marker can only come from the file, so this shows that the object has left the in-memory
  // database.
  EXPECT_EQ(core.call("get_meta", R"({"key": "data_pack"})").result, "\"user_v1\"");
}

}  // namespace
}  // namespace orvane
