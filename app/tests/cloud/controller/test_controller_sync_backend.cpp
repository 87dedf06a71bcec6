// Whole syncs of the controller against the test backend: the start from a saved sign-in, a ping
// of another device through the real listener, a refused refresh, and a sync whose sign-in ended
// before it could refresh.
#include <gtest/gtest.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>

#include <QtTest/QTest>

#include "cloud/sync/realtime.h"
#include "cloud/sync/transport.h"
#include "tests/cloud/controller/controller_sync_support.h"
#include "tests/cloud/controller/controller_test_support.h"
#include "tests/support/app_test_support.h"
#include "tests/support/store_test_access.h"

namespace {

using namespace controller_testing;
namespace ctl = cloud::controller;
using cloud::auth::Session;
using namespace std::chrono_literals;

constexpr int WAIT_MS = 20000;
const std::string OTHER_DEVICE = "0123456789abcdef";

class ControllerSyncBackend : public test_backend::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ada = test_backend::add_user(gateway(), {.email = "ada@example.com"});
  }
  Session issued(const std::string& user_id) {
    return cloud::auth::_session_from(test_backend::issue_session(gateway(), user_id));
  }
  std::size_t asked(const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : gateway().requests())
      if (r.path() == path) ++n;
    return n;
  }
  std::string rows_of(const std::string& table) {
    return database().query("SELECT count(*) FROM public." + table + " WHERE user_id = $1", {ada}).at(0).at(0).value_or("");
  }
  bool debounce_armed() { return parts.scheduler.find("_live_debounce")->is_active(); }
  // The account's own list and tasks, as another computer pushed them.
  void seed_account(int tasks) {
    database().query(
        "INSERT INTO public.genres (user_id, id, name, color, sort_order, updated_at) "
        "VALUES ($1, 'acct-list', 'Errands', '#3478F6', 0, '2026-01-01T09:00:00.000Z')",
        {ada});
    database().query(
        "INSERT INTO public.tasks (user_id, id, genre_id, title, description, minutes, completed, created_at, "
        "sort_order, is_project, updated_at) SELECT $1::uuid, 'acct-task-' || i, 'acct-list', 'Task ' || i, '', 30, "
        "false, '2026-01-01T09:00:00+00:00', i, false, '2026-01-01T09:00:00.000Z' FROM generate_series(1, $2::int) i",
        {ada, std::to_string(tasks)});
  }
  std::string account_value(const std::string& sql) {
    return database().query(sql, {ada}).at(0).at(0).value_or("");
  }
  // Holds the library's merges between their steps, with no turn held, until set free.
  void hold_merges(bool on) { parts.store->_quiet("test.hold_merges", {{"hold", on}}); }
  bool merge_held() { return parts.store->_quiet("test.merges_at_hold") == 1; }

  std::string ada;
  ControllerParts parts;
  std::shared_ptr<ListenerLog> listeners = std::make_shared<ListenerLog>();
};

TEST_F(ControllerSyncBackend, ASavedSignInIsVerifiedByAFirstSyncThatPushesTheStarterListsAndLoadsTheProfileOnce) {
  Session saved = issued(ada);
  saved.provider = "apple";
  parts.sessions->save(saved);
  const auto c = parts.make({.listener_factory = recording_listeners(listeners)});
  gateway().reset();
  c->start();
  EXPECT_TRUE(c->verifying());
  EXPECT_TRUE(c->syncing());
  ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
  EXPECT_FALSE(c->verifying());
  EXPECT_FALSE(c->has_error()) << c->error().toStdString() << gateway().printed_log();
  EXPECT_EQ(c->status_text(), "Synced just now");
  EXPECT_NE(rows_of("genres"), "0") << "the starter lists went up";
  EXPECT_EQ(parts.store->pending_changes(), 0);
  ASSERT_NE(Access::session(*c), nullptr) << "the refreshed session is held";
  EXPECT_EQ(Access::session(*c)->provider, "apple");
  EXPECT_EQ(listeners->starts, std::vector<std::string>{Access::session(*c)->access_token});
  ASSERT_TRUE(settle_until([&] { return !Access::profile_loading(*c); }, WAIT_MS));
  EXPECT_EQ(asked("/rest/v1/profiles"), 1u);

  c->sync_now();
  ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
  settle();
  EXPECT_EQ(asked("/rest/v1/profiles"), 1u) << "once per sign-in";
  EXPECT_EQ(listeners->starts.size(), 2u) << "every sync hands over its token";
}

