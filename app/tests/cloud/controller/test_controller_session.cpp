// Tokens for the workers and signing out, against the test backend's auth service: one refresh
// for two workers, the saved sign-in's first refresh, a sign-out while a refresh is held, the
// session saved at quit, and a controller that goes while its worker still waits.
#include <gtest/gtest.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>

#include <QMetaObject>

#include <chrono>
#include <future>
#include <thread>

#include "cloud/cloud_error.h"
#include "tests/cloud/cloud_test_support.h"
#include "tests/cloud/controller/controller_test_support.h"

namespace {

using namespace controller_testing;
namespace ctl = cloud::controller;
using cloud::auth::Session;
using cloud_testing::cloud_error_of;
using corebridge::Json;
using namespace std::chrono_literals;

// An upper bound for things that must happen, so a passing test seldom waits this long. Things
// that must not happen are watched for 300 ms instead.
constexpr auto WAIT = 10s;

class ControllerBackend : public test_backend::BackendTest {
 protected:
  std::string add_user(const std::string& email = "ada@example.com") {
    return test_backend::add_user(gateway(), {.email = email});
  }
  Session issued(const std::string& user_id) {
    return cloud::auth::_session_from(test_backend::issue_session(gateway(), user_id));
  }
  // A held session of the account whose access token has run out.
  SessionPtr expired_session(const std::string& user_id, const std::string& provider = "google") {
    // The refresh token stays good on the backend. Only the end time moves to 0, so the first call
    // that needs an access token has to refresh.
    Session s = issued(user_id);
    s.expires_at = 0.0;
    s.provider = provider;
    return std::make_shared<const Session>(s);
  }
  std::vector<test_backend::Request> asked(const std::string& path) {
    std::vector<test_backend::Request> out;
    for (const auto& r : gateway().requests())
      if (r.path() == path) out.push_back(r);
    return out;
  }
  // The refresh answers once the test releases it.
  void hold_refreshes() { gateway().answer("/auth/v1/token", {.method = "POST", .hold = true, .then_route = true}); }
  // A missing record and a record without the token both read as "".
  std::string saved_refresh_token(cloud::auth::SessionStore& store) {
    const auto record = store.load();
    return record ? record->value("refresh_token", "") : "";
  }
  std::string sessions_of(const std::string& user_id) {
    // The count comes back as text, so the tests compare it with "0".
    return database().query("SELECT count(*) FROM auth.sessions WHERE user_id = $1", {user_id}).at(0).at(0).value_or("");
  }

  ControllerParts parts;
};

// Counts a controller's refreshed sessions as they arrive.
struct RefreshCount {
  explicit RefreshCount(CloudController& c) {
    QObject::connect(&c, &CloudController::_session_refreshed, [this](const SessionPtr&, int) { ++count; });
  }
  int count = 0;
};

TEST_F(ControllerBackend, TwoWorkersNeedingARefreshAtOnceShareOne) {
  const std::string ada = add_user();
  const auto c = parts.make();
  const SessionPtr old = expired_session(ada, "apple");
  Access::hold(*c, old, nullptr);
  RefreshCount refreshes(*c);
  gateway().reset();
  hold_refreshes();

  std::future<std::string> first = std::async(std::launch::async, [&] { return c->_live_access_token(); });
  // The first refresh must be held at the backend before the second worker starts; otherwise the
  // two might simply run one after the other.
  ASSERT_TRUE(gateway().wait_for_requests(1, WAIT));
  std::future<std::string> second = std::async(std::launch::async, [&] { return c->_live_access_token(); });
  // The second waits on the lock while the first one's answer is held.
  EXPECT_EQ(second.wait_for(300ms), std::future_status::timeout);
  gateway().release();
  const std::string a = first.get();
  const std::string b = second.get();
  // The second worker takes over the first one's result instead of sending the refresh token that
  // has just been used up.
  EXPECT_EQ(a, b) << "one session for both";
  EXPECT_NE(a, old->access_token);
  EXPECT_EQ(asked("/auth/v1/token").size(), 1u) << gateway().printed_log();

  // The worker gets its token before the main thread has the session, which arrives only when the
  // event loop turns. The settle() after this would reveal a second signal.
  ASSERT_TRUE(settle_until([&] { return refreshes.count >= 1; }));
  settle();
  EXPECT_EQ(refreshes.count, 1);
  const SessionPtr held = Access::session(*c);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->access_token, a);
  EXPECT_EQ(held->provider, "apple") << "the method the sign-in was made with";
  EXPECT_EQ(Access::refreshed(*c), held) << "the one record";
  EXPECT_EQ(saved_refresh_token(*parts.sessions), held->refresh_token);
}

