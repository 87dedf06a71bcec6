// Whether What's new is due on a real library, and the seen mark.
#include <gtest/gtest.h>

#include <fstream>

#include "shell/onboarding.h"
#include "system/identity.h"
#include "tests/support/fake_core.h"
#include "tests/support/test_store_support.h"
#include "updates/whats_new.h"

namespace {

namespace fs = std::filesystem;
using Opt = std::optional<std::string>;

// Asks release_notes::due_notes which releases to show for a given store, and checks that
// mark_seen records identity::VERSION. The fixture writes its own note files into a temporary
// folder and points the release notes there. Tests then steer the answer through the seen and
// onboarding meta values and through the canned or failing calls of a fake_core::Scope. The folder
// override and the show_offscreen flag outlive a single test, so TearDown resets both while the
// temporary folder still exists.
class WhatsNewDue : public store_testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // 1.7.7 is newer than the version the tests expect to run, so it must stay out of every
    // expected list although its note file is there.
    for (const char* v : {"1.7.4", "1.7.5", "1.7.6", "1.7.7"}) {
      std::ofstream out(notes.file(std::string("v") + v + ".md"));
      out << "# Orvane " << v << "\n\n## New\n- " << v << "\n";
    }
    release_notes::_override_notes_dir(std::optional<fs::path>(notes.path()));
  }
  void TearDown() override {
    release_notes::_override_notes_dir(std::nullopt);
    release_notes::show_offscreen() = false;
    StoreFixture::TearDown();
  }
  app_testing::TempDir notes;
};

// Keeps the order of the releases, so comparing the result also checks newest first. Nothing due
// gives an empty list.
std::vector<std::string> versions(const std::optional<release_notes::DueNotes>& due) {
  std::vector<std::string> out;
  if (due)
    for (const auto& n : due->releases) out.push_back(n.version);
  return out;
}

TEST_F(WhatsNewDue, HeadlessRunsAreNeverDueAndReadNothing) {
  fake_core::Scope fake;
  store::Store s;
  s.set_meta(std::string(release_notes::SEEN_KEY), "1.0.0");
  // Drops what set_meta above may have logged, so that the log shows only the calls due_notes
  // makes.
  fake.control.log.clear();
  EXPECT_EQ(release_notes::due_notes(s), std::nullopt);
  EXPECT_TRUE(fake.control.log.empty());
}

TEST_F(WhatsNewDue, DueFollowsTheSeenVersionTheLibraryAndOnboarding) {
  // The expected lists below are worked out for 1.7.6, so another running version stops the test
  // here.
  ASSERT_EQ(identity::VERSION, "1.7.6");
  release_notes::show_offscreen() = true;
  struct Case {
    const char* name;
    Opt seen;
    const char* pristine;  // the check's answer; nullptr: it fails
    bool onboarding_due;
    // Newest first, from the running version down to but without the seen one: 1.7.4 seen gives
    // 1.7.6 and 1.7.5.
    std::vector<std::string> shown;
  } cases[] = {
      {"nothing seen, fresh", std::nullopt, "true", false, {}},
      {"nothing seen, in use", std::nullopt, "false", false, {"1.7.6"}},
      {"nothing seen, failing check", std::nullopt, nullptr, false, {"1.7.6"}},
      {"empty seen, fresh", "", "true", false, {}},
      {"empty seen, in use", "", "false", false, {"1.7.6"}},
      {"equal", "1.7.6", "false", false, {}},
      {"newer: a downgrade", "1.7.7", "false", false, {}},
      {"older", "1.7.4", "true", false, {"1.7.6", "1.7.5"}},
      {"damaged", "abc", "false", false, {"1.7.6", "1.7.5", "1.7.4"}},
      {"onboarding due", "1.7.4", "false", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_core::Scope fake;
    store::Store s;
    s.set_meta(std::string(release_notes::SEEN_KEY), c.seen);
    s.set_meta(std::string(onboarding::KEY), std::string(c.onboarding_due ? onboarding::DUE : onboarding::DONE));
    if (c.pristine) fake.control.canned["is_pristine_starter"] = {c.pristine, {}};
    else fake.control.fail_at["call"] = 2;  // the seen read, then the pristine check
    const auto due = release_notes::due_notes(s);
    EXPECT_EQ(versions(due), c.shown);
    if (due) {
      EXPECT_EQ(due->last_seen, c.seen);
    }                                                                     // exactly as stored
    EXPECT_EQ(s.get_meta(std::string(release_notes::SEEN_KEY)), c.seen);  // nothing written
  }
}

TEST_F(WhatsNewDue, NoNotesMeansNothingIsDue) {
  release_notes::show_offscreen() = true;
  release_notes::_override_notes_dir(std::optional<fs::path>());
  store::Store s;
  s.set_meta(std::string(onboarding::KEY), std::string(onboarding::DONE));
  // The same values give two releases in the table above, so here the absent notes must make the
  // difference.
  s.set_meta(std::string(release_notes::SEEN_KEY), "1.7.4");
  EXPECT_EQ(release_notes::due_notes(s), std::nullopt);
}

TEST_F(WhatsNewDue, MarkSeenStoresTheRunningVersion) {
  store::Store s;
  release_notes::mark_seen(s);
  EXPECT_EQ(s.get_meta(std::string(release_notes::SEEN_KEY)), std::string(identity::VERSION));
}

}  // namespace
