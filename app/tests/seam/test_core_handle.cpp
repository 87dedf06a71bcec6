// CoreHandle against the real core, with the stand-in core where a failure must be made.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <condition_variable>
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

TEST_F(CoreHandleTest, HandOverCommitsTheWriterFirstAndAttachesOneThatSeesTheCommand) {
  corebridge::CoreHandle h(path);
  h.writer = corebridge::_open_writer(path);
  auto first = h.writer;
  first->execute("INSERT INTO meta(key, value) VALUES('pending', 'from the app')");
  ASSERT_TRUE(first->in_transaction());
  EXPECT_EQ(h.call("get_meta", meta_args("pending")), "from the app");
  ASSERT_TRUE(h.writer);
  EXPECT_NE(h.writer, first);
  EXPECT_TRUE(first->closed());
  h.call("set_meta", meta_args("week_start", "monday", true));
  EXPECT_EQ(meta_text(h.writer, "week_start"), "monday");
  EXPECT_EQ(meta_text(h.writer, "pending"), "from the app");
}

TEST_F(CoreHandleTest, ABusyCheckpointFallsBackAndTheHandOverGoesOn) {
  corebridge::CoreHandle h(path);
  h.writer = corebridge::_open_writer(path);
  // A read left half-done on the writer makes both checkpoints fail with "locked" (and the
  // core's own checkpoint waits out its busy timeout for that reader: this test takes 5 s).
  h.writer->execute("INSERT INTO meta(key, value) VALUES('a', '1'), ('b', '2')");
  h.writer->commit();
  auto cursor = h.writer->execute("SELECT key FROM meta");
  ASSERT_TRUE(cursor.fetchone());
  EXPECT_THROW(h.writer->query("PRAGMA wal_checkpoint(TRUNCATE)"), sqlite_conn::OperationalError);
  EXPECT_EQ(h.call("get_meta", meta_args("b")), "2");
  EXPECT_TRUE(h.writer);
  EXPECT_THROW(cursor.fetchone(), sqlite_conn::ProgrammingError);  // finalised by the close
}

TEST_F(CoreHandleTest, AWriterOnAnInMemoryDatabaseIsNotReplaced) {
  corebridge::CoreHandle h(path);
  h.writer = corebridge::_open_writer(":memory:");
  EXPECT_EQ(h.call("get_meta", Json::object({{"key", "nothing"}, {"default", "d"}})), "d");
  EXPECT_FALSE(h.writer);
  EXPECT_FALSE(corebridge::_connection_path(nullptr));
  auto closed = corebridge::_open_writer(path);
  closed->close();
  EXPECT_FALSE(corebridge::_connection_path(closed));
}

// Each row of the hand-over's failure table: what is raised and what is left attached.
TEST_F(CoreHandleTest, EveryFailureOfTheHandOverLeavesTheDocumentedState) {
  enum Writer { Same, New, None };
  struct Case {
    const char* name;
    std::function<void(fake_core::Control&, corebridge::CoreHandle&)> arrange;
    Writer writer;
    bool writer_open;
    std::vector<std::string> ops;
  } cases[] = {
      {"first release", [](auto& c, auto&) { c.fail_at["release"] = 1; }, Same, true, {"release"}},
      {"checkpoint refused",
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
      {"reopen", [](auto& c, auto&) { c.fail_at["reopen"] = 1; }, None, false, {"release", "reopen"}},
      {"command",
       [](auto& c, auto&) { c.fail_at["call"] = 1; },
       New,
       true,
       {"release", "reopen", "call set_meta", "release"}},
      {"second release",
       [](auto& c, auto&) { c.fail_at["release"] = 2; },
       New,
       true,
       {"release", "reopen", "call set_meta", "release"}},
      {"new writer",
       [this](auto& c, auto&) {
         c.during_call = [this](const std::string&) {
           std::filesystem::rename(path, path + ".moved");
           std::filesystem::create_directory(path);
         };
       },
       None,
       false,
       {"release", "reopen", "call set_meta", "release"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_testing::TempDir d;
    path = d.file("velora.db").string();
    fake_core::Scope fake;
    corebridge::CoreHandle h(path);
    h.writer = corebridge::_open_writer(path);
    h.call("get_meta", meta_args("x"));  // events of a successful command, to be kept
    fake.control.events["get_meta"] = {"changed"};
    h.call("get_meta", meta_args("x"));
    ASSERT_EQ(h.last_events, std::vector<std::string>{"changed"});
    auto before = h.writer;
    c.arrange(fake.control, h);
    fake.control.log.clear();
    EXPECT_ANY_THROW(h.call("set_meta", meta_args("theme", "dark", true)));
    EXPECT_EQ(fake_core::ops(), c.ops);
    EXPECT_EQ(h.last_events, std::vector<std::string>{"changed"});
    switch (c.writer) {
      case Same: EXPECT_EQ(h.writer, before); break;
      case New: EXPECT_TRUE(h.writer && h.writer != before); break;
      case None: EXPECT_FALSE(h.writer); break;
    }
    if (h.writer) {
      EXPECT_EQ(!h.writer->closed(), c.writer_open);
    }
    if (c.writer != Same) {
      EXPECT_TRUE(before->closed());
    }
  }
}

TEST_F(CoreHandleTest, TwoCommandsInARowStartFromAReleasedCore) {
  fake_core::Scope fake;
  corebridge::CoreHandle h(path);
  h.writer = corebridge::_open_writer(path);
  h.call("set_meta", meta_args("k", "1", true));
  h.call("get_meta", meta_args("k"));
  EXPECT_EQ(fake_core::ops(), (std::vector<std::string>{"open", "release", "reopen", "call set_meta", "release",
                                                        "release", "reopen", "call get_meta", "release"}));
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
