// The preference readers: each value reader against its table of stored texts, and the readers
// of the open library through the hook, with no hook, a failing one and a real library.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "system/prefs.h"
#include "tests/support/test_store_support.h"
#include "tests/system/test_prefs_support.h"

namespace {

using prefs::Value;

// Runs one value reader over its table; `absent` stands for a key with no stored value.
template <class Result, class Reader>
void expect_reads(Reader read, const std::vector<std::pair<Value, Result>>& cases) {
  // Callers spell out Result because a braced table gives the compiler nothing to deduce it from.
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the stored text
  // names the row.
  for (const auto& [value, expected] : cases) EXPECT_EQ(read(value), expected) << value.value_or("<absent>");
}

using prefs_testing::ScopedReader;

const Value absent = std::nullopt;

TEST(PrefsReaders, NumbersAreWholeAsciiDecimalsWithinTheirRange) {
  // The range is 5 to 480 with both ends included, and anything refused gives 30. A number out of
  // range is not moved to the nearest end: 481 gives 30, not 480. One plus sign, leading zeros and
  // outer spaces are accepted, and a number too large for an int is refused like any other.
  expect_reads<int>(prefs::default_minutes, {{" 45 ", 45},
                                             {"045", 45},
                                             {"+60", 60},
                                             {"5", 5},
                                             {"480", 480},
                                             {"4", 30},
                                             {"481", 30},
                                             {"-5", 30},
                                             {"0", 30},
                                             {"45.5", 30},
                                             {"4_5", 30},
                                             {"abc", 30},
                                             {"", 30},
                                             {"\u0664\u0665", 30},  // Arabic-Indic 45: the phone app reads ASCII only
                                             {"\uFF14\uFF15", 30},  // full-width 45
                                             {"+-45", 30},
                                             {"4 5", 30},
                                             {"99999999999999999999999", 30},
                                             {absent, 30}});
  // The range is 1 to 7, and the default is also its upper end. The row "8" alone could therefore
  // pass with clamping; "0" giving 7 instead of 1 shows that the default is used.
  expect_reads<int>(prefs::push_days, {{" 3 ", 3},
                                       {"+2", 2},
                                       {"003", 3},
                                       {"1", 1},
                                       {"7", 7},
                                       {"0", 7},
                                       {"8", 7},
                                       {"-1", 7},
                                       {"2.0", 7},
                                       {"two", 7},
                                       {"", 7},
                                       {absent, 7}});
}

TEST(PrefsReaders, WeekStartWithDayKeepsTheTidiedHour) {
  // Only the hour survives from the stored value; the day comes from the caller. "mon@07" with
  // "sun" gives "sun@07", and where the stored text can't be read, the hour is the default 09.
  struct Case {
    Value value;
    const char* day;
    const char* expected;
  } cases[] = {
      {"mon@07", "sun", "sun@07"}, {"x", "mon", "mon@09"}, {"SUN@6", "mon", "mon@06"}, {absent, "mon", "mon@09"}};
  for (const auto& c : cases)
    EXPECT_EQ(prefs::week_start_with_day(c.value, c.day), c.expected) << c.value.value_or("<absent>");
}

TEST(PrefsReaders, PushLabelNamesDaysAndTheWeek) {
  // Only exactly 7 is called a week: 14 stays "14 days". The singular is used for 1 alone.
  const std::pair<int, const char*> cases[] = {
      {1, "1 day"}, {2, "2 days"}, {6, "6 days"}, {7, "1 week"}, {14, "14 days"}};
  for (const auto& [days, label] : cases) EXPECT_EQ(prefs::push_label(days), label) << days;
}

TEST(PrefsReaders, FlagsReadExactTextWithoutTrimming) {
  // A fresh Linux library opens in the minimal look.
  expect_reads<bool>(prefs::tahoe_look,
                     {{"1", true}, {"0", false}, {" 1", false}, {"yes", false}, {"", false}, {absent, false}});
  // This flag is on unless the text is exactly "0", so an empty or absent value and even " 0"
  // leave it on. The flags below work the other way round and need exactly "1".
  expect_reads<bool>(prefs::dock_rings, {{"", true}, {absent, true}, {"0", false}, {" 0", true}, {"1", true}});
  // The two readers share one table through pointers to the functions, since they must agree on
  // every row.
  for (auto* off_by_default : {&prefs::compact_header, &prefs::desktop_notifications})
    expect_reads<bool>(*off_by_default,
                       {{"", false}, {absent, false}, {"yes", false}, {"1", true}, {" 1", false}, {"0", false}});
}

TEST(PrefsReaders, ChoicesAreTidiedOrTheDefault) {
  // The text is trimmed and put in lower case before it is looked up, and a word outside the known
  // choices, such as "grid", gives the default.
  expect_reads<std::string>(prefs::board_layout, {{" Adaptive ", "adaptive"},
                                                  {"LIST", "list"},
                                                  {"board", "board"},
                                                  {"grid", "board"},
                                                  {"", "board"},
                                                  {absent, "board"}});
  expect_reads<std::string>(prefs::home_view,
                            {{"Calendar", "calendar"}, {" imports ", "imports"}, {"settings", "all"}, {absent, "all"}});
  expect_reads<std::string>(
      prefs::card_density,
      {{" COMPACT ", "compact"}, {"relaxed", "relaxed"}, {"dense", "relaxed"}, {absent, "relaxed"}});
}

TEST(PrefsReaders, SearchShortcutIsOneKnownCombination) {
  using Opt = std::optional<std::string>;
  // An accepted key comes back in its standard spelling, so "meta+space" becomes "Meta+Space". Two
  // combinations in a row, a modifier alone and an unknown key name are each refused as none, not
  // repaired.
  expect_reads<Opt>(prefs::search_shortcut_or_none, {{"meta+space", "Meta+Space"},
                                                     {" Ctrl+Shift+K ", "Ctrl+Shift+K"},
                                                     {"F5", "F5"},
                                                     {"Ctrl+A, Ctrl+B", std::nullopt},
                                                     {"Ctrl+Bogus", std::nullopt},
                                                     {"Ctrl", std::nullopt},
                                                     {"  ", std::nullopt},
                                                     {"", std::nullopt},
                                                     {absent, std::nullopt}});
  EXPECT_EQ(prefs::search_shortcut_default(), "Ctrl+Space");
  // This reader differs from the one above only in what it gives for an unusable text: the default
  // key in place of none.
  expect_reads<std::string>(
      prefs::search_shortcut,
      {{"", "Ctrl+Space"}, {"Ctrl+Bogus", "Ctrl+Space"}, {"alt+f", "Alt+F"}, {absent, "Ctrl+Space"}});
}

TEST(PrefsOpenLibrary, WithoutAHookEveryReaderGivesItsDefault) {
  // An empty hook is installed explicitly, so the result doesn't depend on what was in place
  // before, and the previous hook returns when the test ends.
  ScopedReader none(nullptr);
  EXPECT_EQ(prefs::current_week_start(), "sun@09");
  EXPECT_EQ(prefs::current_push_days(), 7);
  EXPECT_EQ(prefs::current_due_time(), std::make_pair(23, 59));
  EXPECT_EQ(prefs::current_default_minutes(), 30);
  EXPECT_EQ(prefs::current_search_shortcut(), "Ctrl+Space");
}

TEST(PrefsOpenLibrary, AFailingHookFallsBackOnlyWhereItMayHideNothing) {
  struct LibraryGone : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  // The exception has a type of its own, so the catch below proves that the hook's very exception
  // comes through and not another one put in its place.
  ScopedReader failing([](const std::string& key) -> Value { throw LibraryGone("cannot read " + key); });
  EXPECT_EQ(prefs::current_week_start(), "sun@09");
  EXPECT_EQ(prefs::current_search_shortcut(), "Ctrl+Space");
  // These three must let the failure out: a default given here would look like a stored
  // preference. The week start and the search key above are the two that fall back.
  const std::pair<const char*, std::function<void()>> raising[] = {
      {"push_days", [] { prefs::current_push_days(); }},
      {"due_time", [] { prefs::current_due_time(); }},
      {"default_minutes", [] { prefs::current_default_minutes(); }},
  };
  for (const auto& [key, call] : raising) {
    try {
      call();
      ADD_FAILURE() << key << " hid the failing hook";
    } catch (const LibraryGone& e) {
      // The hook puts the key it was asked for into its message, so this also checks which key
      // each reader looks up.
      EXPECT_EQ(std::string(e.what()), std::string("cannot read ") + key);
    }
  }
  // Not only the standard exceptions: whatever the hook throws is swallowed by the guarded two.
  ScopedReader odd([](const std::string&) -> Value { throw 42; });
  // This hook lies on top of the failing one. Locals are destroyed in reverse order, so each puts
  // back the hook that it found.
  EXPECT_EQ(prefs::current_week_start(), "sun@09");
}

class PrefsThroughStore : public store_testing::StoreFixture {};

TEST_F(PrefsThroughStore, EachCallReadsWhatTheLibraryHoldsNow) {
  store::Store s;
  // The hook holds a reference to the store, so it is declared after it and is taken out before
  // the store is destroyed.
  ScopedReader hook([&s](const std::string& key) { return s.get_meta(key); });
  EXPECT_EQ(prefs::current_due_time(), std::make_pair(23, 59));
  EXPECT_EQ(prefs::current_week_start(), "sun@09");
  // The hook is not installed again after these writes. The new values show up only if the readers
  // ask the library at each call and keep nothing from the earlier ones.
  s.set_meta("due_time", "17:30");
  s.set_meta("week_start", " MON@7");
  s.set_meta("push_days", "3");
  s.set_meta("default_minutes", "45");
  s.set_meta(std::string(prefs::SEARCH_SHORTCUT_KEY), "alt+space");
  EXPECT_EQ(prefs::current_due_time(), std::make_pair(17, 30));
  EXPECT_EQ(prefs::current_week_start(), "mon@07");
  EXPECT_EQ(prefs::current_push_days(), 3);
  EXPECT_EQ(prefs::current_default_minutes(), 45);
  EXPECT_EQ(prefs::current_search_shortcut(), "Alt+Space");
  // Storing no value removes the preference as far as the reader can tell, and the default of
  // 23:59 is back.
  s.set_meta("due_time", std::nullopt);
  EXPECT_EQ(prefs::current_due_time(), std::make_pair(23, 59));
}

}  // namespace
