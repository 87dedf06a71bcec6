// The JSON call against the whole test backend: its server, a database of the test's own and
// the gateway's key check, reached through the settings the backend put in the environment.
#include <gtest/gtest.h>

#include <backend/backend_test.h>

#include "cloud/config.h"
#include "cloud/http/http.h"
#include "tests/cloud/cloud_test_support.h"

namespace {

using cloud_testing::cloud_error_of;

class CloudBackend : public test_backend::BackendTest {};

TEST_F(CloudBackend, TheHealthCallReadsTheDatabaseWithTheKey) {
  const auto& settings = cloud::config::settings();
  ASSERT_EQ(settings.supabase_url, gateway().url());
  ASSERT_TRUE(cloud::config::has_account_service());
  const std::string health = settings.supabase_url + "/auth/v1/health";

  const auto answer = cloud::http::request_json("GET", health, {.headers = {{"apikey", settings.supabase_anon_key}}});
  EXPECT_EQ(answer.at("name"), "GoTrue");

  const auto without = cloud_error_of([&] { cloud::http::request_json("GET", health); });
  EXPECT_EQ(std::string(without.what()), "No API key found in request");
  EXPECT_EQ(without.status(), 401);
  const auto wrong = cloud_error_of([&] { cloud::http::request_json("GET", health, {.headers = {{"apikey", "x"}}}); });
  EXPECT_EQ(std::string(wrong.what()), "Invalid API key");

  // The log shows what was asked, with the key as "…".
  const std::string log = gateway().printed_log();
  EXPECT_NE(log.find("GET /auth/v1/health"), std::string::npos);
  EXPECT_NE(log.find("apikey: …"), std::string::npos);
  EXPECT_EQ(log.find(settings.supabase_anon_key), std::string::npos);
}

}  // namespace
