// The terms record through a real library, and how versions compare as text.
#include <gtest/gtest.h>

#include "shell/terms.h"
#include "tests/support/app_test_support.h"
#include "tests/support/test_store_support.h"

namespace {

class TermsTest : public store_testing::StoreFixture {};

// The caller passes mark_accepted a time but no version, so the "2026-11-30" read back is the
// version the program carries. When the carried terms change, this date and the tables'
// expectations built around it change too.
TEST_F(TermsTest, AFreshLibraryIsDueUntilTheCarriedTermsAreAccepted) {
  store::Store s;
  EXPECT_EQ(terms::accepted_version(s), "");
  EXPECT_EQ(terms::pending_at(s), "");
  EXPECT_TRUE(terms::due(s));
  terms::mark_accepted(s, "2026-12-26T21:05:00+01:00");
  EXPECT_EQ(terms::accepted_version(s), "2026-11-30");
  // The time comes back character for character, its +01:00 offset kept rather than turned into
  // UTC.
  EXPECT_EQ(terms::pending_at(s), "2026-12-26T21:05:00+01:00");
  EXPECT_FALSE(terms::due(s));
}

TEST_F(TermsTest, StoredVersionsCompareAsTextWithTheCarriedOne) {
  const std::pair<const char*, bool> cases[] = {
      {"2026-11-30", false},
      {"2027-01-01", false},
      {"2026-11-29", true},
      {"2025-12-31", true},
      {"2026-11", true},      // a shorter beginning sorts first
      {"Z", false},           // letters sort after digits
      {" 2026-11-30", true},  // kept untrimmed, as stored
      {"", true},
  };
  store::Store s;
  for (const auto& [stored, due] : cases) {
    // Written straight under the key because mark_accepted takes no version; each case replaces
    // the one before in the same store.
    s.set_meta(std::string(terms::ACCEPTED_KEY), stored);
    EXPECT_EQ(terms::accepted_version(s), stored);
    EXPECT_EQ(terms::due(s), due) << stored;
  }
}

// An absent or empty version is not newer even than an absent one, while a real version is newer
// than either; equal versions are not newer.
TEST(Terms, IsNewerNeedsAVersionThatSortsAfter) {
  using Opt = std::optional<std::string>;
  struct Case {
    Opt version, than;
    bool newer;
  } cases[] = {
      {std::nullopt, "2026-11-30", false},
      {"", "", false},
      {"", std::nullopt, false},
      {"2026-11-30", std::nullopt, true},
      {"2026-11-30", "", true},
      {"2026-11-30", "2026-11-30", false},
      {"2026-12-01", "2026-11-30", true},
      {"2026-11-30", "2026-12-01", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(terms::is_newer(c.version, c.than), c.newer)
        << c.version.value_or("<absent>") << " vs " << c.than.value_or("<absent>");
}

TEST(Terms, PagesLieOnTheBuildsSiteAndNowhereWithoutOne) {
  {
    // The inner block ends this site's scope before the empty one below is set, so the two never
    // overlap.
    const app_testing::ScopedSite named("orvane.test:8443");
    EXPECT_EQ(terms::terms_url(), "https://orvane.test:8443/terms.html");
    EXPECT_EQ(terms::ssp_eu_url(), "https://orvane.test:8443/terms.html#rid-ar");
    EXPECT_EQ(terms::privacy_url(), "https://orvane.test:8443/privacy.html");
  }
  const app_testing::ScopedSite none("");
  EXPECT_EQ(terms::terms_url(), "");
  // Without a site the fragment goes too: the result is empty, not a bare "#rid-ar".
  EXPECT_EQ(terms::ssp_eu_url(), "");
  EXPECT_EQ(terms::privacy_url(), "");
}

}  // namespace
