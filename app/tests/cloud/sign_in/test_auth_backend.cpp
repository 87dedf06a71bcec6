// The auth calls against the test backend's auth service: the refresh and its rotated token,
// the reachability test, the log-out and the account's deletion, read back from PostgreSQL.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>

#include <chrono>
#include <string>

#include "cloud/sign_in/auth_session.h"
#include "cloud/cloud_error.h"
#include "tests/cloud/cloud_test_support.h"

namespace {

using cloud::auth::Session;
using cloud_testing::cloud_error_of;
using namespace std::chrono_literals;

// A loopback port nothing listens on: bound by the kernel's choice, then closed.
int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // getsockname reads this as the room in address and writes back the length it used, so it has to
  // be set before the call.
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Measured on the steady clock, so a change of the system's time can't upset the bounds the tests
// put on a call's duration.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Fixture that runs the auth calls against the gateway and reads their effect from the database.
// signed_in takes a session the gateway issues directly and passes it through _session_from, so no
// test here goes through a browser sign-in.
class AuthBackend : public test_backend::BackendTest {
 protected:
  std::string add_user(const std::string& email) {
    return test_backend::add_user(gateway(), {.email = email});
  }
  Session signed_in(const std::string& user_id) {
    return cloud::auth::_session_from(test_backend::issue_session(gateway(), user_id));
  }
  // `sql` takes the user id as $1 and has to yield a row, as at() throws without one. The count
  // comes back as text, which is why the tests compare it with "0" and "1"; a null would read as
  // an empty string.
  std::string count(const std::string& sql, const std::string& user_id) {
    return database().query(sql, {user_id}).at(0).at(0).value_or("");
  }
  // A service with the usual key at a port where nothing listens, so what fails is the connection
  // and not the key. A new port is picked on each call.
  cloud::auth::Service nowhere() const {
    return {"http://127.0.0.1:" + std::to_string(closed_port()), test_backend::TEST_KEY};
  }
};

TEST_F(AuthBackend, ARefreshSendsTheKeyAndTokenAloneAndSpendsTheToken) {
  const std::string ada = add_user("ada@example.com");
  const Session first = signed_in(ada);
  // Starts the request record afresh, so the single request counted below is the refresh itself.
  gateway().reset();

  const Session next = cloud::auth::refresh_session(first.refresh_token);
  EXPECT_TRUE(next.refresh_token != first.refresh_token && !next.refresh_token.empty()) << "a new refresh token";
  EXPECT_TRUE(next.access_token != first.access_token && !next.access_token.empty()) << "a new access token";
  EXPECT_EQ(next.user_id, ada);
  EXPECT_EQ(next.email, "ada@example.com");
  EXPECT_EQ(next.provider, "google");
  EXPECT_FALSE(next.expiring());

  const auto asked = gateway().requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "POST");
  EXPECT_EQ(asked[0].target, "/auth/v1/token?grant_type=refresh_token");
  EXPECT_EQ(asked[0].header("apikey"), test_backend::TEST_KEY);
  EXPECT_FALSE(asked[0].has_header("Authorization"));
  const auto body = nlohmann::json::parse(asked[0].body);
  EXPECT_TRUE(body == nlohmann::json({{"refresh_token", first.refresh_token}})) << "exactly the refresh token";
  // The log never shows a token.
  const std::string log = gateway().printed_log();
  EXPECT_EQ(log.find(first.refresh_token), std::string::npos);
  // The masked member has to be there as well: without this check an empty log would pass the one
  // above.
  EXPECT_NE(log.find("\"refresh_token\":\"…\""), std::string::npos) << log;

  const cloud::CloudError spent = cloud_error_of([&] { cloud::auth::refresh_session(first.refresh_token); });
  EXPECT_EQ(spent.status(), 400);
  EXPECT_EQ(std::string(spent.what()), "Invalid Refresh Token: Already Used");
  // The error's text may reach a screen or a log, so it must not quote the token either.
  EXPECT_EQ(std::string(spent.what()).find(first.refresh_token), std::string::npos);

