// The profile and terms calls against the test backend's objects under row-level security, and
// against answers the gateway is told to give: what each call makes of them, when it stays
// quiet, and what it sends.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cloud/sign_in/auth_session.h"
#include "cloud/sign_in/profile_calls.h"
#include "tests/cloud/cloud_test_support.h"

namespace {

using cloud_testing::cloud_error_of;
using Row = std::map<std::string, std::string>;

// Binding to port 0 lets the system pick a free port, getsockname reads the choice back, and
// closing the socket leaves nothing listening there. A connection to the returned port is then
// refused at once instead of running into a timeout.
int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // getsockname reads this as the room available and writes back the size it used, so it has to be
  // set beforehand.
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

class ProfileCalls : public test_backend::BackendTest {
 protected:
  // Adds the user at the test backend and turns the issued session into a token with the app's own
  // reader, so the calls run with a token like that of a real sign-in. The id is kept in user_id_
  // for queries made directly on the database.
  std::string token_of_new_user(const std::string& email) {
    const std::string id = test_backend::add_user(gateway(), {.email = email});
    user_id_ = id;
    return cloud::auth::_session_from(test_backend::issue_session(gateway(), id)).access_token;
  }
  std::string user_id_;
};

TEST_F(ProfileCalls, TheNameIsStoredOnceAndTheTermsAcceptedOnce) {
  const std::string token = token_of_new_user("ada@example.com");
  // Drops what was recorded while the user was made, so that requests[0] below is the first
  // profile call.
  gateway().reset();
  // An empty row means the server answered and has no profile. nullopt is kept for a server that
  // could not say, as in the last part of this test.
  EXPECT_EQ(cloud::profile::fetch_profile(token), Row{});
  EXPECT_EQ(cloud::profile::set_display_name(token, "Ada"), "Ada");
  EXPECT_EQ(cloud::profile::set_display_name(token, "Bob"), "Ada") << "the first name stays";
  EXPECT_EQ(cloud::profile::fetch_profile(token), (Row{{"display_name", "Ada"}, {"set_by", "user"}}));
  const auto requests = gateway().requests();
  // Guards the two indexes below, since reading past the end of the list would take down the whole
  // test program.
  ASSERT_GE(requests.size(), 2u);
  // The query names no user. Row-level security narrows the rows to the one that belongs to the
  // token.
  EXPECT_EQ(requests[0].target, "/rest/v1/profiles?select=display_name,set_by&limit=1");
  EXPECT_EQ(requests[1].target, "/rest/v1/rpc/set_display_name");
  EXPECT_EQ(requests[1].body, R"({"p_name":"Ada"})");
  EXPECT_EQ(requests[1].header("Authorization"), "Bearer " + token);

  EXPECT_EQ(cloud::profile::fetch_required_terms(token), "");
  // Only the newest required version may come back: 2027-01-01 is newer but not required, and
  // 2026-01-01 is required but older, which leaves 2026-11-30.
  database().query("INSERT INTO public.terms_versions (version, required) VALUES "
                   "('2026-01-01', true), ('2026-11-30', true), ('2027-01-01', false)");
  // Starts the list of requests afresh, so that at(0) is the terms query that follows.
  gateway().reset();
  EXPECT_EQ(cloud::profile::fetch_required_terms(token), "2026-11-30");
  EXPECT_EQ(gateway().requests().at(0).target,
            "/rest/v1/terms_versions?select=version&required=eq.true&order=version.desc&limit=1");
  const std::string clicked = "2026-12-01T10:00:00+01:00";
  EXPECT_TRUE(cloud::profile::accept_terms(token, "2026-11-30", "1.7.6", "linux", clicked));
  // Accepting again succeeds too, so a repeated call does no harm. The count further down shows
  // that it added no second row.
  EXPECT_TRUE(cloud::profile::accept_terms(token, "2026-11-30", "1.7.6", "linux", clicked));
  // The time of the click is sent as given, with its +01:00 offset and not turned into UTC.
  EXPECT_EQ(gateway().requests().back().body,
            R"({"p_version":"2026-11-30","p_app_version":"1.7.6","p_platform":"linux","p_clicked_at":")" + clicked + R"("})");
  EXPECT_FALSE(cloud::profile::accept_terms(token, "1999-01-01", "1.7.6", "linux", clicked)) << "unknown: 404";
  EXPECT_EQ(database()
                .query("SELECT count(*) FROM public.terms_acceptances WHERE user_id = $1", {user_id_})
                .at(0)
                .at(0)
                .value(),
            "1");

  // A server without the objects answers 404: every call quiet.
  gateway().set_profile_objects(false);
  // Each call has its own quiet value for a 404: nullopt for the profile, empty text for the name
  // and the terms, false for the acceptance. A caller can't tell this server from one that is not
  // reachable, as the test with the closed port shows.
  EXPECT_EQ(cloud::profile::fetch_profile(token), std::nullopt);
  EXPECT_EQ(cloud::profile::set_display_name(token, "Ada"), "");
  EXPECT_EQ(cloud::profile::fetch_required_terms(token), "");
  EXPECT_FALSE(cloud::profile::accept_terms(token, "2026-11-30", "1.7.6", "linux", clicked));
}

// With no token the Authorization header is left out altogether, not sent as "Bearer " with
// nothing after it. The server's 401 is raised, since only a 404 or a missing server keeps a
// profile call quiet.
TEST_F(ProfileCalls, AnEmptyTokenSendsTheKeyAlone) {
  const cloud::CloudError e = cloud_error_of([] { cloud::profile::fetch_profile(""); });
  EXPECT_EQ(e.status(), 401);
  const auto requests = gateway().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("apikey"), test_backend::TEST_KEY);
  EXPECT_FALSE(requests[0].has_header("Authorization"));
}

