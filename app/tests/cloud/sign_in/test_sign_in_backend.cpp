// The sign-in's calls against the test backend's auth service: the browser's first address,
// the code exchange with its proof key, and the account's sign-in methods read, made primary,
// linked and unlinked. The browser's part is a plain GET of the authorize route here; the
// loopback listener's road is in test_sign_in_road.cpp.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>

#include <string>
#include <vector>

#include "cloud/sign_in/auth_session.h"
#include "cloud/cloud_error.h"
#include "cloud/config.h"
#include "cloud/sign_in/pkce.h"
#include "cloud/sign_in/providers.h"
#include "cloud/sign_in/sign_in.h"
#include "cloud/sign_in/sign_ins.h"
#include "tests/cloud/cloud_test_support.h"

namespace {

using cloud::auth::Session;
using cloud_testing::cloud_error_of;

// Exercises the account calls of cloud::auth against a gateway that records each request, then
// checks what a call returned, what it sent and, for unlinking, what the database holds. A user is
// added first; signed_in then gives that user a session directly, while code_for plays the browser
// and brings back a one-time code for the exchange. Setup traffic lands in the same log as the
// calls under test, so tests that count requests reset the gateway once their setup is done. Other
// tests script the gateway's answers to reach replies a normal account would not give. REDIRECT is
// the default return address in the percent-encoded form it has inside a query.
const std::string REDIRECT = "http%3A%2F%2F127.0.0.1%3A53682%2Fcallback";

// Where the answer to a GET of `url` redirects to, as a browser would read it ("" for none).
std::string location_of(const std::string& url) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Swallows the body, which libcurl would otherwise print to stdout. The full byte count must be
  // returned, since a smaller number makes libcurl abort the transfer. The unary plus turns the
  // lambda into a plain function pointer, which the variadic curl_easy_setopt needs.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
  std::string out;
  // Redirects are not followed by default in libcurl, so the loopback address is only read, not
  // contacted, and these tests need no listener on port 53682.
  if (curl_easy_perform(curl) == CURLE_OK) {
    char* target = nullptr;
    // The pointer belongs to the curl handle and stays null when the answer is no redirect, so the
    // text is copied into `out` before the cleanup frees it.
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target);
    if (target != nullptr) out = target;
  }
  curl_easy_cleanup(curl);
  return out;
}

// The steps that several tests share. The id that add_user returns is what signed_in, code_for and
// identity_count take, so adding the user comes first.
class SignInBackend : public test_backend::BackendTest {
 protected:
  std::string add_user(const std::string& email, std::vector<std::string> providers = {"google"}) {
    return test_backend::add_user(gateway(), {.email = email, .providers = std::move(providers)});
  }
  // Skips the browser and the code exchange: the gateway issues the session itself, and
  // _session_from turns that answer into the Session a real sign-in would give.
  Session signed_in(const std::string& user_id) {
    return cloud::auth::_session_from(test_backend::issue_session(gateway(), user_id));
  }
  // The one-time code the browser would bring back from a sign-in as `user_id`.
  std::string code_for(const std::string& user_id, const std::string& challenge) {
    // Must come before the GET: the gateway puts a code for this account into its redirect, and
    // with no account set it redirects with error=access_denied instead.
    gateway().set_browser_account(user_id);
    const std::string location = location_of(cloud::auth::authorize_url(challenge, QStringLiteral("google")));
    const std::string start = "http://127.0.0.1:53682/callback?code=";
    // A non-fatal check, because gtest's ASSERT macros can't be used in a function that returns a
    // value.
    EXPECT_EQ(location.substr(0, start.size()), start);
    // The min keeps substr in range, as a start position past the end throws. With an empty
    // location the result is "", which a caller can test for.
    return location.substr(std::min(location.size(), start.size()));
  }
  std::string identity_count(const std::string& user_id) {
    // A count(*) without grouping yields exactly one row, so both at(0) calls hold even for an
    // unknown user. The number comes back as text, hence the comparison with "1" rather than 1.
    return database().query("SELECT count(*) FROM auth.identities WHERE user_id = $1", {user_id}).at(0).at(0).value();
  }
  // The requests of the log with this method.
  std::vector<test_backend::Request> asked(const std::string& method) {
    // Keeps the order of the log, so the first element is the earliest request with that method.
    std::vector<test_backend::Request> out;
    for (const auto& r : gateway().requests())
      if (r.method == method) out.push_back(r);
    return out;
  }
};

