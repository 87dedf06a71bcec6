/*
 * Exercises the calendar_week and calendar_month commands through their JSON answers and errors. A
 * call goes in by command name with a JSON object; pure_ok hands back the answer and pure_error
 * the refusal. The clock is an argument as well: apart from the case that leaves `now` out, the
 * tests run at one fixed Wednesday. Answers are then read through day_of, which finds a day by its
 * date, and titles, which reduces a list of items to their order. No state passes from one test to
 * the next.
 */
#include "core/rules/calendar.h"

#include <gtest/gtest.h>

#include "pure_support.h"

namespace orvane {
namespace {

using testing::pure_error;
using testing::pure_ok;

// 6 May 2026 sits mid-week, so a week from Sunday 3 May has past and coming days on both sides of
// today.
const char* kWednesday = "2026-05-06T10:00:00+00:00";

std::vector<std::string> titles(const Json& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i["title"].get<std::string>());
  return out;
}

// The result refers into `answer`, so callers keep the answer in a named variable for as long as
// they read the day. A missing date records a failure without ending the test and yields a null
// value that outlives the call.
const Json& day_of(const Json& answer, const std::string& day) {
  for (const auto& d : answer["days"])
    if (d["day"] == day) return d;
  static const Json none;
  ADD_FAILURE() << "no day " << day;
  return none;
}

TEST(CalendarWeek, FramesTheWeekThatHoldsNow) {
  const Json out = pure_ok("calendar_week", {{"now", kWednesday}, {"tasks", Json::array()}, {"week_start", "sun@09"}});
  // `from` is the first day shown and `to` the first day after it: 3 May plus seven days is 10
  // May.
  EXPECT_EQ(out["from"], "2026-05-03");
  EXPECT_EQ(out["to"], "2026-05-10");
  EXPECT_EQ(out["is_this_week"], true);
  ASSERT_EQ(out["days"].size(), 7u);
  const char* labels[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int k = 0; k < 7; ++k) {
    const Json& d = out["days"][k];
    EXPECT_EQ(d["label"], labels[k]);
    // Sunday to Tuesday (k 0 to 2) are past; today itself (k 3) is not.
    EXPECT_EQ(d["is_past"], k < 3) << k;
    EXPECT_EQ(d["is_today"], k == 3) << k;
    EXPECT_EQ(d["items"], Json::array());
  }
  // The same `now` under a Monday start moves the frame by one day, to 4 May.
  const Json monday = pure_ok("calendar_week",
                              {{"now", kWednesday}, {"tasks", Json::array()}, {"week_start", "mon@09"}});
  EXPECT_EQ(monday["from"], "2026-05-04");
}

TEST(CalendarWeek, OtherWeeksByOffsetOrDay) {
  const Json tasks = Json::array({{{"title", "old"}, {"due_at", "2026-04-01T10:00:00"}}});
  // One week on from 3 May is 10 May. The old task is still late, but only the week that holds
  // `now` carries the overdue list.
  const Json next = pure_ok("calendar_week", {{"now", kWednesday}, {"tasks", tasks}, {"weeks_from_now", 1}});
  EXPECT_EQ(next["from"], "2026-05-10");
  EXPECT_EQ(next["is_this_week"], false);
  EXPECT_EQ(next["overdue"], Json::array());
  const Json now_week = pure_ok("calendar_week", {{"now", kWednesday}, {"tasks", tasks}});
  EXPECT_EQ(titles(now_week["overdue"]), std::vector<std::string>{"old"});

  // `day` wins over `weeks_from_now`: 20 May lies in the week of 17 May, while three weeks on
  // would give 24 May.
  const Json by_day = pure_ok("calendar_week",
                              {{"now", kWednesday}, {"tasks", tasks}, {"day", "2026-05-20"}, {"weeks_from_now", 3}});
  EXPECT_EQ(by_day["from"], "2026-05-17");
  // An offset written as text counts as a number: 3 May less 14 days is 19 April.
  const Json back = pure_ok("calendar_week", {{"now", kWednesday}, {"tasks", tasks}, {"weeks_from_now", "-2"}});
  EXPECT_EQ(back["from"], "2026-04-19");
  // The same week reached through `day` is still this week.
  EXPECT_EQ(pure_ok("calendar_week", {{"now", kWednesday}, {"tasks", tasks}, {"day", "2026-05-09"}})["is_this_week"],
            true);
}

TEST(CalendarWeek, ItemsAndDayNumbers) {
  // The tasks are listed out of their expected order, so an answer that merely kept the input
  // order would fail.
  const Json tasks = Json::array({
      {{"id", "c"}, {"title", "done"}, {"minutes", 30}, {"due_at", "2026-05-06T07:00:00"}, {"completed", true}},
      {{"id", "t14"}, {"title", "afternoon"}, {"minutes", 0}, {"due_at", "2026-05-06T14:00:00"}},
      {{"id", "t8"}, {"title", "morning"}, {"minutes", 5000000}, {"due_at", "2026-05-06T08:00:00+09:00"}},
      {{"id", "d2"}, {"title", "b"}, {"sort_order", 1}, {"due_at", "2026-05-06T09:00:00"}, {"genre_id", "g"}},
      {{"id", "d1"}, {"title", "z"}, {"sort_order", 0}, {"due_at", "2026-05-06"}},
      {{"id", "d3"}, {"title", "a"}, {"sort_order", 1}, {"due_at", "2026-05-06T00:00:00"}},
      {{"id", "mon"}, {"title", "monday"}, {"due_at", "2026-05-04T09:30:00"}},
      {{"id", "p"}, {"title", "project"}, {"is_project", true}, {"due_at", "2026-05-07T09:00:00"}},
      {{"id", "s"}, {"title", "session"}, {"parent_id", "p"}, {"due_at", "2026-05-07T09:00:00"}},
      {{"id", "u2"}, {"title", "undated b"}, {"sort_order", 3}},
      {{"id", "u1"}, {"title", "undated a"}, {"sort_order", 3}},
      {{"id", "u0"}, {"title", "undated done"}, {"completed", true}},
  });
  const Json out = pure_ok("calendar_week", {{"now", kWednesday}, {"tasks", tasks}});
  const Json& wed = day_of(out, "2026-05-06");
  // Sort order 0 comes first, then the two with 1, their tie settled by title. Clock time alone
  // does not decide: "b" is due at 09:00 yet precedes "morning" at 08:00. The completed task goes
  // last although its 07:00 is the earliest.
  EXPECT_EQ(titles(wed["items"]), (std::vector<std::string>{"z", "a", "b", "morning", "afternoon", "done"}));
  // A task counts for at least 1 minute and at most 1000000: missing or zero minutes become 1, and
  // 5000000 is cut to 1000000. Completed work is part of this sum.
  EXPECT_EQ(wed["minutes"], 1 + 1 + 1 + 1000000 + 1 + 30);
  EXPECT_EQ(wed["done_minutes"], 30);
  EXPECT_EQ(wed["open_count"], 5);
  // Day and time are taken as written, not converted: 08:00+09:00 is 23:00 on 5 May in UTC, yet it
  // stays on 6 May at "08:00". A missing genre_id comes back as empty text.
  const Json& morning = wed["items"][3];
  EXPECT_EQ(morning, Json({{"id", "t8"},
                           {"genre_id", ""},
                           {"title", "morning"},
                           {"minutes", 1000000},
                           {"due_at", "2026-05-06T08:00:00+09:00"},
                           {"time", "08:00"},
                           {"completed", false},
                           {"overdue", true},
                           {"is_session", false}}));
  // "z" is due on a bare date, so it has no clock time to show.
  EXPECT_EQ(wed["items"][0]["time"], nullptr);
  EXPECT_EQ(wed["items"][4]["overdue"], false);
  // An open task due earlier in the shown week stays on its day, marked overdue.
  const Json& mon = day_of(out, "2026-05-04");
  EXPECT_EQ(mon["items"][0]["overdue"], true);
  EXPECT_EQ(mon["items"][0]["time"], "09:30");
  // A split project shows through its session only.
  const Json& thu = day_of(out, "2026-05-07");
  EXPECT_EQ(titles(thu["items"]), std::vector<std::string>{"session"});
  EXPECT_EQ(thu["items"][0]["is_session"], true);
  // Equal sort orders fall back to the title, and the completed undated task is neither listed nor
  // counted.
  EXPECT_EQ(titles(out["undated"]), (std::vector<std::string>{"undated a", "undated b"}));
  EXPECT_EQ(out["undated_count"], 2);
  EXPECT_EQ(out["undated"][0]["due_at"], nullptr);
  // Monday's late task already shows on its own day, so it is not repeated here.
  EXPECT_EQ(out["overdue"], Json::array());

  // The text "yes" switches the option on; the completed task then leaves both the items and the
  // minutes.
  const Json hidden = pure_ok("calendar_week", {{"now", kWednesday}, {"tasks", tasks}, {"hide_completed", "yes"}});
  const Json& wed2 = day_of(hidden, "2026-05-06");
  EXPECT_EQ(wed2["items"].size(), 5u);
  EXPECT_EQ(wed2["done_minutes"], 0);
}

TEST(CalendarWeek, OverdueListOrder) {
  const Json tasks = Json::array({
      {{"title", "late b"}, {"due_at", "2026-04-20T10:00:00"}, {"sort_order", 2}},
      {{"title", "late a"}, {"due_at", "2026-04-20T10:00:00"}, {"sort_order", 1}},
      {{"title", "oldest"}, {"due_at", "2026-03-01T09:00:00"}},
      {{"title", "done late"}, {"due_at", "2026-03-01T09:00:00"}, {"completed", true}},
  });
  const Json out = pure_ok("calendar_week", {{"now", kWednesday}, {"tasks", tasks}});
  // The earliest due time leads; at the same due time the lower sort order comes first. A
  // completed task is never overdue, however old its date.
  EXPECT_EQ(titles(out["overdue"]), (std::vector<std::string>{"oldest", "late a", "late b"}));
}

TEST(CalendarMonth, GridsOfWholeWeeks) {
  // `to` is again the day after the grid, and `days` is a multiple of seven. February 2026 starts
  // on a Sunday and has 28 days, so four rows hold it exactly. May 2026 starts on a Friday and
  // ends on a Sunday, so it needs six rows, from 26 April to 6 June.
  struct Case {
    const char* day;
    const char* week_start;
    const char* month;
    const char* from;
    const char* to;
    std::size_t days;
  } cases[] = {
      {"2026-05-20", "sun@09", "2026-05", "2026-04-26", "2026-06-07", 42},
      {"2026-02-10", "sun@09", "2026-02", "2026-02-01", "2026-03-01", 28},
      {"2026-12-31", "mon@09", "2026-12", "2026-11-30", "2027-01-04", 35},
      {"2027-01-01", "sun@09", "2027-01", "2026-12-27", "2027-02-07", 42},
  };
  for (const auto& c : cases) {
    const Json out = pure_ok(
        "calendar_month",
        {{"now", kWednesday}, {"tasks", Json::array()}, {"day", c.day}, {"week_start", c.week_start}});
    EXPECT_EQ(out["month"], c.month);
    EXPECT_EQ(out["from"], c.from);
    EXPECT_EQ(out["to"], c.to);
    ASSERT_EQ(out["days"].size(), c.days) << c.day;
    // The days that pad the first and last row belong to neighbouring months, so their year and
    // month prefix differs and in_month must be false.
    for (const auto& d : out["days"])
      EXPECT_EQ(d["in_month"], d["day"].get<std::string>().substr(0, 7) == c.month) << d["day"];
    EXPECT_EQ(out["is_this_month"], std::string(c.month) == "2026-05");
  }
}

TEST(CalendarMonth, OverdueOnlyBeforeTheCurrentGrid) {
  const Json tasks = Json::array({
      {{"title", "april 30"}, {"due_at", "2026-04-30T10:00:00"}},
      {{"title", "april 1"}, {"due_at", "2026-04-01T10:00:00"}},
  });
  const Json may = pure_ok("calendar_month", {{"now", kWednesday}, {"tasks", tasks}});
  // The May grid starts before 30 April, so that task shows on its own day with the overdue mark.
  // 1 April lies before the grid and can only appear in the list.
  EXPECT_EQ(titles(may["overdue"]), std::vector<std::string>{"april 1"});
  const Json& apr30 = day_of(may, "2026-04-30");
  EXPECT_EQ(titles(apr30["items"]), std::vector<std::string>{"april 30"});
  EXPECT_EQ(apr30["items"][0]["overdue"], true);
  EXPECT_EQ(apr30["in_month"], false);
  // The June grid does not belong to the month of `now`, so it lists nothing as overdue even
  // though both tasks are late.
  const Json june = pure_ok("calendar_month", {{"now", kWednesday}, {"tasks", tasks}, {"day", "2026-06-01"}});
  EXPECT_EQ(june["overdue"], Json::array());
  EXPECT_EQ(june["is_this_month"], false);
}

TEST(Calendar, ArgumentErrors) {
  // An absent argument is BadArguments; one that is present but unusable is Value. The huge
  // offsets must end as a range error and not wrap around. December 9999 needs a grid that runs
  // past the last year, and under a Sunday start January of year 1 needs one that begins before
  // the first. One unreadable due_at fails the whole call.
  struct Case {
    const char* command;
    Json args;
    ErrorKind kind;
    const char* message;
  } cases[] = {
      {"calendar_week", {{"tasks", Json::array()}}, ErrorKind::BadArguments, "missing string argument 'now'"},
      {"calendar_month", {{"now", kWednesday}}, ErrorKind::BadArguments, "missing array argument 'tasks'"},
      {"calendar_week",
       {{"now", kWednesday}, {"tasks", Json::array()}, {"weeks_from_now", INT64_MAX}},
       ErrorKind::Value,
       "date value out of range"},
      {"calendar_week",
       {{"now", kWednesday}, {"tasks", Json::array()}, {"weeks_from_now", -1e300}},
       ErrorKind::Value,
       "date value out of range"},
      {"calendar_month",
       {{"now", kWednesday}, {"tasks", Json::array()}, {"day", "9999-12-15"}},
       ErrorKind::Value,
       "date value out of range"},
      {"calendar_month",
       {{"now", kWednesday}, {"tasks", Json::array()}, {"day", "0001-01-01"}},
       ErrorKind::Value,
       "date value out of range"},
      {"calendar_month",
       {{"now", kWednesday}, {"tasks", Json::array()}, {"day", "May"}},
       ErrorKind::Value,
       "Invalid isoformat string: 'May'"},
      {"calendar_week",
       {{"now", kWednesday}, {"tasks", {{{"due_at", "2026-05-06T25:00"}}}}},
       ErrorKind::Value,
       "Invalid isoformat string: '2026-05-06T25:00'"},
  };
  for (const auto& c : cases) {
    auto e = pure_error(c.command, c.args);
    EXPECT_EQ(e.kind, c.kind) << c.args;
    EXPECT_EQ(e.text, c.message) << c.args;
  }
}

}  // namespace
}  // namespace orvane
