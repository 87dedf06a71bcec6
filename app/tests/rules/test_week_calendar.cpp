// The Calendar page's week and month from the core, with work sessions named and numbered by
// the application, and the due date a task takes when it is dropped on a day.
#include "rules/week_calendar.h"
#include "system/prefs.h"
#include "tests/rules/test_timefmt_support.h"

namespace {

using namespace date::literals;
using namespace timefmt_testing;
using corebridge::Json;
using models::Task;

// Builds an open task. Without a due, due_at stays unset, and the default of 30 minutes enters the
// day sums checked further down.
Task task(const char* id, std::optional<std::string> due, std::int64_t minutes = 30) {
  Task t;
  t.id = id;
  t.genre_id = "g";
  t.title = std::string("Task ") + id;
  t.minutes = minutes;
  if (due) t.due_at = at(*due);
  return t;
}

// Keeps the order of the items, so comparing the result checks the sorting as well as the
// membership.
std::vector<std::string> ids(const Json& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.at("id").get<std::string>());
  return out;
}

// The reference points into the answer, so the answer must be a named value that outlives it;
// passing a temporary would leave it dangling. A missing day throws, and the test fails with that
// day's name.
const Json& day_of(const Json& answer, const std::string& day) {
  for (const auto& d : answer.at("days"))
    if (d.at("day") == day) return d;
  throw std::runtime_error("no day " + day);
}

// Wednesday 11 March 2026, 12:00 at -04:00 (New York summer time).
const char* kNow = "2026-03-11T12:00:00-04:00";

// "to" is the day after the last one shown: 9 to 16 March holds seven days. The day before the "@"
// sets where the week begins, so Wednesday 11 March falls in the week from Monday 9 or from Sunday
// 8.
TEST(WeekCalendar, WeekFollowsTheWeekStartAndNow) {
  const std::vector<Task> tasks = {task("old", "2026-03-02T10:00:00-05:00"), task("undated", std::nullopt)};
  struct Case {
    const char* week_start;
    std::optional<date::year_month_day> day;
    const char* from;
    const char* to;
    const char* first_label;
    bool this_week;
  } cases[] = {
      {"mon@09", std::nullopt, "2026-03-09", "2026-03-16", "Mon", true},
      {"sun@09", std::nullopt, "2026-03-08", "2026-03-15", "Sun", true},
      {"mon@09", 2026_y / 3 / 18, "2026-03-16", "2026-03-23", "Mon", false},
      // Across a month and a year end.
      {"mon@09", 2026_y / 12 / 31, "2026-12-28", "2027-01-04", "Mon", false},
  };
  for (const auto& c : cases) {
    // Has to be in place before the call, since the week start comes from the preferences and not
    // from the arguments.
    ScopedPrefs prefs({{"week_start", c.week_start}});
    const Json w = week_calendar::calendar_week(tasks, {c.day, false, at(kNow)});
    EXPECT_EQ(w.at("from"), c.from) << c.from;
    EXPECT_EQ(w.at("to"), c.to) << c.from;
    EXPECT_EQ(w.at("is_this_week"), c.this_week) << c.from;
    // Asserted rather than expected, because the next check indexes the first day.
    ASSERT_EQ(w.at("days").size(), 7u);
    EXPECT_EQ(w.at("days")[0].at("label"), c.first_label);
    // The overdue list is filled only for the week that holds now, although "old" is due before
    // every week in the table. Undated tasks come with each week.
    EXPECT_EQ(ids(w.at("overdue")), c.this_week ? std::vector<std::string>{"old"} : std::vector<std::string>{});
    EXPECT_EQ(ids(w.at("undated")), std::vector<std::string>{"undated"});
  }
  ScopedPrefs prefs({{"week_start", "mon@09"}});
  const Json w = week_calendar::calendar_week(tasks, {std::nullopt, false, at(kNow)});
  EXPECT_EQ(day_of(w, "2026-03-11").at("is_today"), true);
  EXPECT_EQ(day_of(w, "2026-03-10").at("is_past"), true);
  EXPECT_EQ(day_of(w, "2026-03-12").at("is_past"), false);
}

TEST(WeekCalendar, WeekAndMonthDefaultToTheLocalToday) {
  ScopedTz tz("America/New_York");
  // 16:00 UTC is noon in New York, Wednesday 11 March, so the Sunday before is 8 March.
  ScopedClock clock("2026-03-11T16:00:00+00:00");
  ScopedPrefs prefs({});
  EXPECT_EQ(week_calendar::calendar_week({}).at("from"), "2026-03-08");  // the default week start is Sunday
  EXPECT_EQ(week_calendar::calendar_week({}).at("is_this_week"), true);
  const Json m = week_calendar::calendar_month({});
  EXPECT_EQ(m.at("month"), "2026-03");
  EXPECT_EQ(m.at("is_this_month"), true);
}