TEST_F(ControllerBackend, ASessionRefreshesWithinNinetySecondsOfItsEndAndNotBefore) {
  const std::string ada = add_user();
  const auto c = parts.make();
  Session lasting = issued(ada);
  gateway().reset();

  // Only the end time is borrowed; the tokens remain the backend's own. With the 90-second margin,
  // 120 seconds left needs no refresh and 60 seconds left does.
  lasting.expires_at = session_ending_in(120)->expires_at;
  const SessionPtr two_minutes = std::make_shared<const Session>(lasting);
  Access::hold(*c, two_minutes, nullptr);
  {
    // Held by the test: a call that took the lock would never return.
    std::lock_guard busy(Access::share(*c).refresh_lock);
    auto got = std::async(std::launch::async, [&] { return c->_fresh_session(two_minutes, nullptr, 0); });
    ASSERT_EQ(got.wait_for(WAIT), std::future_status::ready);
    EXPECT_EQ(got.get(), two_minutes);
  }
  EXPECT_EQ(gateway().request_count(), 0u);

  lasting.expires_at = session_ending_in(60)->expires_at;
  const SessionPtr one_minute = std::make_shared<const Session>(lasting);
  Access::hold(*c, one_minute, nullptr);
  const SessionPtr next = std::async(std::launch::async, [&] { return c->_fresh_session(one_minute, nullptr, 0); }).get();
  // A refresh replaces the refresh token too, so the one in `one_minute` is now spent. The call
  // below passes that same old record and must get `next` without another request.
  EXPECT_NE(next->refresh_token, one_minute->refresh_token);
  EXPECT_EQ(asked("/auth/v1/token").size(), 1u);
  // Another worker with the old record now reuses the new one.
  EXPECT_EQ(std::async(std::launch::async, [&] { return c->_fresh_session(one_minute, nullptr, 0); }).get(), next);
  EXPECT_EQ(asked("/auth/v1/token").size(), 1u);
}

TEST_F(ControllerBackend, ASavedSignInsFirstRefreshCarriesItsMethodAndIsSaved) {
  struct Case {
    const char* name;
    Json provider;  // the saved record's, null for none
    const char* method;
  };
  int n = 0;
  for (const Case& want : {Case{"the saved method", "apple", "apple"}, Case{"none saved", nullptr, "apple"},
                           Case{"an empty one saved", "", "apple"}}) {
    SCOPED_TRACE(want.name);
    const std::string ada = add_user("ada+" + std::to_string(++n) + "@example.com");
    const Session first = issued(ada);
    // Each case has its own library, session store and controller, so no saved sign-in carries
    // over from the case before.
    ControllerParts own;
    const auto c = own.make();
    // The method of a sign-in started here, where the record names none.
    Access::set_provider_id(*c, "apple");
    // In the first case the controller's own method differs from the saved one, so "apple" can
    // only come from the record. In the other two the record names none, and the controller's
    // method fills in.
    if (n == 1) Access::set_provider_id(*c, "google");
    Json record = {{"refresh_token", first.refresh_token}, {"user_id", ada}, {"email", "ada@example.com"}};
    if (!want.provider.is_null()) record["provider"] = want.provider;
    Access::hold(*c, nullptr, saved_record(record));
    const std::string token = std::async(std::launch::async, [&] { return c->_live_access_token(); }).get();
    // The worker's token comes back before the main thread has taken the session over, so the held
    // session must be waited for.
    ASSERT_TRUE(settle_until([&] { return Access::session(*c) != nullptr; }));
    const SessionPtr held = Access::session(*c);
    EXPECT_EQ(held->access_token, token);
    EXPECT_EQ(held->provider, want.method);
    EXPECT_EQ(held->user_id, ada);
    // Once a session is held the saved record is let go. Its refresh token has been used up, and
    // the store now has the new one.
    EXPECT_EQ(Access::saved(*c), nullptr);
    const auto saved = own.sessions->load();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->value("refresh_token", ""), held->refresh_token);
    EXPECT_NE(held->refresh_token, first.refresh_token);
    EXPECT_EQ(saved->value("provider", ""), want.method);
  }
}

