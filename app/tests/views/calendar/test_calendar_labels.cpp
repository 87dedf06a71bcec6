// The calendar's texts: times, week card lines, session days, week titles and month steps; and
// the reader that refuses an item the texts could not word.
#include <gtest/gtest.h>

#include "library_core.hpp"
#include "tests/views/calendar/calendar_test_support.h"

namespace {

using namespace calendar_view;
using calendar_test::Json;

// Reads small JSON items through read_item and compares the texts made from the result with tables
// of expected wording. Most cases start from one good record and change a few fields, so a
// difference can be traced to them. The later tests cover the reader's refusals, its rule for
// flags, and the stored mode text. Title and month-step tests work on plain dates and need no
// item.
CalendarItem with_time(const Json& time) {
  Json j = calendar_test::item_json();
  j["time"] = time;
  return read_item(j);
}

date::year_month_day ymd(int y, unsigned m, unsigned d) {
  return date::year_month_day{date::year(y), date::month(m), date::day(d)};
}

TEST(CalendarLabels, TimesInBothForms) {
  // Null and empty text both mean all day. The last two times have a form the reader accepts but
  // name no real time, so they give empty texts and not "All day". The compact form drops ":00"
  // and is empty for an all-day item.
  struct Case {
    Json time;
    const char* label;
    const char* compact;
  } cases[] = {
      {nullptr, "All day", ""},    {"", "All day", ""},          {"09:30", "9:30 AM", "9:30am"},
      {"9:05", "9:05 AM", "9:05am"}, {"17:00", "5:00 PM", "5pm"}, {"00:05", "12:05 AM", "12:05am"},
      {"00:00", "12:00 AM", "12am"}, {"12:00", "12:00 PM", "12pm"}, {"23:59", "11:59 PM", "11:59pm"},
      {"24:00", "", ""},             {"9:60", "", ""},
  };
  for (const Case& c : cases) {
    const CalendarItem item = with_time(c.time);
    EXPECT_EQ(time_label(item), QString::fromUtf8(c.label)) << c.time.dump();
    EXPECT_EQ(short_time(item), QString::fromUtf8(c.compact)) << c.time.dump();
  }
  // A missing time reads the same as a null one.
  Json absent = calendar_test::item_json();
  absent.erase("time");
  EXPECT_EQ(time_label(read_item(absent)), "All day");
}

TEST(CalendarLabels, WeekCardLinesAndSessionDays) {
  // The day pair counts only when the item is a session and the pair is filled; a null or empty
  // list is simply no pair. A session day without a time leaves out "All day", while an ordinary
  // item without one says it.
  struct Case {
    Json time;
    int minutes;
    bool session;
    Json day;
    const char* meta;
    const char* label;
  } cases[] = {
      {"09:30", 45, false, nullptr, "9:30 AM · 45m", ""},
      {nullptr, 60, false, nullptr, "All day · 1h", ""},
      {nullptr, 75, true, Json::array({2, 5}), "Day 2/5 · 1h 15m", "Day 2 of 5"},
      {"09:30", 75, true, Json::array({2, 5}), "Day 2/5 · 9:30 AM · 1h 15m", "Day 2 of 5"},
      {"14:00", 30, true, nullptr, "2:00 PM · 30m", ""},
      {"14:00", 30, true, Json::array(), "2:00 PM · 30m", ""},
      {"14:00", 30, false, Json::array({2, 5}), "2:00 PM · 30m", ""},
  };
  for (const Case& c : cases) {
    Json j = calendar_test::item_json();
    j["time"] = c.time;
    j["minutes"] = c.minutes;
    j["is_session"] = c.session;
    j["session_day"] = c.day;
    const CalendarItem item = read_item(j);
    EXPECT_EQ(week_meta(item), QString::fromUtf8(c.meta));
    EXPECT_EQ(session_label(item), QString::fromUtf8(c.label));
  }
}

TEST(CalendarLabels, WeekTitlesAndMonthSteps) {
  // What both ends share is written once: the month and year here, only the year in the next
  // title, nothing when the week crosses into a new year.
  EXPECT_EQ(week_title(ymd(2026, 11, 8), ymd(2026, 11, 14)), QString::fromUtf8("Nov 8 – 14, 2026"));
  EXPECT_EQ(week_title(ymd(2026, 11, 29), ymd(2026, 12, 5)), QString::fromUtf8("Nov 29 – Dec 5, 2026"));
  EXPECT_EQ(week_title(ymd(2026, 12, 27), ymd(2027, 1, 2)), QString::fromUtf8("Dec 27, 2026 – Jan 2, 2027"));

  // The day always becomes the 1st. Steps must round down across years: January 2027 less 13 is
  // month 2027 * 12 + 0 - 13 = 24311, which is 2025 * 12 + 11, December 2025.
  struct Step {
    date::year_month_day day;
    int months;
    date::year_month_day want;
  } steps[] = {
      {ymd(2026, 5, 20), 0, ymd(2026, 5, 1)},     {ymd(2026, 11, 15), 2, ymd(2027, 1, 1)},
      {ymd(2027, 1, 31), -1, ymd(2026, 12, 1)},   {ymd(2027, 1, 1), -12, ymd(2026, 1, 1)},
      {ymd(2027, 1, 1), -13, ymd(2025, 12, 1)},   {ymd(2026, 3, 10), -15, ymd(2024, 12, 1)},
      {ymd(2026, 1, 15), -1, ymd(2025, 12, 1)},   {ymd(9999, 12, 31), 0, ymd(9999, 12, 1)},
  };
  for (const Step& s : steps) EXPECT_EQ(add_months(s.day, s.months), s.want) << s.months;
  // Results must stay within years 1 to 9999. The smallest 64-bit number is tried because it has
  // no positive counterpart, so negating it would overflow.
  EXPECT_THROW(add_months(ymd(9999, 12, 1), 1), orvane_core::ValueError);
  EXPECT_THROW(add_months(ymd(1, 1, 1), -1), orvane_core::ValueError);
  EXPECT_THROW(add_months(ymd(2026, 1, 1), INT64_MIN), orvane_core::ValueError);
}

TEST(CalendarLabels, ReadingRefusesWhatTheTextsCouldNotWord) {
  // Null is refused for minutes though it is allowed for a time, and 4.5 is not rounded.
  struct Case {
    const char* field;
    Json value;
  } cases[] = {
      {"time", "9:30:00"},        {"time", "9:x"},          {"time", "930"},   {"time", 930},
      {"minutes", "45"},          {"minutes", 4.5},         {"minutes", nullptr},
      {"session_day", Json::array({2})}, {"session_day", Json::array({"2", 5})}, {"session_day", "2/5"},
      {"id", 7},                  {"title", nullptr},
  };
  for (const Case& c : cases) {
    Json j = calendar_test::item_json();
    j[c.field] = c.value;
    try {
      read_item(j);
      ADD_FAILURE() << c.field << " " << c.value.dump() << " was read";
    } catch (const orvane_core::CoreException& e) {
      // The message must name the field at fault, so the exception is caught and its text
      // searched.
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
  Json missing = calendar_test::item_json();
  missing.erase("minutes");
  EXPECT_THROW(read_item(missing), orvane_core::ValueError);
}

TEST(CalendarLabels, SetMeansPresentAndNotFalseNullZeroOrEmpty) {
  struct Case {
    Json value;
    bool set;
  } cases[] = {{true, true}, {1, true}, {"yes", true}, {false, false}, {0, false}, {"", false}, {nullptr, false}};
  for (const Case& c : cases) {
    Json j = calendar_test::item_json();
    // One value goes into all three flags, which must follow the same rule.
    j["completed"] = c.value;
    j["overdue"] = c.value;
    j["is_session"] = c.value;
    const CalendarItem item = read_item(j);
    EXPECT_EQ(item.completed, c.set) << c.value.dump();
    EXPECT_EQ(item.overdue, c.set) << c.value.dump();
    EXPECT_EQ(item.is_session, c.set) << c.value.dump();
  }
  Json undated = calendar_test::item_json();
  // An empty due date is read as no date, not refused.
  undated["due_at"] = "";
  EXPECT_FALSE(read_item(undated).due_at);
}

TEST(CalendarLabels, StoredModeTexts) {
  EXPECT_EQ(mode_or_week(std::string("month")), MONTH);
  // The match is exact, capitals included, and any other text falls back to the week.
  for (const char* other : {"Month", "", "week", "day"}) EXPECT_EQ(mode_or_week(std::string(other)), WEEK) << other;
  EXPECT_EQ(mode_or_week(std::nullopt), WEEK);
}

}  // namespace