TEST_F(SignInBackend, TheAuthorizeAddressNamesTheMethodTheLoopbackAndTheChallenge) {
  const std::string challenge = cloud::auth::make_pkce().challenge;
  const std::string base = cloud::config::settings().supabase_url + "/auth/v1/authorize?";
  // The challenge stands here unescaped, so the comparison holds only while make_pkce yields
  // characters that a query leaves as they are.
  const std::string google = base + "provider=google&redirect_to=" + REDIRECT + "&code_challenge=" + challenge +
                             "&code_challenge_method=s256";
  EXPECT_EQ(cloud::auth::authorize_url(challenge, QStringLiteral("google")), google);
  // An empty provider and a left-out one both fall back to Google.
  EXPECT_EQ(cloud::auth::authorize_url(challenge, QString()), google);
  EXPECT_EQ(cloud::auth::authorize_url(challenge), google);
  EXPECT_EQ(cloud::auth::authorize_url(challenge, QStringLiteral("apple")),
            base + "provider=apple&redirect_to=" + REDIRECT + "&code_challenge=" + challenge + "&code_challenge_method=s256");
  // A listener's own return address carries its state; the backend's redirect keeps it first.
  const std::string ours = "http://127.0.0.1:53682/callback?state=S-1_x";
  // The return address is encoded as a whole: its ? and = become %3F and %3D, so state stays part
  // of redirect_to and does not turn into a parameter of the authorize call. The - and _ of S-1_x
  // need no quoting.
  EXPECT_EQ(cloud::auth::authorize_url(challenge, QStringLiteral("google"), ours),
            base + "provider=google&redirect_to=" + REDIRECT + "%3Fstate%3DS-1_x&code_challenge=" + challenge +
                "&code_challenge_method=s256");
  gateway().set_browser_account(add_user("ada@example.com"));
  const std::string back = location_of(cloud::auth::authorize_url(challenge, QStringLiteral("google"), ours));
  // The return address already has a query, so the code is joined with & and not with a second ?.
  // The error below is joined the same way.
  EXPECT_TRUE(back.starts_with(ours + "&code=")) << back;
  gateway().set_browser_account(std::nullopt);
  EXPECT_EQ(location_of(cloud::auth::authorize_url(challenge, QStringLiteral("google"), ours)), ours + "&error=access_denied");
  try {
    cloud::auth::authorize_url(challenge, QStringLiteral("nope"));
    ADD_FAILURE() << "no UnknownProvider";
  } catch (const orvane_core::KeyError& e) {
    // Caught as the base KeyError and then narrowed, which shows that handlers for either type
    // would catch it.
    EXPECT_NE(dynamic_cast<const cloud::providers::UnknownProvider*>(&e), nullptr);
    EXPECT_EQ(std::string(e.what()), "Unknown sign-in provider: 'nope'");
  }
  EXPECT_EQ(std::string(cloud::providers::UnknownProvider().what()), "unknown provider");
  // The built-in records bring no scopes or extra parameters, which is why the addresses above end
  // at code_challenge_method.
  for (const auto& provider : cloud::providers::all_providers()) {
    EXPECT_TRUE(provider->uses_pkce_loopback);
    EXPECT_TRUE(provider->scopes.isEmpty() && provider->extra_params.empty());
  }
}

TEST_F(SignInBackend, ARecordsAuthorizeAddressAddsItsScopesAndParameters) {
  using cloud::providers::AuthProvider;
  const std::string base = cloud::config::settings().supabase_url + "/auth/v1/authorize?";
  EXPECT_EQ(cloud::providers::GOOGLE()->authorize_url("ch"),
            base + "provider=google&redirect_to=" + REDIRECT + "&code_challenge=ch&code_challenge_method=s256");
  // An empty return address counts as none given and yields the default one, just like the call
  // without it above.
  EXPECT_EQ(cloud::providers::APPLE()->authorize_url("ch", ""),
            base + "provider=apple&redirect_to=" + REDIRECT + "&code_challenge=ch&code_challenge_method=s256");
  EXPECT_EQ(cloud::providers::GOOGLE()->authorize_url("ch", "http://127.0.0.1:9/back"),
            base + "provider=google&redirect_to=http%3A%2F%2F127.0.0.1%3A9%2Fback&code_challenge=ch&code_challenge_method=s256");
  // This record is not registered: authorize_url is called on the record itself, so the registry
  // is neither asked nor changed.
  const AuthProvider scoped{.id = QStringLiteral("gitlab"),
                            .name = QStringLiteral("GitLab"),
                            .button_label = QStringLiteral("Continue with GitLab"),
                            .button_bg = QStringLiteral("#FFFFFF"),
                            .button_fg = QStringLiteral("#000000"),
                            .paint_mark = {},
                            .scopes = QStringLiteral("a b"),
                            .extra_params = {{QStringLiteral("redirect_to"), QStringLiteral("x")},
                                             {QStringLiteral("prompt"), QStringLiteral("select account")}}};
  // An extra parameter with a known name replaces the value where it stands, so redirect_to=x
  // keeps second place. A new name such as prompt goes to the end, after scopes. Spaces are
  // written as +, so "a b" becomes a+b.
  EXPECT_EQ(scoped.authorize_url("ch"),
            base + "provider=gitlab&redirect_to=x&code_challenge=ch&code_challenge_method=s256&scopes=a+b&prompt=select+account");
}