TEST_F(ControllerBackend, AfterASignOutAWorkerIsToldToSignInFirstAndNothingIsRefreshed) {
  const std::string ada = add_user();
  const auto c = parts.make();
  const SessionPtr expiring = expired_session(ada);
  Session lasting_record = issued(ada);
  const SessionPtr lasting = std::make_shared<const Session>(lasting_record);
  Access::hold(*c, expiring, nullptr);
  const int before = Access::generation(*c);
  c->sign_out();
  // Each worker carries the generation it started in. Raising it at sign-out is how later results
  // of the old account are recognised.
  EXPECT_EQ(Access::generation(*c), before + 1);
  // The logout runs in the background. Without this wait it could arrive after the reset and spoil
  // the count of zero at the end.
  ASSERT_TRUE(gateway().wait_for_requests(1, WAIT));  // the logout
  gateway().reset();

  const auto error = [&](std::function<void()> call) {
    return std::async(std::launch::async, [&] { return cloud_error_of(call); }).get();
  };
  const cloud::CloudError live = error([&] { c->_live_access_token(); });
  EXPECT_EQ(std::string(live.what()), "Sign in first.");
  EXPECT_EQ(live.status(), 401);
  // This worker took its session before the sign-out. It needs a refresh, and its older generation
  // refuses it one, with the same error as a worker that finds no session at all.
  const cloud::CloudError captured = error([&] { c->_fresh_session(expiring, nullptr, before); });
  EXPECT_EQ(std::string(captured.what()), "Sign in first.");
  EXPECT_EQ(captured.status(), 401);
  EXPECT_EQ(std::async(std::launch::async, [&] { return c->_fresh_session(lasting, nullptr, before); }).get(), lasting)
      << "a captured session still good is handed back; its result is dropped later";
  EXPECT_EQ(gateway().request_count(), 0u);
}