// February 2026 begins on a Sunday and has 28 days, so its grid needs no padding. August begins on
// a Saturday and ends on a Monday: 6 + 31 + 5 = 42 days.
TEST(WeekCalendar, MonthsAreWholeWeeksAroundTheMonth) {
  ScopedPrefs prefs({{"week_start", "sun@09"}});
  struct Case {
    date::year_month_day day;
    const char* month;
    const char* from;
    const char* to;
    // Size of the grid, then how many of its days lie before and after the month.
    std::size_t days, before, after;
  } cases[] = {
      {2026_y / 2 / 14, "2026-02", "2026-02-01", "2026-03-01", 28, 0, 0},
      {2026_y / 8 / 31, "2026-08", "2026-07-26", "2026-09-06", 42, 6, 5},
      {2026_y / 3 / 1, "2026-03", "2026-03-01", "2026-04-05", 35, 0, 4},  // the clock change falls inside
  };
  for (const auto& c : cases) {
    const Json m = week_calendar::calendar_month({}, {c.day, false, at(kNow)});
    EXPECT_EQ(m.at("month"), c.month);
    EXPECT_EQ(m.at("from"), c.from) << c.month;
    EXPECT_EQ(m.at("to"), c.to) << c.month;
    EXPECT_EQ(m.at("is_this_month"), std::string(c.month) == "2026-03") << c.month;
    const Json& days = m.at("days");
    ASSERT_EQ(days.size(), c.days) << c.month;
    // For August the indexes 6 to 36 are in the month, 31 days. The asserted size also keeps the
    // unsigned subtraction from wrapping on a short answer.
    for (std::size_t i = 0; i < days.size(); ++i)
      EXPECT_EQ(days[i].at("in_month"), i >= c.before && i < days.size() - c.after) << c.month << " " << i;
  }
}

// A session is tied to its project by parent_id. It shows the project's trimmed title, not the old
// name stored in its own, and session_day holds its place and the total.
TEST(WeekCalendar, SessionsShowTheirProjectAndTheirPlace) {
  ScopedPrefs prefs({{"week_start", "mon@09"}});
  Task project = task("p", "2026-03-12T09:00:00-04:00", 120);
  project.is_project = true;
  project.title = "  Thesis ";
  Task tue = task("s1", "2026-03-10T09:00:00-04:00", 60), thu = task("s2", "2026-03-12T09:00:00-04:00", 60);
  for (Task* s : {&tue, &thu}) {
    s->parent_id = "p";
    s->title = "Project Worktime: Old name";
  }
  // A project without sessions stays in the list as an ordinary item; one with sessions is
  // represented by them.
  Task bare = task("bare", "2026-03-13T09:00:00-04:00");
  bare.is_project = true;
  // The Thursday session is passed first and still becomes 2 of 2, so the numbering follows the
  // due dates and not the input order.
  const Json w = week_calendar::calendar_week({thu, project, tue, bare}, {std::nullopt, false, at(kNow)});

  const Json& tuesday = day_of(w, "2026-03-10").at("items");
  ASSERT_EQ(ids(tuesday), std::vector<std::string>{"s1"});
  EXPECT_EQ(tuesday[0].at("title"), "Thesis");
  EXPECT_EQ(tuesday[0].at("session_day"), Json::array({1, 2}));
  const Json& thursday = day_of(w, "2026-03-12").at("items");
  ASSERT_EQ(ids(thursday), std::vector<std::string>{"s2"});  // the project itself is not listed
  EXPECT_EQ(thursday[0].at("session_day"), Json::array({2, 2}));
  const Json& friday = day_of(w, "2026-03-13").at("items");
  ASSERT_EQ(ids(friday), std::vector<std::string>{"bare"});
  EXPECT_EQ(friday[0].at("is_session"), false);
  EXPECT_FALSE(friday[0].contains("session_day"));

  // Without its project among the tasks a session shows its own name without the prefix.
  const Json alone = week_calendar::calendar_week({tue}, {std::nullopt, false, at(kNow)});
  EXPECT_EQ(day_of(alone, "2026-03-10").at("items")[0].at("title"), "Old name");
  // The total counts the tasks that were passed in, so the lone session is 1 of 1 although it was
  // 1 of 2 above.
  EXPECT_EQ(day_of(alone, "2026-03-10").at("items")[0].at("session_day"), Json::array({1, 1}));
}

