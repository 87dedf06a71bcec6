/*
 * Checks how the onboarding flag in a library's meta is decided, read and finished, using a
 * library held in memory. FakeLibrary lends its map, counter and switches to the code under test
 * through three callbacks, so a test sets the state before a call and reads the written flag and
 * the number of pristine checks after it. One test runs a table of stored values through
 * note_library_opened; the other follows a single library from no flag to done and then makes the
 * read throw.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "shell/onboarding.h"

namespace {

// A library in memory that counts the pristine checks and can make one fail.
struct FakeLibrary {
  std::map<std::string, std::string> meta;
  bool pristine = true;
  bool check_fails = false;
  int checks = 0;

  // The callbacks hold this, so the FakeLibrary must outlive its views; all views share one map
  // and one counter.
  onboarding::Library view() {
    return onboarding::Library{[this](const std::string& key) -> std::optional<std::string> {
                                 auto it = meta.find(key);
                                 if (it == meta.end()) return std::nullopt;
                                 return it->second;
                               },
                               [this](const std::string& key, const std::string& value) { meta[key] = value; },
                               [this] {
                                 // Counted before the throw, so a failing check still shows as one
                                 // call.
                                 ++checks;
                                 if (check_fails) throw std::runtime_error("no answer");
                                 return pristine;
                               }};
  }
};

struct Case {
  const char* name;
  std::optional<std::string> stored;
  bool pristine;
  bool check_fails;
  bool due;
  std::string after;
  bool asks;
};

TEST(Onboarding, NoteLibraryOpenedDecidesOnlyWhileUndecided) {
  // A stored "0" or "1" stands, and the pristine check isn't run. A missing value or other text,
  // such as "2" or "0 ", is decided afresh: pristine gives "0" and due, while in use or a throwing
  // check gives "1" and not due.
  const Case cases[] = {
      {"pristine, undecided", std::nullopt, true, false, true, "0", true},
      {"in use, undecided", std::nullopt, false, false, false, "1", true},
      {"stored 0 with tasks", "0", false, false, true, "0", false},
      {"stored 1 and pristine", "1", true, false, false, "1", false},
      {"empty text", "", true, false, true, "0", true},
      {"2", "2", false, false, false, "1", true},
      {"true", "true", true, false, true, "0", true},
      {"0 and a blank", "0 ", true, false, true, "0", true},
      {"failing check", std::nullopt, true, true, false, "1", true},
  };
  for (const Case& c : cases) {
    FakeLibrary lib;
    // An unset optional leaves the key out of the map, which is a different case from a stored
    // empty text.
    if (c.stored) lib.meta["onboarding_done"] = *c.stored;
    lib.pristine = c.pristine;
    lib.check_fails = c.check_fails;
    EXPECT_EQ(onboarding::note_library_opened(lib.view()), c.due) << c.name;
    EXPECT_EQ(lib.meta["onboarding_done"], c.after) << c.name;
    EXPECT_EQ(lib.checks, c.asks ? 1 : 0) << c.name;
  }
}

TEST(Onboarding, DueReadsExactlyZeroAndMarkDoneEndsIt) {
  FakeLibrary lib;
  EXPECT_FALSE(onboarding::due(lib.view()));
  lib.meta["onboarding_done"] = "0";
  EXPECT_TRUE(onboarding::due(lib.view()));
  onboarding::mark_done(lib.view());
  EXPECT_FALSE(onboarding::due(lib.view()));
  EXPECT_FALSE(onboarding::note_library_opened(lib.view()));
  EXPECT_EQ(lib.checks, 0);

  // Only the read is replaced; the setter still writes to lib.meta, so a stray write would show
  // there.
  onboarding::Library broken = lib.view();
  broken.get_meta = [](const std::string&) -> std::optional<std::string> { throw std::runtime_error("locked"); };
  EXPECT_FALSE(onboarding::due(broken));
  // Inside the decision a failing read reaches the caller and nothing is written.
  lib.meta.clear();
  EXPECT_THROW(onboarding::note_library_opened(broken), std::runtime_error);
  EXPECT_TRUE(lib.meta.empty());
}

}  // namespace