TEST_F(ControllerBackend, ASignOutWhileARefreshIsHeldEndsTheNewSessionAndReturnsAtOnce) {
  const std::string ada = add_user();
  const auto c = parts.make();
  const std::string list = parts.store->genres().at(0).id;
  parts.store->add_task({.genre_id = list, .title = "Keep me"});
  // A copy of the library with a task in it, compared at the end to show that signing out leaves
  // the user's data alone.
  const auto library = parts.store->_snapshot();
  Access::hold(*c, expired_session(ada), nullptr);
  // An error, the offline state and a known reachability are set first so that the sign-out has
  // something to clear. The counter is made after them and so does not count their signals.
  c->_set_error(QStringLiteral("Offline."), true);
  c->set_reachable(false);
  StateCount states(*c);
  gateway().reset();
  hold_refreshes();

  std::future<std::string> worker = std::async(std::launch::async, [&] { return c->_live_access_token(); });
  ASSERT_TRUE(gateway().wait_for_requests(1, WAIT));
  // The worker is inside the refresh at this point, so signing out must not wait for it. The 0 ms
  // poll below shows that the answer was still held when the call returned.
  c->sign_out();
  // Everything is forgotten before the refresh has been answered.
  EXPECT_EQ(worker.wait_for(0ms), std::future_status::timeout);
  EXPECT_FALSE(c->signed_in());
  EXPECT_EQ(states.count, 2) << "the live channel's drop and the cleared error";
  EXPECT_FALSE(c->has_error());
  EXPECT_FALSE(c->offline());
  EXPECT_EQ(c->reachable(), std::nullopt);
  EXPECT_EQ(parts.sessions->load(), std::nullopt);

  gateway().release();
  // The worker still receives its token although the account is gone. The logout has to use this
  // token, since the refresh replaced the session it started from.
  const std::string fresh = worker.get();
  ASSERT_TRUE(gateway().wait_for_requests(2, WAIT));
  const auto logouts = asked("/auth/v1/logout");
  ASSERT_EQ(logouts.size(), 1u) << gateway().printed_log();
  EXPECT_EQ(logouts[0].header("Authorization"), "Bearer " + fresh) << "the newest session is the one ended";
  // The logout having arrived does not mean it has been carried out, so the database is polled
  // until no session is left.
  ASSERT_TRUE(settle_until([&] { return sessions_of(ada) == "0"; })) << "the session is ended on the server";

  settle();
  EXPECT_FALSE(c->signed_in()) << "the late refresh changes nothing";
  EXPECT_EQ(Access::session(*c), nullptr);
  EXPECT_EQ(parts.sessions->load(), std::nullopt);
  EXPECT_EQ(Access::refreshed(*c), nullptr);
  EXPECT_TRUE(parts.store->_snapshot() == library) << "the library is untouched";
  EXPECT_EQ(states.count, 2) << "the live channel's drop and the cleared error";
}

TEST_F(ControllerBackend, ASignOutWithASavedSignInRefreshesThenLogsOut) {
  const std::string ada = add_user();
  const Session first = issued(ada);
  const auto c = parts.make();
  parts.sessions->save(first);
  // The state of a start that has not refreshed yet: a saved record but no session. It holds only
  // a refresh token, and a logout needs an access token, so one has to be fetched first.
  Access::hold(*c, nullptr, saved_record({{"refresh_token", first.refresh_token}, {"user_id", ada}, {"email", ""}}));
  gateway().reset();
  c->sign_out();
  EXPECT_EQ(parts.sessions->load(), std::nullopt) << "forgotten on this computer at once";
  ASSERT_TRUE(gateway().wait_for_requests(2, WAIT));
  // The order matters here: the refresh comes first, and the logout then carries the access token
  // it returned, not the one first issued.
  const auto all = gateway().requests();
  EXPECT_EQ(all[0].target, "/auth/v1/token?grant_type=refresh_token");
  EXPECT_EQ(all[1].target, "/auth/v1/logout?scope=local");
  EXPECT_NE(all[1].header("Authorization"), "Bearer " + first.access_token);
  ASSERT_TRUE(settle_until([&] { return sessions_of(ada) == "0"; }));
}

TEST_F(ControllerBackend, ASignOutWithNothingHeldStartsNothingAndStillTellsTheViews) {
  const auto c = parts.make();
  c->_set_error(QStringLiteral("Boom"));
  StateCount states(*c);
  gateway().reset();
  c->sign_out();
  EXPECT_EQ(states.count, 2) << "the live channel's drop and the cleared error";
  EXPECT_FALSE(c->has_error());
  // There is neither a session nor a saved record to end, so the whole 300 ms must pass without a
  // request.
  EXPECT_FALSE(gateway().wait_for_requests(1, 300ms));
}