TEST_F(ProfileCalls, EachAnswerIsReadAsItsCallSays) {
  // Pairs an answer forced on one path with the check to run against it. The check is a function,
  // so the call is made only after the gateway has been told what to answer.
  struct Case {
    const char* what;
    const char* path;
    test_backend::Override answer;
    std::function<void()> check;
  };
  // Returns the check instead of running it. The expected row is captured by value because the
  // parameter is gone by the time the loop calls the lambda.
  const auto profile_is = [](std::optional<Row> want) {
    return [want] { EXPECT_EQ(cloud::profile::fetch_profile("t"), want); };
  };
  // Expects the call to throw a CloudError with this status: 502 for an answer that can't be used,
  // otherwise the status the server gave.
  const auto raises = [](int status, std::function<void()> call) {
    return [status, call] { EXPECT_EQ(cloud_error_of(call).status(), status); };
  };
  const char* profiles = "/rest/v1/profiles";
  const char* name = "/rest/v1/rpc/set_display_name";
  const char* terms = "/rest/v1/terms_versions";
  const char* accept = "/rest/v1/rpc/accept_terms";
  // The plain "t" will do as a token, since the gateway is told its answer for this path in each
  // case that uses it.
  const auto accepted = [] { return cloud::profile::accept_terms("t", "v", "1.7.6", "linux", "2026-12-01T10:00:00Z"); };
  // A set_by that is missing, null or empty reads as "user", and one that is an object is kept as
  // its JSON text. A null name counts as no row, but an empty name is still a row. An object in
  // place of the list raises 502 for the profile, while the terms call takes it for no terms
  // required. A stored name that comes back empty or null raises 502.
  const std::vector<Case> cases = {
      {"no row", profiles, {.body = "[]"}, profile_is(Row{})},
      {"a null name", profiles, {.body = R"([{"display_name": null, "set_by": "user"}])"}, profile_is(Row{})},
      {"no set_by", profiles, {.body = R"([{"display_name": "Ada"}])"}, profile_is(Row{{"display_name", "Ada"}, {"set_by", "user"}})},
      {"a null set_by", profiles, {.body = R"([{"display_name": "Ada", "set_by": null}])"},
       profile_is(Row{{"display_name", "Ada"}, {"set_by", "user"}})},
      {"an empty set_by", profiles, {.body = R"([{"display_name": "Ada", "set_by": ""}])"},
       profile_is(Row{{"display_name", "Ada"}, {"set_by", "user"}})},
      {"a set_by that is no text", profiles, {.body = R"([{"display_name": "Ada", "set_by": {"by": 1}}])"},
       profile_is(Row{{"display_name", "Ada"}, {"set_by", R"({"by":1})"}})},
      {"an empty name", profiles, {.body = R"([{"display_name": "", "set_by": "admin"}])"},
       profile_is(Row{{"display_name", ""}, {"set_by", "admin"}})},
      {"a row that is no object", profiles, {.body = "[3]"}, profile_is(Row{})},
      {"an object, not a list", profiles, {.body = R"({"display_name": "Ada"})"},
       raises(502, [] { cloud::profile::fetch_profile("t"); })},
      {"a profile refused", profiles, {.status = 500, .body = R"({"message": "boom"})"},
       raises(500, [] { cloud::profile::fetch_profile("t"); })},
      {"a profile not there", profiles, {.status = 404, .body = "{}"}, profile_is(std::nullopt)},
      {"the stored name", name, {.body = R"("Ada")"}, [] { EXPECT_EQ(cloud::profile::set_display_name("t", "Bob"), "Ada"); }},
      {"an empty name answer", name, {.body = R"("")"}, raises(502, [] { cloud::profile::set_display_name("t", "Bob"); })},
      {"a null name answer", name, {.body = "null"}, raises(502, [] { cloud::profile::set_display_name("t", "Bob"); })},
      {"no terms required", terms, {.body = "[]"}, [] { EXPECT_EQ(cloud::profile::fetch_required_terms("t"), ""); }},
      {"terms as an object", terms, {.body = R"({"version": "x"})"},
       [] { EXPECT_EQ(cloud::profile::fetch_required_terms("t"), ""); }},
      {"a version that is no text", terms, {.body = R"([{"version": 5}])"},
       [] { EXPECT_EQ(cloud::profile::fetch_required_terms("t"), ""); }},
      {"terms refused", terms, {.status = 403, .body = "{}"}, raises(403, [] { cloud::profile::fetch_required_terms("t"); })},
      {"an unknown version", accept, {.status = 404, .body = "{}"}, [=] { EXPECT_FALSE(accepted()); }},
      {"an empty success", accept, {.status = 204}, [=] { EXPECT_TRUE(accepted()); }},
      {"any JSON success", accept, {.status = 200, .body = R"({"whatever": [1]})"}, [=] { EXPECT_TRUE(accepted()); }},
      {"an acceptance refused", accept, {.status = 500, .body = "{}"}, raises(500, [=] { accepted(); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes back the answer set by the case before, as many cases share a path.
    gateway().reset();
    gateway().answer(c.path, c.answer);
    c.check();
  }
}

TEST_F(ProfileCalls, EachCallIsQuietWithoutAServerAndRaisesForAnAnswerItCantRead) {
  // The overloads that take a service let the calls go to another address than the configured one,
  // here one where the connection is refused.
  const cloud::auth::Service nowhere{"http://127.0.0.1:" + std::to_string(closed_port()), test_backend::TEST_KEY};
  EXPECT_EQ(cloud::profile::fetch_profile(nowhere, "t"), std::nullopt);
  EXPECT_EQ(cloud::profile::set_display_name(nowhere, "t", "Ada"), "");
  EXPECT_EQ(cloud::profile::fetch_required_terms(nowhere, "t"), "");
  EXPECT_FALSE(cloud::profile::accept_terms(nowhere, "t", "v", "1.7.6", "linux", "2026-12-01T10:00:00Z"));

  // A server that answered, with a page no reader takes, is no missing server.
  const cloud::auth::Service here = cloud::auth::configured_service();
  // The "*" covers the paths of all four calls. A status of 200 is not enough: the body has to be
  // JSON, so even accept_terms raises here, although it takes an empty 204 for success in the test
  // above.
  gateway().answer("*", {.status = 200, .headers = {{"Content-Type", "text/html"}}, .body = "<html>hi</html>"});
  // The lambdas hold `here` by reference, which is fine because they run before this test returns.
  const std::vector<std::function<void()>> calls = {
      [&] { cloud::profile::fetch_profile(here, "t"); },
      [&] { cloud::profile::set_display_name(here, "t", "Ada"); },
      [&] { cloud::profile::fetch_required_terms(here, "t"); },
      [&] { cloud::profile::accept_terms(here, "t", "v", "1.7.6", "linux", "2026-12-01T10:00:00Z"); },
  };
  for (const auto& call : calls) {
    const cloud::CloudError e = cloud_testing::cloud_error_of(call);
    EXPECT_EQ(std::string(e.what()), "The server sent something unexpected");
    EXPECT_EQ(e.status(), 502);
  }
}

}  // namespace
