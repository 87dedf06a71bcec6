// A database per test from the template, data requests under row-level security, and the
// gateway's health route and key check over it.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <string>

#include <backend/backend_test.h>

namespace {

using test_backend::BackendTest;

constexpr const char* ADA = "00000000-0000-4000-8000-00000000000a";
constexpr const char* BOB = "00000000-0000-4000-8000-00000000000b";

class BackendDatabase : public BackendTest {
 protected:
  // Inserts the account first and then the profile that carries its id. These queries do not go
  // through as_user, so a test can set up rows for several users.
  void add_user(const char* id, const char* name) {
    database().query("INSERT INTO auth.users (id, email) VALUES ($1, $2)", {id, std::string(name) + "@example.com"});
    database().query("INSERT INTO public.profiles (user_id, display_name) VALUES ($1, $2)", {id, name});
  }
};

TEST_F(BackendDatabase, EachTestDatabaseStartsFromTheTemplate) {
  add_user(ADA, "Ada");
  EXPECT_EQ(database().query("SELECT count(*) FROM auth.users")[0][0], "1");
  // A second database while the first still holds Ada: the zero counts below show that her rows
  // stay in the database they were written to.
  test_backend::TestDatabase other(gateway());
  EXPECT_NE(other.name(), database().name());
  EXPECT_EQ(other.query("SELECT count(*) FROM auth.users")[0][0], "0");
  EXPECT_EQ(other.query("SELECT count(*) FROM public.profiles")[0][0], "0");
}

TEST_F(BackendDatabase, ADataRequestSeesOnlyItsUsersRows) {
  add_user(ADA, "Ada");
  add_user(BOB, "Bob");
  std::vector<std::vector<std::optional<std::string>>> seen;
  // as_user hands the connection to the callback, so the rows are carried out through seen and
  // checked afterwards.
  gateway().as_user(ADA, [&](PGconn* c) {
    seen = test_backend::rows(test_backend::pg::exec(c, "SELECT display_name, current_user FROM public.profiles").get());
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0][0], "Ada");
  EXPECT_EQ(seen[0][1], "authenticated");
  // A role with this attribute would skip the row policies. Together with current_user above, this
  // shows that the single row seen comes from the policies and not from a lack of data.
  EXPECT_EQ(database().query("SELECT rolbypassrls::text FROM pg_roles WHERE rolname = 'authenticated'")[0][0], "false");

  // Writing another user's row is refused, and the refused request leaves nothing behind.
  try {
    gateway().as_user(ADA, [&](PGconn* c) {
      // Ada's own row may be updated; the insert after it names a third id and must be the
      // statement that throws. ADD_FAILURE is reached only if neither does.
      test_backend::pg::exec(c, "UPDATE public.profiles SET display_name = 'Ada' WHERE user_id = $1", {ADA});
      test_backend::pg::exec(c, "INSERT INTO public.profiles (user_id, display_name) VALUES ($1, 'x')",
                             {"00000000-0000-4000-8000-00000000000c"});
    });
    ADD_FAILURE() << "no refusal";
  } catch (const test_backend::pg::Error& e) {
    // 42501 is the code PostgreSQL gives for a row-level security refusal, so another kind of
    // database error fails the test.
    EXPECT_EQ(e.sqlstate(), "42501") << e.what();
  }
  // Counted outside as_user, so both users' profiles are visible: Ada's and Bob's, and no third.
  EXPECT_EQ(database().query("SELECT count(*) FROM public.profiles")[0][0], "2");
}

TEST_F(BackendDatabase, DeletingAUserDeletesItsRows) {
  add_user(ADA, "Ada");
  add_user(BOB, "Bob");
  database().query("DELETE FROM auth.users WHERE id = $1", {ADA});
  // Only auth.users was deleted from, so Ada's profile has to go as a consequence of that.
  const auto left = database().query("SELECT user_id::text FROM public.profiles");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0][0], BOB);
}

// curl may deliver a body in several pieces, so each is appended. Returning anything but the full
// byte count would make curl abort the transfer.
std::size_t keep(char* data, std::size_t size, std::size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

// GET with curl alone: the status and the body.
std::pair<long, std::string> get(const std::string& url, const char* key) {
  // The status stays 0 when the transfer itself fails, which no expected HTTP status equals.
  CURL* curl = curl_easy_init();
  std::string body;
  // curl_slist_append copies the string, so the temporary may go, but the list itself must live
  // until the transfer is over.
  curl_slist* headers = key != nullptr ? curl_slist_append(nullptr, (std::string("apikey: ") + key).c_str()) : nullptr;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return {status, body};
}

TEST_F(BackendDatabase, HealthAnswersFromTheDatabaseToTheKeyOnly) {
  const std::string health = gateway().url() + "/auth/v1/health";
  EXPECT_EQ(get(health, test_backend::TEST_KEY).first, 200);
  EXPECT_EQ(get(health, nullptr), (std::pair<long, std::string>{401,
      R"({"message":"No API key found in request","hint":"No `apikey` request header or url param was found."})"}));
  EXPECT_EQ(get(health, "wrong").first, 401);
  EXPECT_EQ(get(gateway().url() + "/auth/v1/health?apikey=" + test_backend::TEST_KEY, nullptr).first, 200);
  EXPECT_EQ(get(gateway().url() + "/nowhere", test_backend::TEST_KEY).first, 404);
  // The database is switched while the gateway runs, with the URL and the key unchanged: health
  // must turn to 503 and return to 200 once the test's own name is set again.
  gateway().use_database("");
  EXPECT_EQ(get(health, test_backend::TEST_KEY).first, 503);
  gateway().use_database(database().name());
  EXPECT_EQ(get(health, test_backend::TEST_KEY).first, 200);
}

// Needs neither database nor gateway, hence plain TEST. The secrets cover each masking path: k-123
// in the query and in a header, tok-456 behind the Authorization scheme, c-789 and v-000 as JSON
// members.
TEST(BackendLog, PrintsKeysAndTokensAsEllipses) {
  test_backend::Request r{"POST",
                          "/auth/v1/token?grant_type=pkce&apikey=k-123",
                          {{"apikey", "k-123"}, {"Authorization", "Bearer tok-456"}, {"Prefer", "return=minimal"}},
                          R"({"auth_code":"c-789","code_verifier":"v-000","note":"kept"})"};
  const std::string shown = test_backend::printed(r);
  for (const char* secret : {"k-123", "tok-456", "c-789", "v-000"}) EXPECT_EQ(shown.find(secret), std::string::npos);
  // The unlisted grant_type keeps its value, so masking one parameter must leave its neighbours
  // alone.
  EXPECT_NE(shown.find("POST /auth/v1/token?grant_type=pkce&apikey=…"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Authorization: Bearer …"), std::string::npos);
  EXPECT_NE(shown.find("Prefer: return=minimal"), std::string::npos);
  // Matches without spaces because the body is printed as compact JSON.
  EXPECT_NE(shown.find(R"("note":"kept")"), std::string::npos);
}

}  // namespace