TEST_F(SignInBackend, TheExchangeSendsTheKeyAloneAndTheCodeOnce) {
  const std::string ada = add_user("ada@example.com");
  const cloud::auth::Pkce pair = cloud::auth::make_pkce();
  const std::string code = code_for(ada, pair.challenge);
  ASSERT_FALSE(code.empty());
  // Empties the log of the authorize GET, so that the exchange is the single request counted
  // below. The code stays valid across the reset.
  gateway().reset();

  const Session session = cloud::auth::exchange_code(code, pair.verifier);
  EXPECT_EQ(session.user_id, ada);
  EXPECT_EQ(session.email, "ada@example.com");
  EXPECT_EQ(session.provider, "google");
  EXPECT_FALSE(session.access_token.empty() || session.refresh_token.empty());
  const auto requests = gateway().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/auth/v1/token?grant_type=pkce");
  EXPECT_EQ(requests[0].header("apikey"), test_backend::TEST_KEY);
  // No session exists yet at this point, so the request carries the apikey header and no bearer.
  EXPECT_FALSE(requests[0].has_header("Authorization"));
  // Compares the exact bytes: auth_code first, then code_verifier, with no spaces between them.
  EXPECT_EQ(requests[0].body, R"({"auth_code":")" + code + R"(","code_verifier":")" + pair.verifier + R"("})");
  const std::string log = gateway().printed_log();
  // Whoever holds both the code and the verifier can fetch the session, so neither may show up in
  // the printed log.
  EXPECT_EQ(log.find(code), std::string::npos);
  EXPECT_EQ(log.find(pair.verifier), std::string::npos);

  // The first exchange used the code up, so the same correct pair now gets a 400.
  const cloud::CloudError reused = cloud_error_of([&] { cloud::auth::exchange_code(code, pair.verifier); });
  EXPECT_EQ(reused.status(), 400);
  EXPECT_EQ(std::string(reused.what()), "invalid flow state, no valid flow state found");
}

TEST_F(SignInBackend, AWrongVerifierIsRefusedAndSpendsNothing) {
  const std::string ada = add_user("ada@example.com");
  const cloud::auth::Pkce pair = cloud::auth::make_pkce();
  const std::string code = code_for(ada, pair.challenge);
  // A fresh pair's verifier does not hash to the challenge that the code was issued for.
  const cloud::CloudError wrong =
      cloud_error_of([&] { cloud::auth::exchange_code(code, cloud::auth::make_pkce().verifier); });
  EXPECT_EQ(wrong.status(), 400);
  EXPECT_EQ(std::string(wrong.what()), "code challenge does not match previously saved code verifier");
  // The failed attempt leaves the code usable. The order matters: after a successful exchange the
  // code would be gone and the wrong verifier could not be tried on it.
  EXPECT_EQ(cloud::auth::exchange_code(code, pair.verifier).user_id, ada);
}

TEST_F(SignInBackend, ADeclinedConsentReturnsItsError) {
  const std::string challenge = cloud::auth::make_pkce().challenge;
  // No browser account was set in this test, and the gateway treats that as a declined consent.
  EXPECT_EQ(location_of(cloud::auth::authorize_url(challenge)), "http://127.0.0.1:53682/callback?error=access_denied");
  gateway().set_browser_account(std::nullopt, "The user said no");
  EXPECT_EQ(location_of(cloud::auth::authorize_url(challenge)),
            "http://127.0.0.1:53682/callback?error=access_denied&error_description=The%20user%20said%20no");
}