// The program quitting in the middle of a sync: the controller goes, its sync is cut short and
// its thread ends first, and the answer the server sends afterwards changes nothing.
TEST_F(ControllerSyncBackend, AControllerThatGoesWhileItsSyncWaitsEndsTheSyncFirst) {
  parts.sessions->save(issued(ada));
  auto c = parts.make();
  const auto library = parts.store->_snapshot();
  gateway().reset();
  gateway().answer("*", {.hold = true, .then_route = true});
  c->start();
  ASSERT_TRUE(gateway().wait_for_requests(1, std::chrono::milliseconds(WAIT_MS)));
  ASSERT_EQ(app_testing::threads_named("orvane-sync"), 1);
  c.reset();
  EXPECT_EQ(app_testing::threads_named("orvane-sync"), 0) << "the sync outlived its controller";
  gateway().release();
  QTest::qWait(200);
  settle();
  EXPECT_TRUE(parts.store->_snapshot() == library) << "nothing reached the library after the controller went";
}

TEST_F(ControllerSyncBackend, AnotherDevicesPingSyncs400MsLaterAndOurOwnEchoDoesNot) {
  parts.sessions->save(issued(ada));
  const auto c = parts.make({.listener_factory = ctl::realtime_listener_factory()});
  c->start();
  ASSERT_TRUE(settle_until([&] { return !c->syncing() && c->live(); }, WAIT_MS)) << gateway().printed_log();
  EXPECT_EQ(parts.scheduler.find("_poll")->interval(), ctl::LIVE_POLL_MS);
  QTest::qWait(300);  // the echo of our own upload, if any, has come and gone
  EXPECT_FALSE(debounce_armed());

  gateway().broadcast(ada, cloud::realtime::DEVICE());
  QTest::qWait(500);
  EXPECT_FALSE(debounce_armed()) << "our own upload";

  gateway().broadcast(ada, OTHER_DEVICE);
  ASSERT_TRUE(settle_until([&] { return debounce_armed(); }, WAIT_MS));
  parts.scheduler.advance(399);
  EXPECT_FALSE(c->syncing());
  parts.scheduler.advance(1);
  EXPECT_TRUE(c->syncing());
  ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
  EXPECT_FALSE(c->has_error()) << c->error().toStdString();
}

TEST_F(ControllerSyncBackend, AnAnswerThatDripsOrCantBeReadEndsTheSyncWithItsOwnLineAndTheNextOneRuns) {
  const struct {
    const char* name;
    test_backend::Override pull;
    QString line;
  } cases[] = {
      // The head, then a byte every 100 ms: never silent, and never done within the deadline.
      {"a dripping answer", {.method = "GET", .body = "[" + std::string(398, ' ') + "]", .body_drip = 100ms},
       "Offline. Will retry."},
      {"an HTML maintenance page",
       {.method = "GET", .headers = {{"Content-Type", "text/html"}}, .body = "<html>Down for maintenance</html>"},
       "The server sent something unexpected"},
      {"JSON nested 100,000 deep",
       {.method = "GET", .body = std::string(100000, '[') + std::string(100000, ']')},
       "The server sent something unexpected"},
      {"1.4 million rows for a page of 1,000", {.method = "GET", .generated_rows = 1400000},
       "The server sent more than expected"},
  };
  parts.sessions->save(issued(ada));
  const auto c = parts.make({
      .transport_factory = [this](const std::string& token) -> std::unique_ptr<cloud::engine::Transport> {
        // Each push and pull may take a second in all.
        return std::make_unique<cloud::SupabaseTransport>(cloud::auth::Service{gateway().url(), gateway().key()},
                                                          token, 1.0);
      },
      .listener_factory = recording_listeners(listeners)});
  c->start();
  ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
  ASSERT_EQ(c->status_text(), "Synced just now") << c->error().toStdString();
  for (const auto& kase : cases) {
    SCOPED_TRACE(kase.name);
    gateway().answer("/rest/v1/genres", kase.pull);
    c->sync_now();
    ASSERT_TRUE(c->syncing());
    ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
    EXPECT_EQ(c->status_text(), kase.line);
    // "Sync now" is free to run, and runs.
    gateway().reset();
    c->sync_now();
    ASSERT_TRUE(c->syncing());
    ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
    EXPECT_EQ(c->status_text(), "Synced just now") << c->error().toStdString();
  }
}

TEST_F(ControllerSyncBackend, ARefusedRefreshSignsOutWithItsMessageAndForgetsTheSavedSignIn) {
  parts.sessions->save(issued(ada));
  const auto c = parts.make({.listener_factory = recording_listeners(listeners)});
  gateway().answer("/auth/v1/token", {.method = "POST", .status = 400, .body = R"({"error":"invalid_grant"})"});
  parts.store->add_task({.genre_id = parts.store->genres().at(0).id, .title = "mine"});
  c->start();
  ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
  EXPECT_FALSE(c->signed_in());
  EXPECT_FALSE(c->verifying());
  EXPECT_EQ(c->error(), "Your sign-in expired. Sign in again to keep syncing.");
  EXPECT_FALSE(parts.sessions->load().has_value());
  EXPECT_EQ(parts.store->tasks().size(), 1u) << "the lists stay";
  EXPECT_EQ(listeners->made, 0);
}

