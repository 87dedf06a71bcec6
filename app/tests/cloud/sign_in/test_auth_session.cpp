// The session record and the two helpers every auth call shares, under a fixed wall clock:
// when a session counts as expiring, the headers of a call, and the reading of a token answer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "cloud/sign_in/auth_session.h"
#include "cloud/cloud_error.h"
#include "cloud/sign_in/wall_clock.h"
#include "tests/cloud/cloud_test_support.h"

namespace {

using cloud::auth::Session;
using cloud_testing::cloud_error_of;
using nlohmann::json;

// Checks the session record and its helpers by exact numbers, with the wall clock held at this
// instant. The fixture swaps the clock's source before each test and puts the former one back
// afterwards. The token answers start as a complete, good answer from answer_with, with a few
// members changed, and go through _session_from. Usable ones become a Session whose expiry is
// compared with NOW; the others must end in one shared error.
constexpr double NOW = 1767225600.0;

class AuthSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // set_source hands back the source it replaces. It is kept for TearDown, since otherwise later
    // tests in the same process would go on seeing NOW as the time.
    previous_ = cloud::wall_clock::set_source([] { return NOW; });
  }
  void TearDown() override { cloud::wall_clock::set_source(previous_); }

 private:
  cloud::wall_clock::Source previous_;
};

json answer_with(json changes) {
  json answer = {{"access_token", "access-1"},
                 {"token_type", "bearer"},
                 {"refresh_token", "refresh-1"},
                 {"user", {{"id", "4a1f0c2e-0000-4000-8000-000000000001"}, {"email", "ada@example.com"}}}};
  // Members set as given, null included; a user object's members go into the user.
  for (const auto& [key, value] : changes.items()) {
    // An object changes only the members it names: {"user": {"email": null}} keeps the id. A user
    // that is null, a text or a list replaces the whole object instead, which the malformed cases
    // rely on.
    if (key == "user" && value.is_object()) {
      for (const auto& [k, v] : value.items()) answer["user"][k] = v;
    } else {
      answer[key] = value;
    }
  }
  return answer;
}

TEST_F(AuthSession, ExpiringFromNinetySecondsBeforeTheEnd) {
  Session s;
  s.expires_at = NOW + 90;
  // The margin is inclusive: exactly 90 seconds left already counts as expiring, 91 doesn't, and
  // 91 left with a margin of 91 does again.
  EXPECT_TRUE(s.expiring());
  s.expires_at = NOW + 91;
  EXPECT_FALSE(s.expiring());
  EXPECT_TRUE(s.expiring(91));
  s.expires_at = NOW - 1;
  EXPECT_TRUE(s.expiring(0));
  EXPECT_EQ(Session{}.provider, "google");
}

TEST_F(AuthSession, HeadersCarryTheKeyAndABearerOnlyForAToken) {
  const cloud::auth::Service service{"http://127.0.0.1:1", "sb_publishable_key"};
  using Headers = cloud::auth::Headers;
  EXPECT_EQ(cloud::auth::_api_headers(service), (Headers{{"apikey", "sb_publishable_key"}}));
  // An empty token is treated as no token, so no "Bearer " header with nothing after it goes out.
  EXPECT_EQ(cloud::auth::_api_headers(service, ""), (Headers{{"apikey", "sb_publishable_key"}}));
  EXPECT_EQ(cloud::auth::_api_headers(service, "tok"),
            (Headers{{"apikey", "sb_publishable_key"}, {"Authorization", "Bearer tok"}}));
}