TEST_F(ControllerBackend, ASignOutOfflineForgetsAtOnceAndReportsNothing) {
  const std::string ada = add_user();
  const Session first = issued(ada);
  const auto c = parts.make();
  parts.sessions->save(first);
  Access::hold(*c, std::make_shared<const Session>(first), nullptr);
  // Every request has its connection closed unanswered, as on a broken network.
  gateway().answer("*", {.close_without_answer = true});
  StateCount states(*c);
  c->sign_out();
  EXPECT_FALSE(c->signed_in());
  EXPECT_EQ(parts.sessions->load(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(parts.session_file()));
  ASSERT_TRUE(gateway().wait_for_requests(1, WAIT));
  // Lets the failed logout come back. Its failure must set neither an error nor the offline state,
  // and must not add a third state signal.
  settle();
  EXPECT_EQ(states.count, 2) << "the live channel's drop and the cleared error";
  EXPECT_FALSE(c->has_error());
  EXPECT_FALSE(c->offline());
}

TEST_F(ControllerBackend, ARefreshTheMainThreadHasNotTakenOverIsSavedAtQuit) {
  for (const bool keychain_refuses : {false, true}) {
    SCOPED_TRACE(keychain_refuses ? "the credential store refuses" : "the credential store takes it");
    const std::string ada = add_user(keychain_refuses ? "bob@example.com" : "ada@example.com");
    const Session first = issued(ada);
    ControllerParts own;
    // When the credential store refuses the write, the session has to end up in the file instead.
    own.keychain->fail_set = keychain_refuses;
    const auto c = own.make();
    // The answer comes 300 ms after the quit began: a wait that long keeps it on a busy machine.
    Access::quit_wait(*c) = WAIT;
    own.sessions->save(first);
    Access::hold(*c, nullptr, saved_record({{"refresh_token", first.refresh_token}, {"user_id", ada}}));
    gateway().reset();
    hold_refreshes();
    std::future<std::string> worker = std::async(std::launch::async, [&] { return c->_live_access_token(); });
    ASSERT_TRUE(gateway().wait_for_requests(1, WAIT));
    // The release comes from another thread because the main thread is busy inside the quit,
    // waiting for this very answer.
    std::thread answer([&] {
      std::this_thread::sleep_for(300ms);
      gateway().release();
    });
    // No event loop turns between the answer and the quit: only the quit can keep the session.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    answer.join();
    const std::string token = worker.get();

    // The next start, on the same data folder (a fresh credential store: nothing in memory).
    cloud::auth::SessionStore next(std::make_shared<cloud_testing::Recorder>("keychain"),
                                   std::make_shared<cloud::auth::FileBackend>(own.session_file()));
    cloud::auth::SessionStore& saved_in = keychain_refuses ? next : *own.sessions;
    const std::string rotated = saved_refresh_token(saved_in);
    EXPECT_NE(rotated, first.refresh_token);
    ASSERT_FALSE(rotated.empty());
    // Counted before the event loop turns again, so a second save by the late refresh signal would
    // show up as a difference.
    const auto writes = std::count(own.keychain->calls.begin(), own.keychain->calls.end(), "set");
    settle();  // the refresh arriving late saves nothing more
    EXPECT_EQ(std::count(own.keychain->calls.begin(), own.keychain->calls.end(), "set"), writes);
    // The controller still takes the session over once events run, although it was already saved.
    EXPECT_EQ(Access::session(*c)->access_token, token);
    gateway().reset();
    // Using the token is the real proof: it must still be accepted and lead to the same account.
    EXPECT_EQ(cloud::auth::refresh_session(rotated).user_id, ada) << "the saved token is the live one";
  }
}

TEST_F(ControllerBackend, AControllerDestroyedWhileItsWorkerWaitsLeavesTheWorkerItsAnswer) {
  const std::string ada = add_user();
  auto c = parts.make();
  Access::hold(*c, expired_session(ada), nullptr);
  gateway().reset();
  hold_refreshes();
  // A worker holds the block it shares with the controller, never the controller.
  auto kept = Access::share_ptr(*c);
  // The lambda copies the shared pointer, so the block lives as long as the worker needs it,
  // whatever happens to the controller.
  std::future<std::string> worker = std::async(std::launch::async, [kept] { return kept->live_access_token(); });
  ASSERT_TRUE(gateway().wait_for_requests(1, WAIT));
  // The controller goes while the answer is still held and is released only afterwards, so its
  // destruction cannot rely on the worker finishing.
  c.reset();
  gateway().release();
  EXPECT_FALSE(worker.get().empty());
  // Turns the event loop once more, so that anything the worker left for the destroyed controller
  // would be delivered within the test.
  settle();
}

}  // namespace