TEST_F(SignInBackend, TheMethodsAreReadWithTheBearer) {
  // The mixed-case address shows the lower-casing in the e-mail check below. Both methods get the
  // same address, which is what makes comes_back true for apple.
  const std::string ada = add_user("Ada@Example.com", {"google", "apple"});
  const Session session = signed_in(ada);
  gateway().reset();
  const cloud::SignIns methods = cloud::auth::account_sign_ins(session.access_token);
  EXPECT_EQ(methods.providers(), (QSet<QString>{"google", "apple"}));
  EXPECT_EQ(methods.primary, QStringLiteral("google"));
  EXPECT_EQ(methods.emails.at(QStringLiteral("apple")), QStringLiteral("ada@example.com"));
  EXPECT_TRUE(methods.comes_back(QStringLiteral("apple")));
  EXPECT_EQ(cloud::auth::list_identities(session.access_token), (QSet<QString>{"google", "apple"}));
  const auto requests = gateway().requests();
  // account_sign_ins and list_identities each make a read of their own, and neither reuses an
  // earlier answer.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/auth/v1/user");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + session.access_token);
  // Runs after the log was copied into `requests`, so this refused read does not disturb the count
  // of two.
  EXPECT_EQ(cloud_error_of([] { cloud::auth::account_sign_ins("not-a-token"); }).status(), 401);
}

TEST_F(SignInBackend, MakingOnePrimarySendsItsChoiceAsTheUsersMetadata) {
  const std::string ada = add_user("ada@example.com", {"google", "apple"});
  const Session session = signed_in(ada);
  gateway().reset();
  cloud::auth::set_primary_provider(session.access_token, QStringLiteral("apple"));
  const auto put = asked("PUT");
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(put[0].target, "/auth/v1/user");
  // The choice travels under "data" and is read back from the user's user_metadata, so it is
  // stored with the account and not on this device.
  EXPECT_EQ(put[0].body, R"({"data":{"orvane_primary_provider":"apple"}})");
  EXPECT_EQ(cloud::auth::account_sign_ins(session.access_token).primary, QStringLiteral("apple"));
  // A method not linked is stored all the same and changes nothing until linked.
  cloud::auth::set_primary_provider(session.access_token, QStringLiteral("github"));
  // The new choice github has overwritten apple but is not linked, so the method the account was
  // created with counts. The earlier choice is not remembered, and the smallest linked id would
  // have been apple.
  EXPECT_EQ(cloud::auth::account_sign_ins(session.access_token).primary, QStringLiteral("google"));
}

TEST_F(SignInBackend, UnlinkingDeletesTheIdentityAndAnswersTheSecondRead) {
  const std::string ada = add_user("ada@example.com", {"google", "apple"});
  const Session session = signed_in(ada);
  // Has to be read before the unlinking, since the identity is gone from the answer afterwards.
  const QString apple_id = cloud::auth::account_sign_ins(session.access_token).identities.at(QStringLiteral("apple"));
  gateway().reset();
  const cloud::SignIns left = cloud::auth::unlink_provider(session.access_token, QStringLiteral("apple"));
  EXPECT_EQ(left.providers(), QSet<QString>{"google"});
  EXPECT_EQ(identity_count(ada), "1");
  const auto requests = gateway().requests();
  // The first read finds the identity id and whether the method may go, the delete removes it, and
  // the second read supplies the returned record.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method + " " + requests[0].target, "GET /auth/v1/user");
  EXPECT_EQ(requests[1].method + " " + requests[1].target, "DELETE /auth/v1/user/identities/" + apple_id.toStdString());
  EXPECT_EQ(requests[1].body, "");
  EXPECT_EQ(requests[2].method + " " + requests[2].target, "GET /auth/v1/user");
}

