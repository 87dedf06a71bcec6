// The week start and due time preferences the time rules read.
#include <gtest/gtest.h>

#include <stdexcept>

#include "system/prefs.h"
#include "tests/system/test_prefs_support.h"

namespace {

using Opt = std::optional<std::string>;

using prefs_testing::ScopedReader;

TEST(TimefmtPrefs, WeekStartIsTidiedOrTheSundayDefault) {
  // The number is the weekday counted from Monday as 0, so Sunday is 6. Hours from 6 to 12 are
  // accepted, in one or two digits. A refused part discards the whole value: "mon@13" gives
  // "sun@09", not "mon@09".
  struct Case {
    Opt value;
    const char* tidy;
    int first;
  } cases[] = {
      {"SUN@6", "sun@06", 6},      {" Mon@12 ", "mon@12", 0}, {"MON@7", "mon@07", 0},   {"mon@09", "mon@09", 0},
      {"mon@5", "sun@09", 6},      {"mon@13", "sun@09", 6},   {"mon@009", "sun@09", 6}, {"tue@09", "sun@09", 6},
      {"mon", "sun@09", 6},        {"mon@99", "sun@09", 6},   {"mon@+7", "sun@09", 6},  {"mon @7", "sun@09", 6},
      {std::nullopt, "sun@09", 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(prefs::week_start(c.value), c.tidy) << c.value.value_or("absent");
    EXPECT_EQ(prefs::first_weekday(c.value), c.first) << c.value.value_or("absent");
  }
}

TEST(TimefmtPrefs, DueTimeReadsHourColonMinute) {
  // The hour may have one digit but the minute needs two, so "9:05" is read and "7:5" is not.
  // Anything refused, "24:00" included, becomes 23:59.
  struct Case {
    Opt value;
    std::pair<int, int> time;
  } cases[] = {
      {"17:00", {17, 0}},  {"9:05", {9, 5}},     {" 09:05 ", {9, 5}},      {"00:00", {0, 0}},
      {"24:00", {23, 59}}, {"12:60", {23, 59}},  {"7:5", {23, 59}},        {"17:00:00", {23, 59}},
      {"5 pm", {23, 59}},  {"123:00", {23, 59}}, {std::nullopt, {23, 59}},
  };
  for (const auto& c : cases) EXPECT_EQ(prefs::due_time(c.value), c.time) << c.value.value_or("absent");
}

TEST(TimefmtPrefs, LibraryReadersGoThroughTheHook) {
  EXPECT_EQ(prefs::current_week_start(), "sun@09");
  EXPECT_EQ(prefs::current_due_time(), std::make_pair(23, 59));
  {
    std::vector<std::string> keys;
    ScopedReader reader([&](const std::string& key) -> Opt {
      keys.push_back(key);
      return key == "week_start" ? Opt("MON@8") : Opt("08:15");
    });
    EXPECT_EQ(prefs::current_week_start(), "mon@08");
    EXPECT_EQ(prefs::current_due_time(), std::make_pair(8, 15));
    // Each reader asks the hook once, for its own key alone, and in the order of the calls.
    EXPECT_EQ(keys, (std::vector<std::string>{"week_start", "due_time"}));
  }
  ScopedReader failing([](const std::string&) -> Opt { throw std::runtime_error("library closed"); });
  // The same failure has two outcomes: the week start falls back to its default, while the due
  // time passes the exception on.
  EXPECT_EQ(prefs::current_week_start(), "sun@09");
  EXPECT_THROW(prefs::current_due_time(), std::runtime_error);
}

}  // namespace
