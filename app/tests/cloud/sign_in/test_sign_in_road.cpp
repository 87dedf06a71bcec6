// The browser sign-in's whole road on a loopback port, as the account controller runs it: the
// listener and the proof key made first, a worker "orvane-sign-in" that waits and exchanges, and
// the browser stand-in opened at the address. The listener takes a port of the test's own, and
// the fixed return port is held meanwhile, as another copy waiting for its browser holds it.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>

#include <future>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "cloud/sign_in/callback_server.h"
#include "cloud/cloud_error.h"
#include "cloud/sign_in/pkce.h"
#include "cloud/sign_in/sign_in.h"
#include "cloud/sign_in/sign_ins.h"
#include "tests/cloud/sign_in/sign_in_test_support.h"

namespace {

using cloud::auth::Session;

// What the worker ended with: the session, or the failure's text and status.
using Finished = std::variant<Session, std::pair<std::string, int>>;

class SignInRoad : public test_backend::BackendTest {
 protected:
  // Runs the road: the listener and pair here, the worker's wait and exchange, then the
  // browser at the address `start` makes from the challenge and the listener's return address.
  // `ahead` runs with the listener up, before the browser.
  Finished sign_in(const std::function<std::string(const std::string& challenge, const std::string& redirect)>& start,
                   const std::function<void(int port)>& ahead = {}) {
    cloud::auth::CallbackServer server(sign_in_testing::free_port());
    const cloud::auth::Pkce pair = cloud::auth::make_pkce();
    std::promise<Finished> done;
    std::thread worker([&] {
      pthread_setname_np(pthread_self(), "orvane-sign-in");
      try {
        const std::string code = server.wait(30.0, &cancel_);
        try {
          done.set_value(cloud::auth::exchange_code(code, pair.verifier));
          server.finish(true);
        } catch (...) {
          server.finish(false);
          throw;
        }
      } catch (const cloud::CloudError& e) {
        done.set_value(std::make_pair(std::string(e.what()), e.status()));
      }
    });
    if (ahead) ahead(server.port());
    EXPECT_EQ(sign_in_testing::run(ORVANE_BROWSER_STUB, start(pair.challenge, server.redirect_uri())), 0);
    Finished out = done.get_future().get();
    worker.join();
    EXPECT_EQ(server.port(), 0) << "the listener is closed";
    return out;
  }
  std::string add_user(const std::string& email, std::vector<std::string> providers = {"google"}) {
    return test_backend::add_user(gateway(), {.email = email, .providers = std::move(providers)});
  }

