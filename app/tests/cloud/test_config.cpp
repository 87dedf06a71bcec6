// Where the backend lives: the environment over the built-in pair, read once.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "cloud/config.h"

namespace {

using cloud::config::from_environment;

// Gives the settings code a lookup over a fixed map, so these cases neither read nor change the
// process's environment. The map is moved into the lambda, which therefore owns it and can outlive
// the call.
cloud::config::Lookup env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    // A missing name gives no value, while a name set to "" gives an empty text. The two must stay
    // apart: the first falls back to the built-in value, the second replaces it.
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

constexpr const char* BUILT_IN_URL = "https://abcdefghijklmnop.supabase.co";
constexpr const char* BUILT_IN_KEY = "sb_publishable_0123456789abcdefghijklmnopqrstu";

TEST(CloudConfig, TheEnvironmentOverTheBuiltInPair) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> vars;
    std::string url;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"nothing set: the built-in pair", {}, BUILT_IN_URL, BUILT_IN_KEY},
      {"one trailing slash", {{"ORVANE_SUPABASE_URL", "http://127.0.0.1:8000/"}}, "http://127.0.0.1:8000", BUILT_IN_KEY},
      {"several trailing slashes", {{"ORVANE_SUPABASE_URL", "https://x.test///"}}, "https://x.test", BUILT_IN_KEY},
      {"only slashes", {{"ORVANE_SUPABASE_URL", "///"}}, "", BUILT_IN_KEY},
      {"set but empty", {{"ORVANE_SUPABASE_URL", ""}}, "", BUILT_IN_KEY},
      {"a path keeps its inner slashes", {{"ORVANE_SUPABASE_URL", "https://x.test/base/"}}, "https://x.test/base",
       BUILT_IN_KEY},
      {"both keys: the first wins",
       {{"ORVANE_SUPABASE_KEY", "first"}, {"ORVANE_SUPABASE_ANON_KEY", "second"}},
       BUILT_IN_URL,
       "first"},
      {"only the anon key", {{"ORVANE_SUPABASE_ANON_KEY", "second"}}, BUILT_IN_URL, "second"},
      {"an empty key is a key",
       {{"ORVANE_SUPABASE_KEY", ""}, {"ORVANE_SUPABASE_ANON_KEY", "second"}},
       BUILT_IN_URL,
       ""},
      {"an empty anon key too", {{"ORVANE_SUPABASE_ANON_KEY", ""}}, BUILT_IN_URL, ""},
      {"blanks around a key stay", {{"ORVANE_SUPABASE_KEY", "  key \t"}}, BUILT_IN_URL, "  key \t"},
      {"blanks around the address stay", {{"ORVANE_SUPABASE_URL", " https://x.test/ "}}, " https://x.test/ ",
       BUILT_IN_KEY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto s = from_environment(env(c.vars), BUILT_IN_URL, BUILT_IN_KEY);
    EXPECT_EQ(s.supabase_url, c.url);
    EXPECT_EQ(s.supabase_anon_key, c.key);
    // Without a backend there is no bucket, and no feed in it.
    EXPECT_EQ(s.releases_base_url, c.url.empty() ? "" : c.url + "/storage/v1/object/public/releases");
    EXPECT_EQ(s.update_feed_url, c.url.empty() ? "" : c.url + "/storage/v1/object/public/releases/latest.json");
  }
}

TEST(CloudConfig, TheLoopbackAndReleaseValuesAreFixed) {
  const auto s = from_environment(env({{"ORVANE_SUPABASE_URL", "http://127.0.0.1:9/"}}), BUILT_IN_URL, BUILT_IN_KEY);
  EXPECT_EQ(s.loopback_host, "127.0.0.1");
  EXPECT_EQ(s.loopback_port, 53682);
  // The redirect is made of the loopback host, the port and /callback, the one path the sign-in
  // listener accepts. It stays the same whichever backend the environment names.
  EXPECT_EQ(s.redirect_uri, "http://127.0.0.1:53682/callback");
  EXPECT_EQ(s.releases_bucket, "releases");
  EXPECT_EQ(s.update_feed_url, "http://127.0.0.1:9/storage/v1/object/public/releases/latest.json");
}

TEST(CloudConfig, WithoutAnAddressNothingIsConfigured) {
  EXPECT_FALSE(cloud::config::configured(from_environment(env({}), "", "")));
  EXPECT_FALSE(cloud::config::configured(from_environment(env({{"ORVANE_SUPABASE_KEY", "k"}}), "", "")));
  // The variable is set, so it replaces the built-in address, and trimming "/" leaves nothing.
  EXPECT_FALSE(cloud::config::configured(from_environment(env({{"ORVANE_SUPABASE_URL", "/"}}), BUILT_IN_URL, "")));
  // The address alone decides: here the key is empty and the backend still counts as configured.
  EXPECT_TRUE(cloud::config::configured(from_environment(env({{"ORVANE_SUPABASE_URL", "http://127.0.0.1:1"}}), "", "")));
  EXPECT_TRUE(cloud::config::configured(from_environment(env({}), BUILT_IN_URL, BUILT_IN_KEY)));
  // This build's own pair: empty unless the build names a backend.
  EXPECT_EQ(cloud::config::configured(from_environment(env({}), cloud::config::built_in_url(),
                                                       cloud::config::built_in_key())),
            !cloud::config::built_in_url().empty());
}

// In a process of its own: the settings are read once and kept, so a later change of the
// environment is not seen; asking whether there is a backend before keeps nothing.
TEST(CloudConfigDeathTest, TheProcessReadsItsSettingsOnce) {
  // In this style the child process starts the test program anew instead of continuing from a copy
  // of this one. Settings that an earlier test may have read are therefore not inherited, and
  // settings_read() can be false at first.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The environment changes happen in the child and do not reach other tests. The preferred key is
  // unset because it would win over the anon key. The second setenv empties the address, so a
  // fresh read would find no backend; the same object, the old address and a true
  // has_account_service() show that the kept settings are used. The child reports through its exit
  // code.
  EXPECT_EXIT(
      {
        ::setenv("ORVANE_SUPABASE_URL", "http://127.0.0.1:7/", 1);
        ::unsetenv("ORVANE_SUPABASE_KEY");
        ::setenv("ORVANE_SUPABASE_ANON_KEY", "anon", 1);
        // Asking whether there is a backend keeps nothing.
        const bool asked = cloud::config::has_account_service();
        const bool before = cloud::config::settings_read();
        const auto& first = cloud::config::settings();
        ::setenv("ORVANE_SUPABASE_URL", "", 1);
        const auto& again = cloud::config::settings();
        const bool ok = asked && !before && cloud::config::settings_read() && &first == &again &&
                        again.supabase_url == "http://127.0.0.1:7" && again.supabase_anon_key == "anon" &&
                        cloud::config::has_account_service();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
