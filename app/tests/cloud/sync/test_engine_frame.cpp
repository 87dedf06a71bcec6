// The sync engine's frame: the records, the handle a phase reaches the core through, the
// connection handed back after every sync command, and the cursors a sync starts from.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cloud/cloud_error.h"
#include "cloud/sync/engine.h"
#include "tests/cloud/sync/engine_test_support.h"
#include "tests/support/fake_core.h"
#include "tests/support/store_test_access.h"

namespace {

namespace engine = cloud::engine;
using corebridge::Json;
using engine_testing::FolderAway;
using store_core::StoreTestAccess;

static_assert(std::is_base_of_v<std::runtime_error, engine::AccountMismatch>);
static_assert(!std::is_base_of_v<cloud::CloudError, engine::AccountMismatch>);
static_assert(!std::is_base_of_v<orvane_core::CoreException, engine::AccountMismatch>);
// Handed from thread to thread by moving.
static_assert(std::is_nothrow_move_constructible_v<engine::Outbox> &&
              std::is_nothrow_move_constructible_v<engine::Inbox>);
static_assert(std::is_abstract_v<engine::Transport>);

class SyncEngineFrame : public engine_testing::EngineTest {};

TEST_F(SyncEngineFrame, OutboxCountsRowsAndPreferencesButNotWhatWasSent) {
  const engine::Outbox fresh{"u1"};
  EXPECT_EQ(fresh.user_id, "u1");
  EXPECT_TRUE(fresh.rows.empty() && fresh.prefs.empty() && fresh.sent.empty() && fresh.sent_prefs.empty());
  EXPECT_FALSE(fresh.pristine_starter);
  EXPECT_EQ(fresh.count(), 0u);
  EXPECT_FALSE(engine::Inbox{}.discard_starter);
  const engine::SyncResult result;
  EXPECT_EQ(result.pushed, 0);
  EXPECT_EQ(result.pulled, 0);
  EXPECT_TRUE(result.changed_prefs.empty());

  engine::Outbox out{"u1"};
  out.rows["genres"] = {Json{{"id", "g1"}}, Json{{"id", "g2"}}};
  out.rows["tasks"] = {};
  out.prefs = {Json{{"key", "theme"}}, Json{{"key", "week_start"}}, Json{{"key", "due_time"}}};
  EXPECT_EQ(out.count(), 5u);
  out.sent["genres"] = std::vector<Json>(7, Json::array({"g1", "2026-01-01T00:00:00.000Z", 3}));
  out.sent_prefs = std::vector<Json>(4, Json::array({"theme", "2026-01-01T00:00:00.000Z"}));
  EXPECT_EQ(out.count(), 5u);
}

TEST_F(SyncEngineFrame, TheCorePathGivesTheStoresOwnHandle) {
  store::Store s;
  EXPECT_EQ(engine::_core_handle(s), &StoreTestAccess::core(s));
  auto twin = corebridge::force("twin");
  EXPECT_EQ(engine::_core_handle(s), nullptr);
}

TEST_F(SyncEngineFrame, AWriterIsAdoptedAndNothingIsClosedOrOpened) {
  store::Store s;
  const corebridge::ConnectionPtr own = s._conn();
  corebridge::CoreHandle core(library().string());
  const corebridge::ConnectionPtr writer = corebridge::_open_writer(library().string());
  core.writer = writer;
  engine::_reopen_app_view(s, core);
  EXPECT_EQ(s._held_conn(), writer);
  EXPECT_EQ(core.writer, writer);
  EXPECT_FALSE(own->closed());
  EXPECT_FALSE(writer->closed());
  // Set up as the store's own on the way in.
  EXPECT_EQ(std::get<std::string>(writer->query("PRAGMA journal_mode")[0][0]), "wal");
}

TEST_F(SyncEngineFrame, WithoutAWriterOrAConnectionNothingHappens) {
  store::Store s;
  StoreTestAccess::conn_obj(s).reset();
  corebridge::CoreHandle core(library().string());
  engine::_reopen_app_view(s, core);
  EXPECT_EQ(s._held_conn(), nullptr);
  EXPECT_EQ(core.writer, nullptr);
}

TEST_F(SyncEngineFrame, WithoutAPathAndAFileNameTheConnectionStays) {
  // A store on no file: its connection is SQLite's private temporary one, which names no file.
  store::set_database_path([] { return std::filesystem::path(); });
  store::Store s;
  const corebridge::ConnectionPtr own = s._conn();
  ASSERT_EQ(corebridge::_connection_path(own), std::nullopt);
  corebridge::CoreHandle core(library().string());
  engine::_reopen_app_view(s, core);
  EXPECT_EQ(s._held_conn(), own);
  EXPECT_FALSE(own->closed());
  EXPECT_EQ(core.writer, nullptr);
}

TEST_F(SyncEngineFrame, WithoutAWriterOneNewConnectionServesBoth) {
  store::Store s;
  const corebridge::ConnectionPtr own = s._conn();
  corebridge::CoreHandle core(library().string());
  core.call("set_meta", Json{{"key", "theme"}, {"value", "dark"}});
  engine::_reopen_app_view(s, core);
  EXPECT_TRUE(own->closed());
  ASSERT_TRUE(s._held_conn());
  EXPECT_NE(s._held_conn(), own);
  EXPECT_EQ(core.writer, s._held_conn());
  EXPECT_EQ(std::get<std::int64_t>(core.writer->query("PRAGMA foreign_keys")[0][0]), 1);
  EXPECT_EQ(text(s, "SELECT value FROM meta WHERE key = 'theme'"), "dark");
}

TEST_F(SyncEngineFrame, ANewConnectionThatCannotOpenLeavesTheStoreWithoutOne) {
  store::Store s;
  const corebridge::ConnectionPtr own = s._conn();
  corebridge::CoreHandle core(library().string());
  {
    FolderAway away(folder());
    EXPECT_THROW(engine::_reopen_app_view(s, core), sqlite_conn::OperationalError);
    EXPECT_TRUE(own->closed());
    EXPECT_EQ(s._held_conn(), nullptr);
    EXPECT_EQ(core.writer, nullptr);
  }
  // Its next read opens one, and the next command goes on beside it.
  s.set_meta("theme", "light");
  EXPECT_EQ(text(s, "SELECT value FROM meta WHERE key = 'theme'"), "light");
}

TEST_F(SyncEngineFrame, ASyncCommandsFailurePassesAfterTheHandBack) {
  fake_core::Scope fake;  // before the handles: each keeps the table it opened with
  store::Store s;
  const corebridge::ConnectionPtr own = s._conn();
  corebridge::CoreHandle core(library().string());
  fake.control.fail_at["call"] = 1;
  try {
    engine::_sync_command(s, core, "sync.cursors");
    ADD_FAILURE() << "no failure";
  } catch (const orvane_core::RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "sqlite: injected call failure");
  }
  EXPECT_TRUE(own->closed());
  ASSERT_TRUE(core.writer);
  EXPECT_EQ(s._held_conn(), core.writer);