  // The new one is good for exactly one refresh in turn.
  const Session third = cloud::auth::refresh_session(next.refresh_token);
  EXPECT_EQ(third.user_id, ada);
  EXPECT_EQ(cloud_error_of([&] { cloud::auth::refresh_session(next.refresh_token); }).status(), 400);
}

TEST_F(AuthBackend, TheExpiryComesFromTheTokenLifetime) {
  gateway().set_token_lifetime(120s);
  const Session s = signed_in(add_user("ada@example.com"));
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The two seconds allow for the time between the issue of the session and the reading of the
  // clock.
  EXPECT_NEAR(s.expires_at, now + 120, 2);
  EXPECT_FALSE(s.expiring());
  // With about 120 seconds left, the default margin of 90 doesn't reach the expiry, while a margin
  // of 120 does.
  EXPECT_TRUE(s.expiring(120));
}

TEST_F(AuthBackend, ReachableForAnyAnswerAndNotWithoutOne) {
  EXPECT_TRUE(cloud::auth::is_reachable());
  for (const int status : {404, 503}) {
    SCOPED_TRACE(status);
    gateway().answer("/auth/v1/health", {.status = status, .body = "<html>down</html>"});
    EXPECT_TRUE(cloud::auth::is_reachable());
  }
  gateway().reset();
  EXPECT_FALSE(cloud::auth::is_reachable(nowhere()));

  // The gateway takes the request and gives no answer, so only the caller's own time limit can end
  // the call.
  gateway().answer("/auth/v1/health", {.hold = true});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(cloud::auth::is_reachable(0.5));
  const double took = seconds_since(start);
  // The lower bound shows that the call really waited for its half second instead of failing at
  // once; the upper one shows that it kept to the limit it was given.
  EXPECT_GE(took, 0.45);
  EXPECT_LT(took, 3.0);
  gateway().reset();
  // The health call carries the key alone.
  gateway().answer("/auth/v1/health", {.status = 200, .body = "{}"});
  EXPECT_TRUE(cloud::auth::is_reachable());
  const auto asked = gateway().requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].target, "/auth/v1/health");
  EXPECT_EQ(asked[0].header("apikey"), test_backend::TEST_KEY);
  EXPECT_FALSE(asked[0].has_header("Authorization"));
}

TEST_F(AuthBackend, RevokeEndsThisSessionOnlyAndNeverFails) {
  const std::string ada = add_user("ada@example.com");
  const Session here = signed_in(ada);
  // A second session of the same user, without which ending one session and ending all of them
  // would look the same.
  const Session elsewhere = signed_in(ada);
  gateway().reset();

  cloud::auth::revoke(here);
  const auto asked = gateway().requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "POST");
  EXPECT_EQ(asked[0].target, "/auth/v1/logout?scope=local");
  EXPECT_EQ(asked[0].header("Authorization"), "Bearer " + here.access_token);
  EXPECT_EQ(asked[0].header("apikey"), test_backend::TEST_KEY);
  EXPECT_TRUE(asked[0].body.empty());
  // One of the two rows is left. The refreshes below tell which: the token of `here` is refused
  // and that of `elsewhere` still works.
  EXPECT_EQ(count("SELECT count(*) FROM auth.sessions WHERE user_id = $1", ada), "1");

  const cloud::CloudError refused = cloud_error_of([&] { cloud::auth::refresh_session(here.refresh_token); });
  EXPECT_EQ(refused.status(), 400);
  EXPECT_EQ(cloud::auth::refresh_session(elsewhere.refresh_token).user_id, ada);

  // A token the server rejects, and no server at all: quietly, and soon.
  cloud::auth::revoke(here);
  // Only the access token is spoiled, as that is what the log-out call sends to name the session.
  Session junk = here;
  junk.access_token = "not-a-token";
  cloud::auth::revoke(junk);
  const auto start = std::chrono::steady_clock::now();
  cloud::auth::revoke(nowhere(), here);
  EXPECT_LT(seconds_since(start), 2.0);
  // The connection drops after the request was sent, unlike the refused connection above. The call
  // needs no assertion: an exception leaving revoke would fail the test.
  gateway().answer("/auth/v1/logout", {.close_without_answer = true});
  cloud::auth::revoke(elsewhere);
}

