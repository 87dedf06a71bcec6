// CoreHandle against the real core, with the stand-in core where a failure must be made or the
// operations it makes are counted.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "seam/corebridge.h"
#include "tests/support/app_test_support.h"
#include "tests/support/fake_core.h"

using corebridge::Json;

namespace {

Json meta_args(const std::string& key, const std::optional<std::string>& value = std::nullopt,
               bool with_value = false) {
  Json a = Json::object({{"key", key}});
  if (with_value) a["value"] = value ? Json(*value) : Json();
  return a;
}

std::string meta_text(const corebridge::ConnectionPtr& conn, const std::string& key) {
  auto rows = conn->query("SELECT value FROM meta WHERE key = ?", {key});
  return rows.empty() ? "<none>" : std::get<std::string>(rows[0][0]);
}

class CoreHandleTest : public ::testing::Test {
 protected:
  app_testing::TempDir dir;
  std::string path = dir.file("velora.db").string();
};

TEST_F(CoreHandleTest, WithoutAWriterRunsCommandsAndFoldsTheirWritesIntoTheFile) {
  corebridge::CoreHandle h(path);
  EXPECT_TRUE(h.call("set_meta", meta_args("theme", "dark", true)).is_null());
  EXPECT_EQ(h.call("get_meta", meta_args("theme")), "dark");
  EXPECT_TRUE(h.last_events.empty());
  // The checkpoint after the command put the write in the main file: a reader sees it.
  auto reader = corebridge::_open_writer(path);
  EXPECT_EQ(meta_text(reader, "theme"), "dark");
  try {
    h.call("no.such_command");
    ADD_FAILURE();
  } catch (const orvane_core::RuntimeError& e) {
    EXPECT_STREQ(e.what(), "unknown method: no.such_command");
  }
}

TEST_F(CoreHandleTest, TheWriterStaysOpenAcrossCommandsCommittedFirstAndSeeingEachCommand) {
  fake_core::Scope fake;
  corebridge::CoreHandle h(path);
  h.writer = corebridge::_open_writer(path);
  auto writer = h.writer;
  writer->execute("INSERT INTO meta(key, value) VALUES('pending', 'from the app')");
  ASSERT_TRUE(writer->in_transaction());
  EXPECT_EQ(h.call("get_meta", meta_args("pending")), "from the app");
  h.call("set_meta", meta_args("week_start", "monday", true));
  EXPECT_EQ(h.writer, writer);
  EXPECT_FALSE(writer->closed());
  EXPECT_EQ(meta_text(writer, "week_start"), "monday");
  // Neither side lets go of the file between commands, and nothing is checkpointed by hand.
  EXPECT_EQ(fake_core::ops(), (std::vector<std::string>{"open", "call get_meta", "call set_meta"}));
}

TEST_F(CoreHandleTest, AReadLeftOpenOnTheWriterIsFinishedSoTheWriterSeesTheCommand) {
  corebridge::CoreHandle h(path);
  h.writer = corebridge::_open_writer(path);
  h.writer->execute("INSERT INTO meta(key, value) VALUES('a', '1'), ('b', '2')");
  h.writer->commit();
  auto cursor = h.writer->execute("SELECT key FROM meta");
  ASSERT_TRUE(cursor.fetchone());
  h.call("set_meta", meta_args("b", "3", true));
  EXPECT_THROW(cursor.fetchone(), sqlite_conn::ProgrammingError);  // finished before the command
  EXPECT_EQ(meta_text(h.writer, "b"), "3");
}

TEST_F(CoreHandleTest, ReleasingTheFileDetachesTheWriterAndReopeningAttachesANewOne) {
  fake_core::Scope fake;
  corebridge::CoreHandle h(path);
  h.writer = corebridge::_open_writer(path);
  auto first = h.writer;
  first->execute("INSERT INTO meta(key, value) VALUES('pending', 'kept')");
  fake.control.log.clear();
  h.release_file();
  EXPECT_TRUE(h.released());
  EXPECT_FALSE(h.writer);
  EXPECT_TRUE(first->closed());
  EXPECT_EQ(app_testing::open_descriptors(path), 0);  // the file is free for a restore
  h.reopen_file();
  ASSERT_TRUE(h.writer);
  EXPECT_EQ(meta_text(h.writer, "pending"), "kept");
  // A call made while released opens the file again first.
  h.release_file();
  EXPECT_EQ(h.call("get_meta", meta_args("pending")), "kept");
  EXPECT_FALSE(h.released());
  EXPECT_TRUE(h.writer);
  EXPECT_EQ(fake_core::ops(), (std::vector<std::string>{"release", "reopen", "release", "reopen", "call get_meta"}));
}

TEST_F(CoreHandleTest, ABusyCheckpointAtTheReleaseFallsBackAndTheReleaseGoesOn) {
  corebridge::CoreHandle h(path);
  h.writer = corebridge::_open_writer(path);
  h.call("set_meta", meta_args("a", "1", true));
  // Another connection's read makes the full checkpoint wait out its busy timeout and fail
  // (this test takes 5 s); the passive one runs instead.
  auto reader = corebridge::_open_writer(path);
  auto cursor = reader->execute("SELECT key FROM meta");
  ASSERT_TRUE(cursor.fetchone());
  h.release_file();
  EXPECT_FALSE(h.writer);
  h.reopen_file();
  EXPECT_EQ(meta_text(h.writer, "a"), "1");
}

TEST_F(CoreHandleTest, AWriterOnAnInMemoryDatabaseIsKeptAndNotReopenedAfterARelease) {
  corebridge::CoreHandle h(path);
  h.writer = corebridge::_open_writer(":memory:");
  auto writer = h.writer;
  EXPECT_EQ(h.call("get_meta", Json::object({{"key", "nothing"}, {"default", "d"}})), "d");
  EXPECT_EQ(h.writer, writer);
  h.release_file();
  h.reopen_file();
  EXPECT_FALSE(h.writer);
  EXPECT_FALSE(corebridge::_connection_path(nullptr));
  auto closed = corebridge::_open_writer(path);
  closed->close();
  EXPECT_FALSE(corebridge::_connection_path(closed));
}

// What another program does to the file between two commands, and what the next command
// finds: a file in the path's place or a changed schema or version stamp make the core and the
// writer open the file again, as the core checks a file whenever it opens one.
TEST_F(CoreHandleTest, AFileChangedUnderTheHandleIsOpenedAgainBeforeTheNextCommand) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    std::vector<std::string> ops;
    std::string answer;  // the value of "k" the command reads, or the start of its error
  } cases[] = {
      {"nothing", [](const std::string&) {}, {"call get_meta"}, "before"},
      {"another file in its place",
       [](const std::string& p) { app_testing::replace_library_file(p, "UPDATE meta SET value = 'restored' WHERE key = 'k'"); },
       {"release", "reopen", "call get_meta"},
       "restored"},
      {"a table added",
       [](const std::string& p) { corebridge::_open_writer(p)->query("CREATE TABLE extra(x)"); },
       {"release", "reopen", "call get_meta"},
       "before"},
      {"a newer version stamp",
       [](const std::string& p) { corebridge::_open_writer(p)->query("PRAGMA user_version = 9999"); },
       {"release", "reopen"},
       "This library was written by a newer version of Orvane"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_testing::TempDir d;
    const std::string p = d.file("velora.db").string();
    fake_core::Scope fake;
    corebridge::CoreHandle h(p);
    h.writer = corebridge::_open_writer(p);
    h.call("set_meta", meta_args("k", "before", true));
    c.change(p);
    fake.control.log.clear();
    std::string answer;
    try {
      answer = h.call("get_meta", meta_args("k")).get<std::string>();
    } catch (const orvane_core::CoreException& e) {
      answer = std::string(e.what()).substr(0, c.answer.size());
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(fake_core::ops(), c.ops);
    if (h.writer) {
      EXPECT_EQ(meta_text(h.writer, "k"), c.answer);
    }
  }
}

// Each failure of a command or of opening the file again: what is raised, what is left
// attached, and that the next command works once the cause is gone.
TEST_F(CoreHandleTest, EveryFailureLeavesTheDocumentedStateAndTheNextCommandWorks) {
  enum Writer { Same, None };
  struct Case {
    const char* name;
    bool replaced;  // the file is put back in its place first, so the call opens it again
    std::function<void(fake_core::Control&, corebridge::CoreHandle&)> arrange;
    Writer writer;
    bool released;
    std::vector<std::string> ops;
  } cases[] = {
      {"command", false, [](auto& c, auto&) { c.fail_at["call"] = 1; }, Same, false, {"call set_meta"}},
      {"release", true, [](auto& c, auto&) { c.fail_at["release"] = 1; }, Same, false, {"release"}},
      {"checkpoint refused",
       true,
       [](auto&, corebridge::CoreHandle& h) {
         sqlite3_set_authorizer(
             h.writer->raw(),
             [](void*, int action, const char* a, const char*, const char*, const char*) {
               return action == SQLITE_PRAGMA && std::string(a) == "wal_checkpoint" ? SQLITE_DENY : SQLITE_OK;
             },
             nullptr);
       },
       Same,
       true,
       {"release"}},
      {"reopen", true, [](auto& c, auto&) { c.fail_at["reopen"] = 1; }, None, true, {"release", "reopen"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_testing::TempDir d;
    path = d.file("velora.db").string();
    fake_core::Scope fake;
    corebridge::CoreHandle h(path);
    h.writer = corebridge::_open_writer(path);
    fake.control.events["get_meta"] = {"changed"};
    h.call("get_meta", meta_args("x"));  // events of a successful command, to be kept
    ASSERT_EQ(h.last_events, std::vector<std::string>{"changed"});
    auto before = h.writer;
    if (c.replaced) app_testing::replace_library_file(path);
    c.arrange(fake.control, h);
    fake.control.log.clear();
    EXPECT_ANY_THROW(h.call("set_meta", meta_args("theme", "dark", true)));
    EXPECT_EQ(fake_core::ops(), c.ops);
    EXPECT_EQ(h.last_events, std::vector<std::string>{"changed"});
    EXPECT_EQ(h.released(), c.released);
    if (c.writer == Same) {
      EXPECT_EQ(h.writer, before);
      EXPECT_FALSE(before->closed());
      sqlite3_set_authorizer(before->raw(), nullptr, nullptr);
    } else {
      EXPECT_FALSE(h.writer);
      EXPECT_TRUE(before->closed());
    }
    h.call("set_meta", meta_args("theme", "light", true));
    EXPECT_FALSE(h.released());
    ASSERT_TRUE(h.writer);
    EXPECT_EQ(meta_text(h.writer, "theme"), "light");
  }
}

TEST_F(CoreHandleTest, SendsArgumentsInOrderWithBigIntegersAsObjects) {
  fake_core::Scope fake;
  corebridge::CoreHandle h(path, "");
  EXPECT_EQ(fake.control.log.front(), "open " ORVANE_APP_VERSION);  // an empty version sends the app's own
  Json args = Json::object();
  args["zeta"] = std::uint64_t{9223372036854775808ull};
  args["alpha"] = std::int64_t{-9223372036854775807 - 1};
  args["text"] = "\xc3\xa9";
  EXPECT_THROW(h.call("get_meta", args), orvane_core::RuntimeError);  // no 'key'
  EXPECT_EQ(
      fake_core::last_args("get_meta"),
      "{\"zeta\": {\"$bigint\": \"9223372036854775808\"}, \"alpha\": -9223372036854775808, \"text\": \"\\u00e9\"}");
  corebridge::CoreHandle versioned(dir.file("other.db").string(), "2.0.1");
  EXPECT_EQ(fake.control.log.back(), "open 2.0.1");
}

TEST_F(CoreHandleTest, SetIdsGoesThroughAnOverriddenCall) {
  struct Recording : corebridge::CoreHandle {
    using CoreHandle::CoreHandle;
    std::vector<std::string> seen;
    Json call(std::string_view method, const Json& args) override {
      seen.push_back(std::string(method) + " " + corebridge::json_dumps(args));
      return CoreHandle::call(method, args);
    }
  } h(path);
  h.set_ids({"id-1", "id-2"});
  EXPECT_EQ(h.seen, std::vector<std::string>{"test.set_ids {\"ids\": [\"id-1\", \"id-2\"]}"});
}

TEST_F(CoreHandleTest, AHandleDroppedOnAnotherThreadIsParkedUntilItsOwnerClosesIt) {
  ASSERT_EQ(corebridge::release_parked(), 0);
  const auto main_id = std::this_thread::get_id();

  // A thread of its own that makes a handle, hands it over, and waits to be told to clean up.
  std::mutex mu;
  std::condition_variable cv;
  std::unique_ptr<corebridge::CoreHandle> from_thread;
  bool release_now = false;
  int released_by_thread = -1;
  std::thread::id thread_id;
  std::thread owner([&] {
    auto h = std::make_unique<corebridge::CoreHandle>(dir.file("t.db").string());
    std::unique_lock<std::mutex> lock(mu);
    thread_id = std::this_thread::get_id();
    from_thread = std::move(h);
    cv.notify_all();
    cv.wait(lock, [&] { return release_now; });
    released_by_thread = corebridge::release_parked();
  });
  {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return from_thread != nullptr; });
  }
  from_thread.reset();  // dropped here, on the main thread: parked for its owner

  auto a = std::make_unique<corebridge::CoreHandle>(dir.file("a.db").string());
  auto b = std::make_unique<corebridge::CoreHandle>(dir.file("b.db").string());
  std::thread([&] {
    a.reset();
    b.reset();
    EXPECT_EQ(corebridge::release_parked(), 0);  // none of these belong to this thread
  }).join();
  EXPECT_EQ(corebridge::_parked_owners(), (std::vector<std::thread::id>{thread_id, main_id, main_id}));
  EXPECT_GT(app_testing::open_descriptors(dir.file("a.db")), 0);  // still open

  EXPECT_EQ(corebridge::release_parked(), 2);
  EXPECT_EQ(corebridge::_parked_owners(), std::vector<std::thread::id>{thread_id});
  EXPECT_EQ(app_testing::open_descriptors(dir.file("a.db")), 0);

  {
    std::lock_guard<std::mutex> lock(mu);
    release_now = true;
  }
  cv.notify_all();
  owner.join();
  EXPECT_EQ(released_by_thread, 1);
  EXPECT_TRUE(corebridge::_parked_owners().empty());
}

TEST_F(CoreHandleTest, ACallOnTheOwnerThreadFirstClosesItsParkedCores) {
  corebridge::CoreHandle keeper(path);
  auto dropped = std::make_unique<corebridge::CoreHandle>(dir.file("dropped.db").string());
  std::thread([&] { dropped.reset(); }).join();
  ASSERT_EQ(corebridge::_parked_owners().size(), 1u);
  keeper.call("get_meta", meta_args("x"));
  EXPECT_TRUE(corebridge::_parked_owners().empty());
  EXPECT_EQ(app_testing::open_descriptors(dir.file("dropped.db")), 0);
}

TEST_F(CoreHandleTest, TheCoreRefusesACallFromAnotherThread) {
  corebridge::CoreHandle h(path);
  std::thread([&] { EXPECT_THROW(h.call("get_meta", meta_args("x")), orvane_core::Fault); }).join();
  EXPECT_TRUE(h.call("get_meta", meta_args("x")).is_null());
}

TEST_F(CoreHandleTest, AHandleThatCannotOpenLeavesNothingParked) {
  std::filesystem::create_directory(dir.file("folder.db"));
  EXPECT_THROW(corebridge::CoreHandle(dir.file("folder.db").string()), orvane_core::RuntimeError);
  std::thread([&] {
    EXPECT_THROW(corebridge::CoreHandle(dir.file("folder.db").string()), orvane_core::RuntimeError);
  }).join();
  EXPECT_TRUE(corebridge::_parked_owners().empty());
}

}  // namespace
