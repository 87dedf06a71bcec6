/*
 * Checks the task statistics: the overview's minute and count slices, the choice and order of
 * tasks they work on, and the progress of a project. Most tests send JSON arguments to a named
 * operation through pure_ok or pure_error and compare the whole answer, so clamping, rounding and
 * error text are pinned together. stats_percent and args_stat_tasks are called directly. The
 * current time is passed in as an argument, so the results do not depend on the day the tests run.
 */
#include "core/rules/stats.h"

#include <gtest/gtest.h>

#include "core/base/core_warning.h"
#include "pure_support.h"

namespace orvane {
namespace {

using testing::pure_error;
using testing::pure_ok;

// Builds the expected answer for one period. The arguments are completed before total, first
// counts and then minutes, followed by the minutes left and the rounded percent; all six are ints,
// so a swapped pair would still compile.
Json slice(int completed_count, int total_count, int completed_minutes, int total_minutes, int remaining, int percent) {
  return {{"completed_count", completed_count},     {"total_count", total_count},
          {"completed_minutes", completed_minutes}, {"total_minutes", total_minutes},
          {"remaining_minutes", remaining},         {"percent", percent}};
}

// Expected figures for one list. The first four are minutes and the last two count tasks; planned
// is what remains today plus what was completed today, as in 60 + 60 = 120 for list g below.
Json bucket(int week, int all, int today, int planned, int open, int overdue) {
  return {{"week_remaining", week},   {"all_remaining", all}, {"today_remaining", today},
          {"today_planned", planned}, {"open_count", open},   {"overdue_count", overdue}};
}

// Wednesday 6 May 2026, 15:00; the week (Sunday first) began on 3 May.
const char* kNow = "2026-05-06T15:00:00+00:00";

// Each task has its own multiple of ten as minutes, which lets a wrong total point to the task
// that was wrongly counted or missed.
TEST(StatsOverview, ClassifiesEachKindOfTask) {
  const Json tasks = Json::array({
      {{"genre_id", "g"}, {"minutes", 10}, {"due_at", "2026-05-06T09:00:00"}},  // whole day today
      {{"genre_id", "g"}, {"minutes", 20}, {"due_at", "2026-05-06T08:30:00"}},  // timed, already past
      {{"genre_id", "g"}, {"minutes", 30}, {"due_at", "2026-04-15T12:00:00"}},  // last month
      {{"genre_id", "g"}, {"minutes", 40}, {"due_at", "2026-05-12T12:00:00"}},  // next week, this month
      {{"genre_id", "g"},
       {"minutes", 50},
       {"due_at", "2026-05-06T10:00:00"},
       {"completed", true},
       {"completed_at", "2026-05-05T20:00:00"}},  // done yesterday, due today
      {{"genre_id", "g"},
       {"minutes", 60},
       {"completed", true},
       {"completed_at", "2026-05-06T18:00:00"}},                                // later than now
      {{"genre_id", "x"}, {"minutes", 70}, {"due_at", "2026-05-06T16:00:00"}},  // excluded list
  });
  // The excluded ids hold a number beside "x"; the call still succeeds and "x" is still excluded.
  // The week start names both a day and an hour.
  const Json out = pure_ok(
      "compute_overview",
      {{"now", kNow}, {"tasks", tasks}, {"exclude_week_genre_ids", {"x", 5}}, {"week_start", "sun@09"}});
  // Open work is 10 + 20 + 30 + 70 = 130, so the task overdue since April belongs to today as
  // well. The 60 done today makes 190, and 60/190 is 31.6, rounded to 32. The 50 finished
  // yesterday is left out although it was due today.
  EXPECT_EQ(out["today"], slice(1, 5, 60, 190, 130, 32));
  // Completed are 50 + 60 = 110 and open are 10 + 20 + 30 = 60. The 40 due on 12 May falls after
  // this week, and the 70 is in the excluded list.
  EXPECT_EQ(out["week"], slice(2, 5, 110, 170, 60, 65));
  // The 40 due on 12 May joins in, giving 100 open minutes, but the excluded list stays out here
  // too. Only all_time and today count its 70.
  EXPECT_EQ(out["month"], slice(2, 6, 110, 210, 100, 52));
  EXPECT_EQ(out["all_time"], slice(2, 7, 110, 280, 170, 39));
  // The excluded list keeps its own entry: its week figure is 0 while its today and overall
  // figures still show 70.
  EXPECT_EQ(out["by_genre"], Json({{"g", bucket(60, 100, 60, 120, 4, 2)}, {"x", bucket(0, 70, 70, 70, 1, 0)}}));
  EXPECT_EQ(out["open_count"], 5);
  // The 08:30 task and the April one. The task due at 09:00 today counts for the whole day, so it
  // is not overdue at 15:00.
  EXPECT_EQ(out["overdue_count"], 2);
  EXPECT_EQ(out["due_today_count"], 2);
  EXPECT_EQ(out["completed_today_count"], 1);
  EXPECT_EQ(out["completed_week_count"], 2);
  // The task finished at 18:00 has no due date either, but it is completed, and this count covers
  // open tasks.
  EXPECT_EQ(out["no_due_count"], 0);
  EXPECT_EQ(out["planned_today_minutes"], 190);
  EXPECT_EQ(out["remaining_today_minutes"], 130);
  EXPECT_EQ(out["remaining_week_minutes"], 60);
  // 170 open minutes over 5 open tasks.
  EXPECT_EQ(out["avg_open_minutes"], 34);
}

// With nothing to do the percent is 100, not 0, and the average has to avoid dividing by zero open
// tasks.
TEST(StatsOverview, EmptyListReadsAsComplete) {
  const Json out = pure_ok("compute_overview", {{"now", kNow}, {"tasks", Json::array()}});
  for (const char* key : {"today", "week", "month", "all_time"}) EXPECT_EQ(out[key], slice(0, 0, 0, 0, 0, 100)) << key;
  EXPECT_EQ(out["by_genre"], Json::object());
  EXPECT_EQ(out["avg_open_minutes"], 0);
}

TEST(StatsOverview, MonthWeekAndMinuteEdges) {
  // A Monday-first week, a month of 31 days, clamped minutes and an element that is not an object.
  const Json tasks = Json::array({
      {{"minutes", 0}, {"due_at", "2026-05-31T12:00:00"}},
      {{"minutes", -4}, {"due_at", "2026-06-01T00:00:00"}},
      {{"minutes", 5000000},
       {"due_at", "2026-05-03T20:00:00"},
       {"completed", true},
       {"completed_at", "2026-05-03T21:00:00"}},
      17,
  });
  const Json out = pure_ok("compute_overview", {{"now", kNow}, {"tasks", tasks}, {"week_start", "mon@07"}});
  // Minutes are held between 1 and 1000000, so 0 becomes 1 and 5000000 becomes 1000000. The task
  // due on 1 June is outside May. 1000000/1000001 rounds to 100 percent although one minute
  // remains.
  EXPECT_EQ(out["month"], slice(1, 2, 1000000, 1000001, 1, 100));
  // The Monday-first week began on 4 May: the task done on Sunday 3 May is last week's.
  EXPECT_EQ(out["week"], slice(0, 0, 0, 0, 0, 100));
  // 1 + 1 + 1000000 + 1: the bare 17 is not dropped but counts as an open task of one minute, with
  // no due date and an empty list id.
  EXPECT_EQ(out["all_time"]["total_minutes"], 1000003);
  EXPECT_EQ(out["no_due_count"], 1);
  EXPECT_EQ(out["by_genre"][""]["open_count"], 3);
}

// 5/8 is 62.5 and must give 63. The last case is 100 percent of a total so large that multiplying
// it by 100 in 64 bits would overflow.
TEST(StatsOverview, PercentRoundsHalfUp) {
  struct Case {
    std::int64_t done, total, percent;
  } cases[] = {
      {1, 3, 33}, {1, 2, 50}, {2, 3, 67}, {5, 8, 63}, {0, 0, 100}, {0, 5, 0}, {INT64_MAX / 2, INT64_MAX / 2, 100}};
  for (const auto& c : cases) EXPECT_EQ(stats_percent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

// A stored time that reads but cannot be placed in now's offset (1 January of year 1 at +14:00,
// seen from -05:00) counts as absent, warned once per field: one row never stops the overview,
// nor the window's start that shows it. A text that does not read at all still fails.
TEST(StatsOverview, ATimeItCannotPlaceCountsAsAbsent) {
  // Static so that the lambda can reach it without a capture. It outlives the test body, hence the
  // clear before use.
  static std::vector<std::string> warned;
  warned.clear();
  core_set_warning_sink([](const std::string& m) { warned.push_back(m); });
  const Json tasks = Json::array({
      {{"id", "ancient"},
       {"completed", true},
       {"minutes", 30},
       {"completed_at", "0001-01-01T00:00:00+14:00"},
       {"created_at", "0001-01-01T00:00:00+14:00"}},
      {{"id", "open"}, {"minutes", 60}, {"created_at", "2026-05-01T09:00:00-05:00"}},
  });
  const Json args = {{"now", "2026-05-06T10:00:00-05:00"}, {"tasks", tasks}};
  // The second pass, and the insights call in both, must add no further warning for the same task
  // and field.
  for (int pass = 0; pass < 2; ++pass) {
    const Json o = pure_ok("compute_overview", args);
    // The task still counts as completed, 30 of 90 minutes, because its flag is set; without a
    // usable time it just cannot be placed in today.
    EXPECT_EQ(o["all_time"], slice(1, 2, 30, 90, 60, 33));
    EXPECT_EQ(o["completed_today_count"], 0);
    EXPECT_EQ(o["open_count"], 1);
    EXPECT_TRUE(pure_ok("compute_insights", {{"now", args["now"]}, {"tasks", tasks}, {"genres", Json::array()}})
                    .is_object());
  }
  EXPECT_EQ(warned, (std::vector<std::string>{"task ancient: completed_at out of range, counted as absent",
                                              "task ancient: created_at out of range, counted as absent"}));
  // Takes the test's sink out again so that warnings from later tests do not land in this list.
  core_set_warning_sink(nullptr);
  EXPECT_EQ(pure_error("compute_overview", {{"now", args["now"]}, {"tasks", {{{"completed_at", "0001-13-01"}}}}}).text,
            "Invalid isoformat string: '0001-13-01'");
}

// Each row has one fault. In the third, the braces make tasks an object instead of an array. The
// last row's time is valid text, but on the final day of year 9999 the calculation runs out of
// range.
TEST(StatsOverview, ArgumentErrors) {
  struct Case {
    Json args;
    ErrorKind kind;
    const char* message;
  } cases[] = {
      {{{"tasks", Json::array()}}, ErrorKind::BadArguments, "missing string argument 'now'"},
      {{{"now", kNow}}, ErrorKind::BadArguments, "missing array argument 'tasks'"},
      {{{"now", kNow}, {"tasks", {{"a", 1}}}}, ErrorKind::BadArguments, "missing array argument 'tasks'"},
      {{{"now", "soon"}, {"tasks", Json::array()}}, ErrorKind::Value, "Invalid isoformat string: 'soon'"},
      {{{"now", kNow}, {"tasks", {{{"completed_at", "2026-13-01"}}}}},
       ErrorKind::Value,
       "Invalid isoformat string: '2026-13-01'"},
      {{{"now", "9999-12-31T12:00:00"}, {"tasks", Json::array()}}, ErrorKind::Value, "date value out of range"},
  };
  for (const auto& c : cases) {
    auto e = pure_error("compute_overview", c.args);
    EXPECT_EQ(e.kind, c.kind) << c.args;
    EXPECT_EQ(e.text, c.message) << c.args;
  }
  // An array in place of the argument object reads as one with no keys, and now is the first one
  // missed.
  EXPECT_EQ(pure_error("compute_overview", Json::array()).text, "missing string argument 'now'");
}

// A due time keeps its clock reading and swaps its offset: 09:00+05:00 becomes 09:00+01:00. A
// completion time keeps its instant: 09:00+05:00 is 04:00 UTC, so 05:00+01:00. An empty parent id
// is read as no parent.
TEST(StatsTasks, DueKeepsItsWallClockInNowsOffset) {
  auto tasks = args_stat_tasks(Json{{"tasks",
                                     {{{"due_at", "2025-01-10T09:00:00+05:00"},
                                       {"completed_at", "2025-01-10T09:00:00+05:00"},
                                       {"parent_id", ""}}}}},
                               3600);
  ASSERT_TRUE(tasks.ok());
  const StatTask& t = (*tasks)[0];
  EXPECT_EQ(timeutil_isoformat(*t.due_at), "2025-01-10T09:00:00+01:00");
  EXPECT_EQ(timeutil_isoformat(*t.completed_at), "2025-01-10T05:00:00+01:00");
  EXPECT_FALSE(t.parent_id.has_value());
}

// The answer is a list of positions in the input, not ids, which is how two tasks sharing the id
// p1 can be told apart.
TEST(StatsTasks, CountedTasksLeaveOutSplitProjects) {
  const Json tasks = Json::array({
      {{"id", "p1"}, {"is_project", true}},  // split: left out
      {{"id", "s1"}, {"parent_id", "p1"}, {"completed", true}},
      {{"id", "p2"}, {"is_project", 1}},      // no sessions: counts
      {{"id", "s9"}, {"parent_id", "gone"}},  // its project is not listed
      {{"id", "p1"}},                         // same id, not a project
  });
  EXPECT_EQ(pure_ok("tasks_for_stats", {{"tasks", tasks}}), Json::array({1, 2, 3, 4}));
  EXPECT_EQ(pure_ok("tasks_for_stats", {{"tasks", Json::array()}}), Json::array());
  // now may be left out, as in the calls above, but when given it has to be readable.
  EXPECT_EQ(pure_error("tasks_for_stats", {{"tasks", tasks}, {"now", "x"}}).text, "Invalid isoformat string: 'x'");
}

TEST(StatsTasks, WorkSessionsInSessionOrder) {
  const Json tasks = Json::array({
      {{"parent_id", "p"}},  // no due
      {{"parent_id", "p"}, {"due_at", "2026-05-08T09:00:00"}, {"sort_order", 2}},
      {{"parent_id", "p"}, {"due_at", "2026-05-08T09:00:00"}, {"sort_order", 1}, {"created_at", "2026-05-01T00:00:00"}},
      {{"parent_id", "p"}, {"due_at", "2026-05-08T09:00:00"}, {"sort_order", 1}},  // no creation time: first
      {{"parent_id", "q"}, {"due_at", "2026-05-01T09:00:00"}},
      {{"parent_id", "p"}, {"due_at", "2026-05-07T09:00:00+02:00"}},
      {{"parent_id", "p"}},  // equal to the first: keeps order
  });
  // Sorted by due time, then sort_order, then creation time, with a missing creation time first
  // and a missing due time last. Position 4 belongs to another project; 0 and 6 tie and stay in
  // input order.
  EXPECT_EQ(pure_ok("work_sessions_for", {{"tasks", tasks}, {"project_id", "p"}, {"now", "2026-05-06T10:00:00+02:00"}}),
            Json::array({5, 3, 2, 1, 0, 6}));
  EXPECT_EQ(pure_error("work_sessions_for", {{"tasks", tasks}}).text, "missing string argument 'project_id'");
}

// Sessions passed directly count without a parent_id, while all_tasks is filtered by it. With no
// sessions at all the project's own minutes are used. A session that is not an object counts as
// one open minute, and a null project is accepted where an absent one is an error.
TEST(StatsProjectProgress, SessionsOrTheProjectAlone) {
  struct Case {
    Json args;
    Json answer;
  } cases[] = {
      {{{"project", {{"id", "p"}}}, {"sessions", {{{"minutes", 30}, {"completed", true}}, {{"minutes", 90}}}}},
       {{"percent", 25},
        {"completed_minutes", 30},
        {"total_minutes", 120},
        {"remaining_minutes", 90},
        {"completed_sessions", 1},
        {"total_sessions", 2}}},
      {{{"project", {{"id", "p"}}},
        {"all_tasks", {{{"parent_id", "p"}, {"minutes", 0}}, {{"parent_id", "q"}, {"minutes", 50}}, "x"}}},
       {{"percent", 0},
        {"completed_minutes", 0},
        {"total_minutes", 1},
        {"remaining_minutes", 1},
        {"completed_sessions", 0},
        {"total_sessions", 1}}},
      {{{"project", {{"id", "p"}, {"minutes", 45}, {"completed", true}}}},
       {{"percent", 100},
        {"completed_minutes", 45},
        {"total_minutes", 45},
        {"remaining_minutes", 0},
        {"completed_sessions", 1},
        {"total_sessions", 0}}},
      {{{"project", nullptr}, {"sessions", {"not an object"}}},
       {{"percent", 0},
        {"completed_minutes", 0},
        {"total_minutes", 1},
        {"remaining_minutes", 1},
        {"completed_sessions", 0},
        {"total_sessions", 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(pure_ok("project_progress", c.args), c.answer) << c.args;
  EXPECT_EQ(pure_error("project_progress", {{"sessions", Json::array()}}).text, "missing argument 'project'");
}

}  // namespace
}  // namespace orvane