  std::atomic<bool> cancel_{false};
  // Taken unless something else holds it already: either way the road never needs it.
  sign_in_testing::PortHolder fixed_{cloud::config::LOOPBACK_PORT};
};

TEST_F(SignInRoad, ABusyPortEndsTheAttemptWithItsOwnText) {
  int port = 0;
  {
    const sign_in_testing::PortHolder other;
    ASSERT_TRUE(other.held());
    port = other.port();
    try {
      cloud::auth::CallbackServer server(port);
      ADD_FAILURE() << "listening on a taken port";
    } catch (const cloud::CloudError& e) {
      EXPECT_EQ(std::string(e.what()), "Port " + std::to_string(port) +
                                           " is busy, so sign-in can't listen for Google's reply. Close whatever is "
                                           "using it and try again.");
      EXPECT_EQ(e.status(), -1);
    }
  }
  cloud::auth::CallbackServer free_again(port);  // once the other program lets go
  EXPECT_EQ(free_again.port(), port);
}

TEST_F(SignInRoad, TheBrowsersReturnBecomesASessionOfTheChosenAccount) {
  const std::string ada = add_user("ada@example.com");
  gateway().set_browser_account(ada);
  const Finished got = sign_in([](const std::string& challenge, const std::string& redirect) {
    return cloud::auth::authorize_url(challenge, QStringLiteral("google"), redirect);
  });
  ASSERT_TRUE(std::holds_alternative<Session>(got)) << std::get<1>(got).first;
  EXPECT_EQ(std::get<Session>(got).user_id, ada);
  EXPECT_EQ(std::get<Session>(got).email, "ada@example.com");
  // A second attempt right after binds the port again.
  EXPECT_TRUE(std::holds_alternative<Session>(sign_in([](const std::string& challenge, const std::string& redirect) {
    return cloud::auth::authorize_url(challenge, QStringLiteral("apple"), redirect);
  })));
}

TEST_F(SignInRoad, AForgerAndSixteenStalledClientsAheadOfTheBrowserChangeNothing) {
  const std::string ada = add_user("ada@example.com");
  gateway().set_browser_account(ada);
  std::vector<int> stalled;
  std::string forged;
  const Finished got = sign_in(
      [](const std::string& challenge, const std::string& redirect) {
        return cloud::auth::authorize_url(challenge, QStringLiteral("google"), redirect);
      },
      [&](int port) {
        for (int i = 0; i < 16; ++i) {
          stalled.push_back(sign_in_testing::connect_to(port));
          sign_in_testing::send_all(stalled.back(), "GET /callback?co");  // never the rest
        }
        forged = sign_in_testing::get(port, "/callback?code=forged-by-another-program");
      });
  ASSERT_TRUE(std::holds_alternative<Session>(got)) << std::get<1>(got).first;
  EXPECT_EQ(std::get<Session>(got).user_id, ada);
  EXPECT_EQ(sign_in_testing::status_of(forged), "HTTP/1.0 400 Bad Request");
  for (const int fd : stalled) ::close(fd);
  std::size_t exchanges = 0;
  for (const auto& r : gateway().requests()) exchanges += r.path() == "/auth/v1/token";
  EXPECT_EQ(exchanges, 1u) << "the forged code was never exchanged";
}

TEST_F(SignInRoad, ADeclinedSignInFailsWithTheProvidersErrorAndExchangesNothing) {
  const Finished got = sign_in([](const std::string& challenge, const std::string& redirect) {
    return cloud::auth::authorize_url(challenge, QStringLiteral("google"), redirect);
  });
  ASSERT_FALSE(std::holds_alternative<Session>(got));
  EXPECT_EQ(std::get<1>(got), std::make_pair(std::string("access_denied"), -1));
  for (const auto& r : gateway().requests()) EXPECT_NE(r.path(), "/auth/v1/token");
}

TEST_F(SignInRoad, LinkingAMethodReturnsASessionOfTheSameAccountAndLinksIt) {
  const std::string ada = add_user("ada@example.com");
  const Session session = cloud::auth::_session_from(test_backend::issue_session(gateway(), ada));
  const Finished got = sign_in([&](const std::string& challenge, const std::string& redirect) {
    return cloud::auth::identity_authorize_url(session.access_token, challenge, QStringLiteral("apple"), redirect);
  });
  ASSERT_TRUE(std::holds_alternative<Session>(got)) << std::get<1>(got).first;
  EXPECT_EQ(std::get<Session>(got).user_id, ada);
  EXPECT_EQ(cloud::auth::list_identities(session.access_token), (QSet<QString>{"google", "apple"}));
}

TEST_F(SignInRoad, AnotherAccountsIdentityReturnsThatAccountAndLinksNothing) {
  const std::string ada = add_user("ada@example.com");
  const std::string bob = add_user("bob@example.com", {"apple"});
  gateway().set_link_account(bob);
  const Session session = cloud::auth::_session_from(test_backend::issue_session(gateway(), ada));
  const Finished got = sign_in([&](const std::string& challenge, const std::string& redirect) {
    return cloud::auth::identity_authorize_url(session.access_token, challenge, QStringLiteral("apple"), redirect);
  });
  ASSERT_TRUE(std::holds_alternative<Session>(got)) << std::get<1>(got).first;
  EXPECT_EQ(std::get<Session>(got).user_id, bob);
  EXPECT_EQ(cloud::auth::list_identities(session.access_token), QSet<QString>{"google"});
}

}  // namespace