  // A failing hand-back takes the place of the command's own failure.
  core.writer.reset();
  fake.control.fail_at["call"] = 1;
  FolderAway away(folder());
  EXPECT_THROW(engine::_sync_command(s, core, "sync.cursors"), sqlite_conn::OperationalError);
}

TEST_F(SyncEngineFrame, CursorsAreTheStoredObjectsTextMembers) {
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    std::vector<std::pair<std::string, std::string>> cursors;
  };
  const std::vector<Case> cases = {
      {"missing", std::nullopt, {}},
      {"empty", "", {}},
      {"not JSON", "{tasks", {}},
      {"an array", R"([["tasks", "2026-01-01T00:00:00Z"]])", {}},
      {"a text", R"("2026")", {}},
      {"members in their order",
       R"({"tasks": "2026-02-01T00:00:00.000001+00:00", "genres": "2026-01-01T00:00:00Z"})",
       {{"tasks", "2026-02-01T00:00:00.000001+00:00"}, {"genres", "2026-01-01T00:00:00Z"}}},
      {"a member that is not text",
       R"({"genres": 5, "tasks": "c", "feeds": null, "strikes": ["c"]})",
       {{"tasks", "c"}}},
  };
  store::Store s;
  for (const char* mode : {"core", "twin"}) {
    auto forced = corebridge::force(mode);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode) + ": " + c.what);
      s.set_meta("sync_cursors", c.stored);
      const engine::Cursors got = engine::cursors_for(s);
      std::vector<std::pair<std::string, std::string>> seen(got.begin(), got.end());
      // The sync run on one thread reads the meta value alone, the same way.
      const engine::Cursors loaded = engine::_load_cursors(s);
      EXPECT_EQ((std::vector<std::pair<std::string, std::string>>(loaded.begin(), loaded.end())), c.cursors);
      if (std::string(mode) == "core") {
        // The core keeps its objects in the byte order of their keys.
        std::sort(seen.begin(), seen.end());
        auto want = c.cursors;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(seen, want);
      } else {
        EXPECT_EQ(seen, c.cursors);
      }
    }
  }
}

TEST_F(SyncEngineFrame, AFailingCursorsCommandReachesTheCallerAndTheStoreGoesOn) {
  fake_core::Scope fake;
  store::Store s;
  s.set_meta("sync_cursors", R"({"tasks": "c"})");
  fake.control.fail_at["call"] = 1;
  EXPECT_THROW(engine::cursors_for(s), orvane_core::RuntimeError);
  EXPECT_EQ(StoreTestAccess::core(s).writer, s._held_conn());
  EXPECT_EQ(engine::cursors_for(s).at("tasks"), "c");
  EXPECT_EQ(fake_core::ops().back(), "call sync.cursors");
}

}  // namespace