TEST_F(AuthBackend, DeletingTheAccountRemovesItsRowsAndKeepsAnothersRows) {
  const std::string ada = add_user("ada@example.com");
  const std::string bob = test_backend::add_user(gateway(), {.email = "bob@example.com", .providers = {"google", "apple"}});
  for (const auto& [id, name] : {std::pair{ada, "Ada"}, std::pair{bob, "Bob"}}) {
    database().query("INSERT INTO public.profiles (user_id, display_name) VALUES ($1, $2)", {id, name});
  }
  const Session ada_session = signed_in(ada);
  const Session bob_session = signed_in(bob);

  // A token that can't be verified is turned away with 401. This comes before the reset so that it
  // isn't counted among the requests checked next.
  EXPECT_EQ(cloud_error_of([] { cloud::auth::delete_account("not-a-token"); }).status(), 401);
  gateway().reset();
  cloud::auth::delete_account(ada_session.access_token);
  const auto asked = gateway().requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].target, "/rest/v1/rpc/delete_my_account");
  // Neither the body nor the target names an account; the bearer token alone tells the server
  // whose account goes.
  EXPECT_EQ(asked[0].body, "{}");
  EXPECT_EQ(asked[0].header("Authorization"), "Bearer " + ada_session.access_token);

  // Each text ends in the column that holds the user's id, so that " = $1" completes it: the first
  // gives SELECT count(*) FROM auth.users WHERE id = $1.
  for (const char* table : {"auth.users WHERE id", "public.profiles WHERE user_id", "auth.identities WHERE user_id",
                            "auth.sessions WHERE user_id"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + table + " = $1", ada), "0");
    // Bob's rows only have to exist. Their number may differ by table, since he was added with two
    // providers.
    EXPECT_NE(count(std::string("SELECT count(*) FROM ") + table + " = $1", bob), "0");
  }
  // Counts over the sessions of all users, so the one token left is Bob's. It has to run before
  // his refresh below, which issues another.
  EXPECT_EQ(database().query("SELECT count(*) FROM auth.refresh_tokens t JOIN auth.sessions s ON s.id = t.session_id")
                .at(0)
                .at(0),
            "1");
  EXPECT_EQ(cloud_error_of([&] { cloud::auth::refresh_session(ada_session.refresh_token); }).status(), 400);
  EXPECT_EQ(cloud::auth::refresh_session(bob_session.refresh_token).user_id, bob);

  // A prepared answer stands in for the database's refusal, to show that the error keeps the HTTP
  // status and takes its text from the `message` member.
  gateway().answer("/rest/v1/rpc/delete_my_account",
                   {.status = 403, .body = R"({"code":"42501","details":null,"hint":null,"message":"permission denied"})"});
  const cloud::CloudError refused = cloud_error_of([&] { cloud::auth::delete_account(bob_session.access_token); });
  EXPECT_EQ(refused.status(), 403);
  EXPECT_EQ(std::string(refused.what()), "permission denied");
  gateway().reset();
  // Status 0 marks a call that got no HTTP answer at all, as against the 401 and 403 above.
  EXPECT_EQ(cloud_error_of([&] { cloud::auth::delete_account(nowhere(), bob_session.access_token); }).status(), 0);
}

TEST_F(AuthBackend, AnExpiredAccessTokenIsRefused) {
  const std::string ada = add_user("ada@example.com");
  // Set before the session is issued, as the lifetime goes into the token's expiry at that moment.
  gateway().set_token_lifetime(60s);
  const Session s = signed_in(ada);
  // Moves the gateway's clock one second past the 60-second lifetime, so the token is out of date
  // without any waiting.
  gateway().set_clock(std::chrono::system_clock::now() + 61s);
  EXPECT_EQ(cloud_error_of([&] { cloud::auth::delete_account(s.access_token); }).status(), 401);
  // The refused call must have deleted nothing.
  EXPECT_EQ(count("SELECT count(*) FROM auth.users WHERE id = $1", ada), "1");
  // The refresh token outlives it.
  EXPECT_EQ(cloud::auth::refresh_session(s.refresh_token).user_id, ada);
}

}  // namespace
