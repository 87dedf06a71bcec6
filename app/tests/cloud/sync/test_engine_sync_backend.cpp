// Whole syncs between two libraries signed in as one account, through the REST transport and
// the test backend's sync tables: edits and removals both ways, the later edit winning, the
// starter lists of a second library, and what the server refuses staying unsent.
#include <gtest/gtest.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>

#include <chrono>
#include <string>
#include <thread>

#include "cloud/sync/engine.h"
#include "cloud/sync/transport.h"
#include "tests/support/app_test_support.h"

namespace {

namespace engine = cloud::engine;

// Whole syncs run between local stores and the test backend: a test edits stores opened in a
// temporary directory, calls sync on them in a chosen order and reads them back. sync builds a new
// transport per call with the one token that SetUp issued, so both stores act as the same account.
// A change crosses in two steps, since the sync of one store sends it and a later sync of the
// other pulls it. dirty reads the unsent mark straight from the table, which tells a refused row
// from an accepted one.
class SyncBackend : public test_backend::BackendTest {
 protected:
  void SetUp() override {
    test_backend::BackendTest::SetUp();
    user = test_backend::add_user(gateway(), {.email = "ada@example.com"});
    token = test_backend::issue_session(gateway(), user)["access_token"].get<std::string>();
    // The engine keeps this time outside any store, so a value left by one test would carry into
    // the next. Storing the default clears it, here and again in TearDown.
    engine::_import_tables_missing_until().store({});
  }
  void TearDown() override {
    engine::_import_tables_missing_until().store({});
    test_backend::BackendTest::TearDown();
  }
  engine::SyncResult sync(store::Store& s) {
    cloud::SupabaseTransport t({gateway().url(), gateway().key()}, token);
    return engine::sync_now(s, t, user);
  }
  static std::string dirty(store::Store& s, const std::string& key, const std::string& table = "meta") {
    const std::string column = table == "meta" ? "key" : "id";
    auto rows = s._conn()->query("SELECT dirty FROM " + table + " WHERE " + column + " = ?", {key});
    if (rows.empty()) return "<none>";
    return std::to_string(std::get<std::int64_t>(rows[0][0]));
  }
  std::string user, token;
  app_testing::TempDir dir;
};

TEST_F(SyncBackend, EditsCompletionsAndRemovalsTravelBothWaysAndTheLaterEditWins) {
  store::Store a{dir.file("a.db")};
  store::Store b{dir.file("b.db")};
  const std::string list = a.genres().at(0).id;
  const auto first = a.add_task({.genre_id = list, .title = "from a"});
  const auto second = a.add_task({.genre_id = list, .title = "to remove"});
  // a goes first, so the account already holds lists when b syncs for the first time.
  sync(a);
  const engine::SyncResult got = sync(b);
  EXPECT_GT(got.pulled, 0);
  ASSERT_TRUE(b.task(first.id).has_value());
  // b was pristine and the account has lists: b's starter lists gave way to a's.
  ASSERT_EQ(b.genres().size(), a.genres().size());
  EXPECT_EQ(b.genres().at(0).id, list);

  b.toggle_complete(first.id, true);
  b.delete_task(second.id);
  sync(b);
  sync(a);
  EXPECT_TRUE(a.task(first.id)->completed);
  EXPECT_FALSE(a.task(second.id).has_value());

  // Both edit the same task; the later edit wins on both.
  a.update_task(first.id, {.title = std::string("earlier")});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  b.update_task(first.id, {.title = std::string("later")});
  // a sends "earlier", b then sends its later edit, and a needs the third sync to get "later"
  // back.
  sync(a);
  sync(b);
  sync(a);
  EXPECT_EQ(a.task(first.id)->title, "later");
  EXPECT_EQ(b.task(first.id)->title, "later");
}

TEST_F(SyncBackend, WhatTheServerRefusesStaysUnsentAndTheRestSyncs) {
  store::Store a{dir.file("a.db")};
  store::Store b{dir.file("b.db")};
  gateway().set_unknown_setting("theme");
  gateway().remove_import_tables(true);
  a.set_meta("theme", "dark");
  a.set_meta("week_start", "sunday");
  const auto mine = a.add_task({.genre_id = a.genres().at(0).id, .title = "mine"});
  sync(a);
  // The refused row keeps its mark, and the mark is what makes a later sync send it again.
  EXPECT_EQ(dirty(a, "theme"), "1");
  EXPECT_EQ(dirty(a, "week_start"), "0");
  sync(b);
  EXPECT_EQ(b.get_meta("week_start"), "sunday");
  EXPECT_NE(b.get_meta("theme"), "dark");
  EXPECT_TRUE(b.task(mine.id).has_value());

  // Once the backend knows the key, the next sync sends it.
  gateway().set_unknown_setting(std::nullopt);
  sync(a);
  EXPECT_EQ(dirty(a, "theme"), "0");
  sync(b);
  EXPECT_EQ(b.get_meta("theme"), "dark");
}

TEST_F(SyncBackend, AnImportPastTheAccountsLimitWaitsAloneWhileEverythingElseSyncs) {
  store::Store a{dir.file("a.db")};
  store::Store b{dir.file("b.db")};
  // a syncs first and fills both places with f1 and f2, so f3 from b is the third and is refused.
  gateway().set_import_limit(2);
  auto add_feed = [](store::Store& s, const std::string& id) {
    s._conn()->execute(
        "INSERT INTO feeds (id, name, url, source, added_at, updated_at, dirty) VALUES (?, ?, ?, 'ics', "
        "'2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z', 1)",
        {id, "Calendar " + id, "https://example.com/" + id + ".ics"});
    s._conn()->commit();
  };
  add_feed(a, "f1");
  add_feed(a, "f2");
  add_feed(b, "f3");
  const auto mine = b.add_task({.genre_id = b.genres().at(0).id, .title = "from b"});
  sync(a);
  sync(b);
  EXPECT_EQ(dirty(b, "f3", "feeds"), "1");
  EXPECT_EQ(dirty(a, "f1", "feeds"), "0");
  sync(a);
  EXPECT_TRUE(a.task(mine.id).has_value());
  EXPECT_EQ(dirty(a, "f3", "feeds"), "<none>");
}

TEST_F(SyncBackend, AnExchangeWhoseApplyNeverRanIsSentAgainAndKeptOncePerKey) {
  store::Store a{dir.file("a.db")};
  const auto mine = a.add_task({.genre_id = a.genres().at(0).id, .title = "mine"});
  {
    cloud::SupabaseTransport t({gateway().url(), gateway().key()}, token);
    engine::Outbox out = engine::collect(a, user);
    // The result is dropped and nothing is applied to a, so its rows stay marked unsent although
    // the server has them.
    engine::exchange(t, out, engine::_load_cursors(a));  // the app ends here
  }
  const engine::SyncResult again = sync(a);
  EXPECT_GE(again.pushed, 1);
  cloud::SupabaseTransport t({gateway().url(), gateway().key()}, token);
  const auto pulled = engine::_pull_all(t, "tasks", std::nullopt);
  int copies = 0;
  // Each match adds 1, so a second row under this id would give 2.
  for (const auto& row : pulled.rows) copies += row["id"] == mine.id;
  EXPECT_EQ(copies, 1);
}

}  // namespace