TEST_F(ControllerSyncBackend, ASyncWhoseSignInEndedBeforeItsRefreshIsDroppedAndTheNewSignInStays) {
  Session old = issued(ada);
  old.expires_at = 0.0;
  const auto c = parts.make({.listener_factory = recording_listeners(listeners)});
  Access::hold(*c, std::make_shared<const Session>(old), nullptr);
  std::vector<ctl::Failure::Kind> answers;
  QObject::connect(c.get(), &CloudController::_exchange_finished,
                   [&](ctl::ApplyArgsPtr, ctl::SessionPtr, ctl::FailurePtr exc, int) {
                     answers.push_back(exc ? exc->kind : ctl::Failure::Kind::Other);
                   });
  gateway().reset();
  auto& lock = Access::share(*c).refresh_lock;
  lock.lock();  // the worker waits for the refresh lock past the sign-out
  c->sync_now();
  ASSERT_TRUE(c->syncing());
  c->sign_out();
  const std::string bea = test_backend::add_user(gateway(), {.email = "bea@example.com"});
  const auto fresh = std::make_shared<const Session>(issued(bea));
  Access::hold(*c, fresh, nullptr);
  lock.unlock();
  ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
  ASSERT_EQ(answers, std::vector<ctl::Failure::Kind>{ctl::Failure::Kind::SessionExpired}) << "told to sign in first";
  EXPECT_EQ(Access::session(*c), fresh) << "the new sign-in stays";
  EXPECT_FALSE(c->has_error());
  EXPECT_EQ(listeners->made, 0);
}

// While the first sync's merge runs, a task added to a starter list still on screen, a tick of a
// pulled task and a rename of the account's list are stored at once, with the merge waiting
// between its steps; after it they are in the library where it put them, and the next sync
// takes each to the account once.
TEST_F(ControllerSyncBackend, EditsWhileTheMergeRunsAreStoredAtOnceAndReachTheAccountOnce) {
  seed_account(40);
  parts.sessions->save(issued(ada));
  const auto c = parts.make({.listener_factory = recording_listeners(listeners)});
  store::Store& s = *parts.store;
  const std::string starter = s.genres().at(0).id;
  hold_merges(true);
  c->start();
  ASSERT_TRUE(settle_until([&] { return merge_held(); }, WAIT_MS)) << gateway().printed_log();
  s.listing();
  const std::uint64_t whole_reads = store_core::StoreTestAccess::whole_reads(s);
  const std::string added = s.add_task({.genre_id = starter, .title = "added during the sync"}).id;
  // The window's listing takes the edit in alone, leaving the merge's rows to its end.
  EXPECT_NE(s.listing().find(added), nullptr);
  EXPECT_EQ(store_core::StoreTestAccess::whole_reads(s), whole_reads);
  // A task the merge has brought so far.
  // (Read from the file: the listing leaves the merge's rows to its end.)
  std::string pulled;
  ASSERT_TRUE(settle_until(
      [&] {
        for (int i = 1; i <= 40; ++i)
          if (s.task("acct-task-" + std::to_string(i))) pulled = "acct-task-" + std::to_string(i);
        if (!pulled.empty()) return merge_held();
        // Its first steps may have written only lists: let it take one more.
        if (merge_held()) {
          hold_merges(false);
          hold_merges(true);
        }
        return false;
      },
      WAIT_MS));
  s.toggle_complete(pulled, true);
  s.update_genre("acct-list", {.name = std::string("Errands and more")});
  EXPECT_TRUE(merge_held()) << "the edits went through while the merge waited";
  EXPECT_TRUE(c->syncing());
  hold_merges(false);
  ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
  EXPECT_FALSE(c->has_error()) << c->error().toStdString();

  // Once the merge is in, the listing holds what it wrote too.
  EXPECT_EQ(s.listing().all().size(), store_core::StoreTestAccess::fresh_listing(s).all().size());
  EXPECT_EQ(s.listing().all().size(), s.tasks().size());
  // The starter list went at the merge's end; the task added to it went to a list that stays.
  const auto task = s.task(added);
  ASSERT_TRUE(task.has_value());
  ASSERT_TRUE(s.genre(task->genre_id).has_value());
  EXPECT_FALSE(s.genre(starter).has_value());
  EXPECT_TRUE(s.task(pulled)->completed);
  EXPECT_EQ(s.genre("acct-list")->name, "Errands and more");

  gateway().reset();
  c->sync_now();
  ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
  EXPECT_FALSE(c->has_error()) << c->error().toStdString();
  EXPECT_EQ(s.pending_changes(), 0);
  // The edits made during the first sync do not make the next one start over: every pull of it
  // asks only for what changed after the first sync's cursor.
  for (const auto& r : gateway().requests())
    if (r.method == "GET" && r.path() == "/rest/v1/tasks")
      EXPECT_TRUE(r.query("server_updated_at").has_value()) << r.target;
  EXPECT_EQ(account_value("SELECT count(*) FROM public.tasks WHERE user_id = $1 AND title = 'added during the sync'"),
            "1");
  EXPECT_EQ(account_value("SELECT completed::text FROM public.tasks WHERE user_id = $1 AND id = '" + pulled + "'"),
            "true");
  EXPECT_EQ(account_value("SELECT name FROM public.genres WHERE user_id = $1 AND id = 'acct-list'"),
            "Errands and more");
  EXPECT_EQ(account_value("SELECT count(*) FROM public.genres WHERE user_id = $1 AND id = '" + starter + "'"), "0")
      << "the dropped starter list never went up";
}