// Items without a time come first, then the open ones by time, then the finished ones: "done" is
// last although it is due at 07:00. Minutes are held between 1 and 1000000, which is why 0 counts
// as 1 and 2000000 as 1000000, in the items as in the sums.
TEST(WeekCalendar, DayItemsOrderSumsAndHiding) {
  ScopedPrefs prefs({{"week_start", "mon@09"}});
  Task done = task("done", "2026-03-12T07:00:00-04:00", 2000000);
  done.completed = true;
  done.completed_at = at("2026-03-11T08:00:00-04:00");
  const std::vector<Task> tasks = {done, task("late", "2026-03-12T17:30:00-04:00", 0),
                                   task("early", "2026-03-12T08:00:00-04:00"),
                                   task("dateonly", "2026-03-12T09:00:00-04:00"), [] {
                                     Task t = task("finished-undated", std::nullopt);
                                     t.completed = true;
                                     return t;
                                   }()};
  const Json w = week_calendar::calendar_week(tasks, {std::nullopt, false, at(kNow)});
  const Json& day = day_of(w, "2026-03-12");
  EXPECT_EQ(ids(day.at("items")), (std::vector<std::string>{"dateonly", "early", "late", "done"}));
  // A due at 09:00 means a date without a time, so the time is null and the item sorts ahead of
  // the one at 08:00.
  EXPECT_EQ(day.at("items")[0].at("time"), nullptr);
  EXPECT_EQ(day.at("items")[2].at("time"), "17:30");
  EXPECT_EQ(day.at("items")[2].at("minutes"), 1);
  EXPECT_EQ(day.at("items")[3].at("minutes"), 1000000);
  // The day's sum includes finished work; open_count does not.
  EXPECT_EQ(day.at("minutes"), 1000000 + 1 + 30 + 30);
  EXPECT_EQ(day.at("done_minutes"), 1000000);
  EXPECT_EQ(day.at("open_count"), 3);
  EXPECT_EQ(w.at("undated_count"), 0);  // a finished task without a due date is listed nowhere

  // With completed tasks hidden, their minutes leave the sums as well as their items the list.
  const Json hidden = week_calendar::calendar_week(tasks, {std::nullopt, true, at(kNow)});
  EXPECT_EQ(ids(day_of(hidden, "2026-03-12").at("items")), (std::vector<std::string>{"dateonly", "early", "late"}));
  EXPECT_EQ(day_of(hidden, "2026-03-12").at("done_minutes"), 0);
}

// 10:30 at -05:00 is 11:30 at now's -04:00. The item keeps 10:30, and its due_at goes back with
// the offset it was written in.
TEST(WeekCalendar, ADueKeepsItsWrittenDayAndTimeUnderAnotherOffset) {
  ScopedPrefs prefs({{"week_start", "sun@09"}});
  const Json w = week_calendar::calendar_week({task("t", "2026-03-10T10:30:00-05:00")},
                                              {std::nullopt, false, at(kNow)});
  const Json& items = day_of(w, "2026-03-10").at("items");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].at("time"), "10:30");
  EXPECT_EQ(items[0].at("due_at"), "2026-03-10T10:30:00-05:00");
}

TEST(WeekCalendar, SendsEachTaskOnceWithItsSortOrder) {
  ScopedPrefs prefs({{"week_start", "MON@6"}});
  PureRecorder recorder;
  Task t = task("t", "2026-03-10T10:30:00.500000-05:00");
  t.sort_order = 7;
  t.parent_id = "p";
  week_calendar::calendar_month({t}, {2026_y / 3 / 9, true, at(kNow)});
  EXPECT_EQ(recorder.methods(), std::vector<std::string>{"calendar_month"});
  // Compares the text itself, so the order of the fields counts as well as their values. The
  // preference "MON@6" is sent as "mon@06", and the half second of the due survives.
  EXPECT_EQ(recorder.last_args().dump(),
            R"({"tasks":[{"id":"t","genre_id":"g","minutes":30,"due_at":"2026-03-10T10:30:00.500000-05:00",)"
            R"("completed":false,"completed_at":null,"parent_id":"p","is_project":false,"title":"Task t",)"
            R"("sort_order":7}],"now":"2026-03-11T12:00:00-04:00","week_start":"mon@06","hide_completed":true,)"
            R"("day":"2026-03-09"})");
}

// The offset belongs to the new day: 10:30 on 6 March at -05:00 becomes 10:30 on 10 March at
// -04:00. Keeping the instant's distance instead would shift the clock time by an hour. The
// fraction of a second is dropped.
TEST(WeekCalendar, DueOnDayKeepsTheWallClockAcrossAClockChange) {
  ScopedTz tz("America/New_York");  // -05:00 until 8 March 2026, then -04:00
  Task t = task("t", "2026-03-06T10:30:15.500000-05:00");
  EXPECT_EQ(timefmt::to_iso(week_calendar::due_on_day(t, 2026_y / 3 / 10)), "2026-03-10T10:30:15-04:00");
  // Stays at exactly 09:00, so the moved task still counts as having a date only.
  Task date_only = task("d", "2026-03-06T09:00:00-05:00");
  EXPECT_EQ(timefmt::to_iso(week_calendar::due_on_day(date_only, 2026_y / 3 / 9)), "2026-03-09T09:00:00-04:00");

  // With no time of its own to keep, the task takes the due_time preference, or 23:59 when that is
  // not set.
  const Task undated = task("u", std::nullopt);
  {
    ScopedPrefs prefs({});
    EXPECT_EQ(timefmt::to_iso(week_calendar::due_on_day(undated, 2026_y / 3 / 10)), "2026-03-10T23:59:00-04:00");
  }
  ScopedPrefs prefs({{"due_time", "17:00"}});
  // 7 March is the day before the clock change, so the offset is still -05:00.
  EXPECT_EQ(timefmt::to_iso(week_calendar::due_on_day(undated, 2026_y / 3 / 7)), "2026-03-07T17:00:00-05:00");
}

}  // namespace