TEST_F(AuthSession, ExpiryAndEmailOfATokenAnswer) {
  struct Case {
    const char* name;
    json changes;
    double expires_at;
    const char* email;
  };
  // The expiry is expires_at unless that is missing, null or zero, then NOW plus expires_in, then
  // NOW plus 3600. So expires_at "0" with expires_in 120 gives 1767225720. A zero expires_in is
  // different: it is taken as given and yields NOW, not the hour. The e-mail is the user's own
  // unless empty or null, then the metadata's, then an empty text; a value of the wrong type
  // doesn't fail the sign-in.
  const Case cases[] = {
      {"expires_at wins over expires_in", {{"expires_at", 1767229200}, {"expires_in", 60}}, 1767229200, "ada@example.com"},
      {"a fractional expires_at", {{"expires_at", 1767229200.25}}, 1767229200.25, "ada@example.com"},
      {"expires_at 0 takes expires_in", {{"expires_at", 0}, {"expires_in", 120}}, NOW + 120, "ada@example.com"},
      {"expires_at \"0\" takes expires_in", {{"expires_at", "0"}, {"expires_in", 120}}, NOW + 120, "ada@example.com"},
      {"expires_at null takes expires_in", {{"expires_at", nullptr}, {"expires_in", 120}}, NOW + 120, "ada@example.com"},
      {"no expires_at takes expires_in", {{"expires_in", 120}}, NOW + 120, "ada@example.com"},
      {"neither: an hour", json::object(), NOW + 3600, "ada@example.com"},
      {"expires_in as text", {{"expires_in", "120"}}, NOW + 120, "ada@example.com"},
      {"expires_in as text with blanks and a sign", {{"expires_in", " +120.5 "}}, NOW + 120.5, "ada@example.com"},
      {"expires_at as text", {{"expires_at", "1767229200"}}, 1767229200, "ada@example.com"},
      {"expires_in 0: expired now", {{"expires_in", 0}}, NOW, "ada@example.com"},
      {"the metadata's e-mail when the user's is empty",
       {{"user", {{"email", ""}, {"user_metadata", {{"email", "meta@example.com"}}}}}},
       NOW + 3600,
       "meta@example.com"},
      {"the metadata's e-mail when the user has none",
       {{"user", {{"email", nullptr}, {"user_metadata", {{"email", "meta@example.com"}}}}}},
       NOW + 3600,
       "meta@example.com"},
      {"the user's e-mail first",
       {{"user", {{"user_metadata", {{"email", "meta@example.com"}}}}}},
       NOW + 3600,
       "ada@example.com"},
      {"no e-mail anywhere", {{"user", {{"email", nullptr}, {"user_metadata", nullptr}}}}, NOW + 3600, ""},
      {"metadata that is no object", {{"user", {{"email", nullptr}, {"user_metadata", "x"}}}}, NOW + 3600, ""},
      {"an e-mail that is no text", {{"user", {{"email", 7}}}}, NOW + 3600, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Session s = cloud::auth::_session_from(answer_with(c.changes));
    EXPECT_DOUBLE_EQ(s.expires_at, c.expires_at);
    EXPECT_EQ(s.email, c.email);
    EXPECT_EQ(s.access_token, "access-1");
    EXPECT_EQ(s.refresh_token, "refresh-1");
    EXPECT_EQ(s.user_id, "4a1f0c2e-0000-4000-8000-000000000001");
    // None of these answers names a provider, so this is the record's default.
    EXPECT_EQ(s.provider, "google");
  }
}

TEST_F(AuthSession, AnAnswerWithoutASessionFailsAsOffline) {
  struct Case {
    const char* name;
    // The whole answer, not changes to a good one, because some cases aren't objects at all.
    json answer;
  };
  // A missing user needs erase, as answer_with can only set members. The texts "inf" and "nan"
  // matter because common number parsers such as strtod accept them: an infinite expiry would
  // never come, and comparisons with a NaN are false, so such a session might never count as
  // expiring.
  const Case cases[] = {
      {"no user", [] {
         json a = answer_with(json::object());
         a.erase("user");
         return a;
       }()},
      {"a null user", answer_with({{"user", nullptr}})},
      {"an empty user id", answer_with({{"user", {{"id", ""}}}})},
      {"a user id that is a number", answer_with({{"user", {{"id", 12}}}})},
      {"an empty access token", answer_with({{"access_token", ""}})},
      {"no access token", answer_with({{"access_token", nullptr}})},
      {"an empty refresh token", answer_with({{"refresh_token", ""}})},
      {"a refresh token that is an object", answer_with({{"refresh_token", {{"t", "x"}}}})},
      {"a user that is a text", answer_with({{"user", "4a1f0c2e"}})},
      {"a user that is a list", answer_with({{"user", json::array({1})}})},
      {"an answer that is a list", json::array({answer_with(json::object())})},
      {"an answer that is a text", json("access-1")},
      {"a null answer", json(nullptr)},
      {"an expires_at of no number", answer_with({{"expires_at", "soon"}})},
      {"an expires_at that is true", answer_with({{"expires_at", true}})},
      {"an expires_in of no number", answer_with({{"expires_in", "1h"}})},
      {"an expires_in that is an empty text", answer_with({{"expires_in", ""}})},
      {"an expires_in that is a list", answer_with({{"expires_in", json::array({60})}})},
      {"an endless expiry", answer_with({{"expires_at", "inf"}})},
      {"a number that is no number", answer_with({{"expires_in", "nan"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cloud::CloudError e = cloud_error_of([&] { cloud::auth::_session_from(c.answer); });
    // The same text for each case, whatever was wrong with the answer, with status 0 and offline()
    // true as when no server answered.
    EXPECT_EQ(std::string(e.what()), "Sign-in didn't return a session");
    EXPECT_EQ(e.status(), 0);
    EXPECT_TRUE(e.offline());
  }
}

}  // namespace