TEST_F(SignInBackend, UnlinkingIsRefusedBeforeAnyDelete) {
  // One scripted user object and the outcome of unlinking `provider` from it. `message` is
  // compared only when `status` is not 0.
  struct Case {
    const char* what;
    const char* user;
    const char* provider;
    int status;  // 0: no refusal
    std::string message;
    std::string deleted = {};  // the delete's target, when one is sent
  };
  // A method that is not linked ends quietly after the read. In "the only method" no metadata
  // names a primary, so apple, the one linked id, is the primary itself and gets the 409. An empty
  // identity id leaves nothing to put in the delete's path, hence the 502.
  const std::vector<Case> cases = {
      {"not linked", R"({"identities": [{"provider": "google", "identity_id": "g"}]})", "apple", 0, ""},
      {"the primary",
       R"({"app_metadata": {"provider": "google"},
           "identities": [{"provider": "google", "identity_id": "g"}, {"provider": "apple", "identity_id": "a"}]})",
       "google", 409, "Make another sign-in method primary before unlinking this one."},
      {"the only method", R"({"identities": [{"provider": "apple", "identity_id": "a"}]})", "apple", 409,
       "Make another sign-in method primary before unlinking this one."},
      {"no identity id",
       R"({"app_metadata": {"provider": "google"},
           "identities": [{"provider": "google", "identity_id": "g"}, {"provider": "apple", "identity_id": ""}]})",
       "apple", 502, "Couldn't unlink that sign-in. Please try again."},
      {"an identity id to quote",
       R"({"app_metadata": {"provider": "google"},
           "identities": [{"provider": "google", "identity_id": "g"}, {"provider": "apple", "identity_id": "a/b c"}]})",
       "apple", 0, "", "/auth/v1/user/identities/a%2Fb%20c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gateway().reset();
    // The same object answers both reads, so after a delete the scripted account still lists
    // apple. That is why the result is compared with the identities parsed from c.user and not
    // with a shorter list.
    gateway().answer("/auth/v1/user", {.method = "GET", .body = c.user});
    // The id "a/b c" has to arrive as a%2Fb%20c, because a bare slash would split it into two path
    // segments.
    gateway().answer("/auth/v1/user/identities/a%2Fb%20c", {.method = "DELETE", .status = 204});
    if (c.status == 0) {
      const cloud::SignIns got = cloud::auth::unlink_provider("token", QString::fromLatin1(c.provider));
      EXPECT_EQ(got.identities, cloud::auth::sign_ins_from(cloud::answer_json::Json::parse(c.user)).identities);
    } else {
      const cloud::CloudError e = cloud_error_of([&] { cloud::auth::unlink_provider("token", QString::fromLatin1(c.provider)); });
      EXPECT_EQ(e.status(), c.status);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    const auto deletes = asked("DELETE");
    // Without a delete there is one request, the first read; with one there are three: read,
    // delete, read.
    if (c.deleted.empty()) {
      EXPECT_TRUE(deletes.empty());
      EXPECT_EQ(gateway().request_count(), 1u);
    } else {
      ASSERT_EQ(deletes.size(), 1u);
      EXPECT_EQ(deletes[0].target, c.deleted);
      EXPECT_EQ(gateway().request_count(), 3u);
    }
  }
}

TEST_F(SignInBackend, TheLinkingAddressIsAskedWithTheBearerAndHandedOnOnlyForAWebPage) {
  const std::string ada = add_user("ada@example.com");
  const Session session = signed_in(ada);
  const std::string challenge = cloud::auth::make_pkce().challenge;
  gateway().reset();
  const std::string url = cloud::auth::identity_authorize_url(session.access_token, challenge, QStringLiteral("apple"));
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(url.rfind(gateway().url() + "/auth/v1/authorize?flow=", 0), 0u) << url;
  const auto requests = gateway().requests();
  ASSERT_EQ(requests.size(), 1u);
  // With skip_http_redirect=true the address comes back in the "url" field of a JSON body, where
  // the call can check it before a browser opens it.
  EXPECT_EQ(requests[0].target, "/auth/v1/user/identities/authorize?provider=apple&redirect_to=" + REDIRECT +
                                    "&code_challenge=" + challenge + "&code_challenge_method=s256&skip_http_redirect=true");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + session.access_token);

  struct Case {
    const char* body;
    bool passes;
  };
  const std::vector<Case> cases = {
      {R"({"url": ""})", false},
      {R"({"url": null})", false},
      {R"({"url": 5})", false},
      {R"({})", false},
      {R"(["https://x.example/a"])", false},
      {"", false},
      {R"({"url": "file:///x"})", false},
      {R"x({"url": "javascript:alert(1)"})x", false},
      {R"({"url": "http://accounts.example/a"})", false},
      {R"({"url": "https://"})", false},
      {R"({"url": "https://accounts.example/o/auth?x=1"})", true},
      {R"({"url": "HTTPS://accounts.example/a"})", true},
      {R"({"url": "http://127.0.0.1:9/a"})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    gateway().answer("/auth/v1/user/identities/authorize", {.body = c.body});
    if (c.passes) {
      EXPECT_EQ(cloud::answer_json::Json::parse(c.body).at("url"),
                cloud::auth::identity_authorize_url("t", challenge, QStringLiteral("apple")));
    } else {
      const cloud::CloudError e =
          cloud_error_of([&] { cloud::auth::identity_authorize_url("t", challenge, QStringLiteral("apple")); });
      // Each refused row ends in the same status and text, whatever was wrong with the answer.
      EXPECT_EQ(e.status(), 502);
      EXPECT_EQ(std::string(e.what()), "Couldn't start connecting the sign-in.");
    }
  }
}

}  // namespace
