// The composer's default-effort hook: 30 until installed, then the library's value read afresh.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "tests/system/test_prefs_support.h"
#include "views/tasks/composer_scope.h"

namespace {

// Puts the hook back as the test found it.
class HookGuard {
 public:
  HookGuard() : saved_(composer::default_minutes_source) {}
  ~HookGuard() { composer::default_minutes_source = std::move(saved_); }

 private:
  std::function<int()> saved_;
};

TEST(ComposerScope, UntouchedHookGivesThirty) {
  EXPECT_EQ(composer::_thirty(), 30);
  EXPECT_EQ(composer::default_minutes_source(), 30);
  EXPECT_EQ(composer::default_minutes_source(), 30);
}

TEST(ComposerScope, InstalledHookReadsTheLibraryAtEveryCall) {
  HookGuard guard;
  std::optional<std::string> stored;
  prefs_testing::ScopedReader reader(
      [&](const std::string& key) { return key == "default_minutes" ? stored : std::nullopt; });
  composer::install_default_minutes();

  struct Case {
    std::optional<std::string> stored;
    int minutes;
  } cases[] = {{"45", 45}, {"5", 5}, {"480", 480}, {std::nullopt, 30}, {"x", 30}, {"4", 30}, {"481", 30}};
  for (const auto& c : cases) {
    stored = c.stored;  // changed between two calls: the next call shows it
    EXPECT_EQ(composer::default_minutes_source(), c.minutes) << c.stored.value_or("(unset)");
  }
}

}  // namespace