// A second computer's first sync against an account whose starter lists were renamed on the
// first: the library takes the account's names, and neither sync sends the lists back.
TEST_F(ControllerSyncBackend, AFirstSyncKeepsTheAccountsRenamedStarterListsAndSendsNothingBack) {
  parts.sessions->save(issued(ada));
  const auto c = parts.make({.listener_factory = recording_listeners(listeners)});
  store::Store& s = *parts.store;
  for (const auto& g : s.genres())
    database().query("INSERT INTO public.genres (user_id, id, name, color, sort_order, updated_at) "
                     "VALUES ($1, $2, $3 || ' (renamed)', $4, $5, '2026-01-01T09:00:00.000Z')",
                     {ada, g.id, g.name, g.color, std::to_string(g.sort_order)});
  const auto pushed_lists = [&] {
    std::size_t n = 0;
    for (const auto& r : gateway().requests())
      if (r.method == "POST" && r.path() == "/rest/v1/genres") ++n;
    return n;
  };
  gateway().reset();
  c->start();
  ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
  ASSERT_FALSE(c->has_error()) << c->error().toStdString();
  std::vector<std::string> names;
  for (const auto& g : s.genres()) names.push_back(g.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Personal (renamed)", "School (renamed)"}));
  c->sync_now();
  ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
  EXPECT_EQ(pushed_lists(), 0u);
  EXPECT_EQ(s.pending_changes(), 0);
  EXPECT_EQ(account_value("SELECT string_agg(name, ',' ORDER BY name) FROM public.genres WHERE user_id = $1"),
            "Personal (renamed),School (renamed)");
}

}  // namespace

// A merge that fails after committing steps: what those steps wrote stays in the library, and
// the store's listing takes it in where the failure lands, with no further edit, as it takes in
// an edit made while the merge ran.
TEST_F(ControllerSyncBackend, AMergeThatFailsAfterCommittedStepsLandsWhatTheyWroteInTheListing) {
  seed_account(6);
  parts.store = std::make_unique<store::Store>(parts.library());
  store::Store& s = *parts.store;
  // Made before the listing is read: a change of the schema makes the store read whole.
  for (const char* when : {"INSERT", "UPDATE"})
    s._conn()->query(std::string("CREATE TRIGGER refuse_cursors_") + when + " BEFORE " + when +
                     " ON meta WHEN NEW.key = 'sync_cursors' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  s._flush_app_transaction();
  parts.sessions->save(issued(ada));
  const auto c = parts.make({.listener_factory = recording_listeners(listeners)});
  const std::string starter = s.genres().at(0).id;
  hold_merges(true);
  c->start();
  ASSERT_TRUE(settle_until([&] { return merge_held(); }, WAIT_MS)) << gateway().printed_log();
  const std::string added = s.add_task({.genre_id = starter, .title = "added during the sync"}).id;
  EXPECT_NE(s.listing().find(added), nullptr);
  hold_merges(false);
  ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
  EXPECT_TRUE(c->has_error());
  EXPECT_EQ(c->error().toStdString().rfind("Couldn't merge changes from the cloud: ", 0), 0u) << c->error().toStdString();
  const store_listing::Listing fresh = store_core::StoreTestAccess::fresh_listing(s);
  EXPECT_NE(fresh.find("acct-task-1"), nullptr) << "the committed steps stay";
  EXPECT_EQ(models::copies_of(s.kept_listing().all()), models::copies_of(fresh.all()));
  EXPECT_EQ(s.kept_listing().genres, fresh.genres);
}
