/*
 * Checks the figures behind the insights page by building small task lists and running
 * compute_insights, week_insights and first_week_start on them. The builders done and open_due
 * make tasks, and the insights helper wraps them with a fixed now and one list before calling
 * compute_insights. Expected days, bars and heat cells are all counted from that now, so moving it
 * shifts nearly every index below. Tests on the Insights fixture run in UTC; the InsightsLocalZone
 * tests each set a zone with a clock change to check on which day a completion falls.
 */
#include "core/rules/insights.h"

#include <gtest/gtest.h>

#include "pure_support.h"
#include "test_support.h"

namespace orvane {
namespace {

using testing::pure_error;
using testing::pure_ok;
using testing::ScopedTz;

// Wednesday 6 May 2026 at noon; the Sunday-first week began on 3 May.
const char* kNow = "2026-05-06T12:00:00+00:00";

// The times have no offset in most tests, so their day is that of the zone set for the test. There
// is no due date, which keeps these tasks out of the on-time sample.
Json done(const char* completed_at, int minutes = 10, const char* genre = "g") {
  return {{"completed", true}, {"completed_at", completed_at}, {"minutes", minutes}, {"genre_id", genre}};
}

// The title doubles as the id, so a test can tell from a result's task_id which task it came from.
Json open_due(const char* due_at, int minutes = 10, const char* genre = "g", const char* title = "t") {
  return {{"due_at", due_at}, {"minutes", minutes}, {"genre_id", genre}, {"title", title}, {"id", title}};
}

// Keys in extra replace the defaults whole: passing genres drops the "Work" list rather than
// adding to it.
Json insights(const Json& tasks, Json extra = Json::object()) {
  Json args = {{"now", kNow}, {"tasks", tasks}, {"genres", {{{"id", "g"}, {"name", "Work"}, {"color", "#111111"}}}}};
  args.update(extra);
  return pure_ok("compute_insights", args);
}

class Insights : public ::testing::Test {
  // A member, so the zone is set before the body of each test runs.
  ScopedTz tz_{"UTC"};
};

TEST_F(Insights, NothingYet) {
  const Json out = insights(Json::array());
  ASSERT_EQ(out["week"].size(), 7u);
  // Bar 0 is Sunday 3 May, which makes Wednesday bar 3 and leaves bars 4 to 6 in the future.
  for (int k = 0; k < 7; ++k) {
    const Json& bar = out["week"][k];
    EXPECT_EQ(bar["done_minutes"], 0);
    EXPECT_EQ(bar["is_today"], k == 3);
    EXPECT_EQ(bar["is_future"], k > 3);
  }
  EXPECT_EQ(out["week"][0]["day"], "2026-05-03");
  EXPECT_EQ(out["week"][0]["label"], "Sun");
  // With nothing to measure, a best day, a rate or a percentage is null, while sums, counts and
  // the average task length are 0. A caller can thus tell "no data" from a true zero rate.
  EXPECT_EQ(out["best_day"], nullptr);
  EXPECT_EQ(out["streak"], 0);
  EXPECT_EQ(out["longest_streak"], 0);
  EXPECT_EQ(out["active_days_14"], 0);
  ASSERT_EQ(out["heat"].size(), 35u);
  // Heat runs from 5 April; today (6 May) is cell 31.
  for (int k = 0; k < 35; ++k) EXPECT_EQ(out["heat"][k], k <= 31 ? Json(0) : Json()) << k;
  EXPECT_EQ(out["on_time_rate"], nullptr);
  EXPECT_EQ(out["avg_task_minutes"], 0);
  EXPECT_EQ(out["by_list"], Json::array({{{"genre_id", "g"},
                                          {"name", "Work"},
                                          {"color", "#111111"},
                                          {"done_minutes", 0},
                                          {"todo_minutes", 0},
                                          {"open_count", 0},
                                          {"overdue_count", 0},
                                          {"percent", nullptr}}}));
  EXPECT_EQ(out["upcoming"], Json::array());
  for (const char* key : {"quick_win", "quick_win_index", "next_due", "next_due_index"}) EXPECT_EQ(out[key], nullptr);
}

// A day without a completion ends a streak, except today while it is still running: 4 and 5 May
// give 2 on 6 May. With only 4 May, yesterday is empty too, so the streak is 0 and the longest is
// 1. In the last case 3 April appears twice but counts once, and the gap on 4 April splits the run
// into 3 and 2 days.
TEST_F(Insights, Streaks) {
  struct Case {
    std::vector<const char*> days;
    int streak, longest;
  } cases[] = {
      {{"2026-05-05T10:00:00", "2026-05-04T10:00:00"}, 2, 2},
      {{"2026-05-06T08:00:00", "2026-05-05T10:00:00", "2026-05-04T10:00:00"}, 3, 3},
      {{"2026-05-04T10:00:00"}, 0, 1},
      {{"2026-04-01T10:00:00", "2026-04-02T10:00:00", "2026-04-03T10:00:00", "2026-04-05T10:00:00",
        "2026-04-06T10:00:00", "2026-04-03T20:00:00"},
       0,
       3},
  };
  for (const auto& c : cases) {
    Json tasks = Json::array();
    for (const char* d : c.days) tasks.push_back(done(d));
    const Json out = insights(tasks);
    EXPECT_EQ(out["streak"], c.streak) << tasks;
    EXPECT_EQ(out["longest_streak"], c.longest) << tasks;
  }
}

TEST_F(Insights, WeekBarsBestDayAndLastWeek) {
  const Json tasks = Json::array({
      done("2026-05-04T10:00:00", 30),
      done("2026-05-05T10:00:00", 20),
      done("2026-05-05T11:00:00", 10),
      done("2026-04-27T10:00:00", 7),    // last Monday: within last week to date
      done("2026-04-29T23:59:00", 5),    // last Wednesday: still within
      done("2026-04-30T00:00:00", 100),  // last Thursday: after the same weekday
      open_due("2026-05-08T09:00:00", 45),
  });
  const Json out = insights(tasks);
  EXPECT_EQ(out["week"][1]["done_minutes"], 30);
  EXPECT_EQ(out["week"][2]["done_minutes"], 30);
  EXPECT_EQ(out["week"][2]["done_count"], 2);
  EXPECT_EQ(out["week"][5]["planned_minutes"], 45);
  EXPECT_EQ(out["week_done_minutes"], 60);
  EXPECT_EQ(out["week_done_count"], 3);
  EXPECT_EQ(out["best_day"]["day"], "2026-05-04");  // ties go to the earlier day
  // 7 + 5: the cut is the end of the same weekday, not the same hour, so Wednesday 23:59 counts
  // although now is noon.
  EXPECT_EQ(out["last_week_to_date_minutes"], 12);
  EXPECT_EQ(out["lifetime_minutes"], 172);
  EXPECT_EQ(out["lifetime_count"], 6);
  // 172 minutes over 6 tasks is 28.67, cut down rather than rounded.
  EXPECT_EQ(out["avg_task_minutes"], 28);
  // Distinct days, not tasks: 27, 29 and 30 April, 4 and 5 May.
  EXPECT_EQ(out["active_days_14"], 5);
  // Cells count completions, not minutes, from 5 April as cell 0: 22 days later is 27 April.
  EXPECT_EQ(out["heat"][22], 1);  // 27 April
  EXPECT_EQ(out["heat"][30], 2);  // 5 May
}

// The percentage is done / (done + to do). 1 of 8 is 12.5 and goes to 12, 3 of 8 is 37.5 and goes
// to 38, 5 of 8 is 62.5 and goes to 62. The headline rounds halves up instead, so the two must not
// share a rounding helper.
TEST_F(Insights, ListRowsRoundHalvesToEven) {
  struct Case {
    int done_minutes, todo_minutes;
    Json percent;
  } cases[] = {{1, 7, 12}, {3, 5, 38}, {30, 30, 50}, {1, 1, 50}, {5, 3, 62}, {0, 10, 0}, {10, 0, 100}};
  for (const auto& c : cases) {
    Json tasks = Json::array();
    if (c.done_minutes) tasks.push_back(done("2026-05-04T10:00:00", c.done_minutes));
    if (c.todo_minutes) tasks.push_back(open_due("2026-05-07T15:00:00", c.todo_minutes));
    // Held as a value: the result of insights is a temporary, and a reference into it would dangle
    // after this line.
    const Json row = insights(tasks)["by_list"][0];
    EXPECT_EQ(row["percent"], c.percent) << c.done_minutes << "/" << c.todo_minutes;
  }
  // Overdue tasks and those due before the week ends count as to do; later ones do not.
  const Json tasks = Json::array({open_due("2026-04-01T10:00:00", 5), open_due("2026-05-09T23:00:00", 6),
                                  open_due("2026-05-10T09:00:00", 7), Json{{"genre_id", "g"}},
                                  open_due("2026-05-08", 3, "other")});
  const Json row = insights(tasks)["by_list"][0];
  // 5 + 6. The task due on 10 May falls in the next week, and the one without a due date has no
  // week, yet both are in open_count.
  EXPECT_EQ(row["todo_minutes"], 11);
  EXPECT_EQ(row["open_count"], 4);
  EXPECT_EQ(row["overdue_count"], 1);
  // A repeated list id shows the later entry on both rows.
  const Json twice = pure_ok(
      "compute_insights",
      {{"now", kNow}, {"tasks", tasks}, {"genres", {{{"id", "g"}, {"name", "A"}}, {{"id", "g"}, {"name", "B"}}, 3}}});
  EXPECT_EQ(twice["by_list"][0]["name"], "B");
  EXPECT_EQ(twice["by_list"][1]["name"], "B");
  // An entry that is no object, here the 3, still gets a row, with an empty id, so the rows keep
  // the positions of the genres given.
  EXPECT_EQ(twice["by_list"][2]["genre_id"], "");
}

TEST_F(Insights, UpcomingNextDueAndQuickWin) {
  Json tasks = Json::array();
  const char* dues[] = {"2026-05-12T10:00:00", "2026-05-07T10:00:00", "2026-05-06T18:00:00", "2026-05-06T09:00:00",
                        "2026-05-20T10:00:00", "2026-05-01T10:00:00", "2026-05-09T10:00:00", "2026-05-06T20:00:00"};
  int minutes[] = {5, 5, 15, 10, 5, 30, 5, 10};
  // Task 5 names a list that is not among the genres. The string from to_string lives until the
  // end of this statement, which is long enough because open_due copies it into the Json.
  for (int k = 0; k < 8; ++k)
    tasks.push_back(open_due(dues[k], minutes[k], k == 5 ? "gone" : "g", std::to_string(k).c_str()));
  const Json out = insights(tasks);
  ASSERT_EQ(out["upcoming"].size(), 6u);
  std::vector<std::string> order;
  for (const auto& u : out["upcoming"]) order.push_back(u["task_id"]);
  // Sorted by due time, overdue first. Tasks 0 and 4, due on 12 and 20 May, come last in that
  // order and are not among the six.
  EXPECT_EQ(order, (std::vector<std::string>{"5", "3", "2", "7", "1", "6"}));
  EXPECT_EQ(out["upcoming"][0], Json({{"task_id", "5"},
                                      {"title", "5"},
                                      {"color", "#8E8E93"},
                                      {"when", "5 days ago"},
                                      {"overdue", true},
                                      {"minutes", 30}}));
  EXPECT_EQ(out["upcoming"][1]["when"], "Today");
  // Due at 09:00 and now is noon, but a task is not overdue on its own due day.
  EXPECT_EQ(out["upcoming"][1]["overdue"], false);
  EXPECT_EQ(out["upcoming"][1]["color"], "#111111");
  // The index points into the tasks as passed in, not into the sorted upcoming list, and an
  // overdue task can be the next one due.
  EXPECT_EQ(out["next_due_index"], 5);
  EXPECT_EQ(out["next_due"], tasks[5]);
  // Due before tomorrow or overdue: 10 minutes at 09:00 beats 15 and 30, and the later 10 at 20:00.
  EXPECT_EQ(out["quick_win_index"], 3);
  EXPECT_EQ(out["quick_win"], tasks[3]);
}

TEST_F(Insights, ExcludedListsAndOnTime) {
  const Json tasks = Json::array({
      done("2026-05-05T10:00:00", 20, "x"),
      {{"completed", true},
       {"completed_at", "2026-05-10T23:00:00"},
       {"due_at", "2026-05-10T09:00:00"},
       {"genre_id", "g"}},
      {{"completed", true},
       {"completed_at", "2026-05-11T00:10:00"},
       {"due_at", "2026-05-10T09:00:00"},
       {"genre_id", "g"}},
      {{"completed", true},
       {"completed_at", "2026-05-04T10:00:00"},
       {"due_at", "2026-05-04T09:30:00"},
       {"genre_id", "g"}},
      {{"completed", true}, {"due_at", "2026-05-04T09:30:00"}, {"minutes", 8}},  // no completion time
  });
  // Excluding list x takes its 20 minutes out of the week's bars and totals only. Its completion
  // on 5 May still feeds the heat, the streak, the lifetime figures and its own list row.
  const Json out = insights(
      tasks, {{"exclude_week_genre_ids", {"x"}}, {"genres", {{{"id", "x"}, {"name", "Home"}}, {{"id", "g"}}}}});
  // The one counted task, completed on 4 May, has no minutes, and missing minutes count as 1.
  EXPECT_EQ(out["week_done_minutes"], 1);
  EXPECT_EQ(out["week"][2]["done_count"], 0);
  EXPECT_EQ(out["heat"][30], 1);
  EXPECT_EQ(out["streak"], 2);
  EXPECT_EQ(out["lifetime_count"], 5);
  // 20 + 1 + 1 + 1 + 8: the task without a completion time belongs to no day but still counts
  // here.
  EXPECT_EQ(out["lifetime_minutes"], 31);
  EXPECT_EQ(out["by_list"][0]["done_minutes"], 20);
  // Only tasks with both a due date and a completion time enter the sample; the first has no due
  // date, the last no completion time.
  EXPECT_EQ(out["on_time_sample"], 3);
  EXPECT_DOUBLE_EQ(out["on_time_rate"].get<double>(), 1.0 / 3.0);
}

TEST_F(Insights, EarlierWeeks) {
  const Json tasks = Json::array({
      {{"created_at", "2026-04-14T10:00:00"}},
      done("2026-04-28T10:00:00", 40),
      done("2026-04-21T10:00:00", 90),
      {{"id", "p"}, {"is_project", true}, {"created_at", "2026-04-08T10:00:00"}},
      {{"parent_id", "p"}, {"created_at", "2026-05-01T10:00:00"}},
  });
  // Takes Json, so a test can pass the number of weeks as text too.
  auto week = [&](Json back) {
    return pure_ok("week_insights", {{"now", kNow}, {"tasks", tasks}, {"genres", Json::array()}, {"weeks_back", back}});
  };
  const Json now_week = week(0);
  EXPECT_EQ(now_week["label"], "This week");
  EXPECT_EQ(now_week["start"], "2026-05-03");
  EXPECT_EQ(now_week["oldest_weeks_back"], 4);  // the split project's creation on 8 April counts
  // Nothing is done yet this week, and the 40 minutes of Tuesday 28 April fall before the cut at
  // Wednesday.
  EXPECT_EQ(now_week["comparison"], Json({"40m behind this time last week. Within reach.", "down"}));
  // Out-of-range values are brought into 0 to oldest_weeks_back instead of being refused: -3
  // becomes 0 here, and 99 becomes 4 below.
  EXPECT_EQ(week(-3)["label"], "This week");

  const Json last = week(1);
  EXPECT_EQ(last["weeks_back"], 1);
  EXPECT_EQ(last["label"], "Last week");
  EXPECT_EQ(last["start"], "2026-04-26");
  // An earlier week is seen from its own end, so none of its bars lies ahead, and its last day
  // must not pass for today.
  for (const auto& bar : last["insights"]["week"]) {
    EXPECT_EQ(bar["is_today"], false);
    EXPECT_EQ(bar["is_future"], false);
  }
  EXPECT_EQ(last["insights"]["best_day"]["is_today"], false);
  EXPECT_EQ(last["insights"]["week_done_minutes"], 40);
  // Seen from the week's end, the week before counts in full: the 90 minutes of 21 April, hence 40
  // - 90 = 50m less.
  EXPECT_EQ(last["insights"]["last_week_to_date_minutes"], 90);
  EXPECT_EQ(last["comparison"], Json({"50m less than the week before.", "down"}));

  const Json two = week("2");
  EXPECT_EQ(two["label"], "Apr 19 to 25");
  const Json far = week(99);
  EXPECT_EQ(far["weeks_back"], 4);
  EXPECT_EQ(far["label"], "Apr 5 to 11");

  // A task without any date gives no history, so there is no week to go back to and the 2 becomes
  // 0.
  const Json none = pure_ok(
      "week_insights", {{"now", kNow}, {"tasks", {{{"minutes", 3}}}}, {"genres", Json::array()}, {"weeks_back", 2}});
  EXPECT_EQ(none["oldest_weeks_back"], 0);
  EXPECT_EQ(none["weeks_back"], 0);
  EXPECT_EQ(pure_ok("first_week_start", {{"now", kNow}, {"tasks", {{{"minutes", 3}}}}}), nullptr);
  // The earliest activity is Wednesday 8 April. With weeks starting on Monday, its week begins on
  // the 6th, not on Sunday the 5th.
  EXPECT_EQ(pure_ok("first_week_start", {{"now", kNow}, {"tasks", tasks}, {"week_start", "mon@09"}}), "2026-04-06");
}

// A value of the wrong type gets the same message as a missing one, as genres given as "g" shows.
// One unreadable created_at fails the whole call rather than skipping that task.
TEST_F(Insights, ArgumentErrors) {
  struct Case {
    const char* command;
    Json args;
    const char* message;
  } cases[] = {
      {"compute_insights", {{"tasks", Json::array()}, {"genres", Json::array()}}, "missing string argument 'now'"},
      {"compute_insights", {{"now", kNow}, {"genres", Json::array()}}, "missing array argument 'tasks'"},
      {"compute_insights", {{"now", kNow}, {"tasks", Json::array()}}, "missing array argument 'genres'"},
      {"week_insights", {{"now", kNow}, {"tasks", Json::array()}, {"genres", "g"}}, "missing array argument 'genres'"},
      {"first_week_start", {{"now", kNow}}, "missing array argument 'tasks'"},
      {"compute_insights",
       {{"now", kNow}, {"tasks", {{{"created_at", "x"}}}}, {"genres", Json::array()}},
       "Invalid isoformat string: 'x'"},
  };
  for (const auto& c : cases) EXPECT_EQ(pure_error(c.command, c.args).text, c.message) << c.args;
}

// Completion days follow the machine's zone, not now's offset.
TEST(InsightsLocalZone, CompletionDaysAcrossTheFallBack) {
  ScopedTz tz("America/New_York");  // clocks go back at 02:00 on 1 November 2026
  const char* now = "2026-11-02T12:00:00-05:00";
  // At now's offset of -05:00 the first completion would read 23:30 on 31 October. Sunday would
  // then be empty and the streak would break at 1 instead of reaching 3.
  const Json tasks = Json::array({
      done("2026-11-01T00:30:00-04:00"),  // 00:30 on the night of the change
      done("2026-10-31T12:00:00-04:00"),
      done("2026-11-02T08:00:00-05:00"),
  });
  const Json out = pure_ok("compute_insights", {{"now", now}, {"tasks", tasks}, {"genres", Json::array()}});
  EXPECT_EQ(out["week"][0]["day"], "2026-11-01");
  EXPECT_EQ(out["week"][0]["done_count"], 1);
  EXPECT_EQ(out["week"][1]["done_count"], 1);
  EXPECT_EQ(out["streak"], 3);
  EXPECT_EQ(out["longest_streak"], 3);
  // The first week comes from the earliest activity read in the zone's offset of that time.
  EXPECT_EQ(pure_ok("first_week_start", {{"now", now}, {"tasks", {done("2026-11-01T03:30:00+00:00")}}}), "2026-10-25");
}

TEST(InsightsLocalZone, SpringForwardStreak) {
  ScopedTz tz("Europe/Berlin");  // clocks go forward at 02:00 on 29 March 2026
  const char* now = "2026-03-30T10:00:00+02:00";
  // Read at now's +02:00, the first completion would move to 00:30 on 29 March, giving Sunday 3
  // completions and a streak of only 2. The day of the change has 23 hours, so days cannot be
  // stepped by adding 24.
  const Json tasks = Json::array({done("2026-03-28T23:30:00+01:00"), done("2026-03-29T00:30:00+01:00"),
                                  done("2026-03-29T23:30:00+02:00"), done("2026-03-30T00:15:00+02:00")});
  const Json out = pure_ok("compute_insights", {{"now", now}, {"tasks", tasks}, {"genres", Json::array()}});
  EXPECT_EQ(out["streak"], 3);
  EXPECT_EQ(out["week"][0]["day"], "2026-03-29");
  EXPECT_EQ(out["week"][0]["done_count"], 2);
  EXPECT_EQ(out["week"][1]["done_count"], 1);
}

// An earlier week's last moment is placed in the machine's zone.
TEST(InsightsLocalZone, EarlierWeekAcrossAChange) {
  ScopedTz tz("Europe/Berlin");
  const char* now = "2026-04-01T10:00:00+02:00";  // Wednesday; the week began on Sunday 29 March
  // 23:30 on 28 March is half an hour before that week ends at +01:00, but would be 00:30 on the
  // 29th at now's +02:00 and drop out of the week. The creation on 10 March takes the history
  // three weeks back, so weeks_back 1 stays in range wherever the completion is placed.
  const Json tasks = Json::array(
      {done("2026-03-28T23:30:00+01:00", 25), {{"created_at", "2026-03-10T10:00:00+01:00"}}});
  const Json out = pure_ok("week_insights",
                           {{"now", now}, {"tasks", tasks}, {"genres", Json::array()}, {"weeks_back", 1}});
  EXPECT_EQ(out["start"], "2026-03-22");
  EXPECT_EQ(out["insights"]["week"][6]["day"], "2026-03-28");
  EXPECT_EQ(out["insights"]["week"][6]["done_minutes"], 25);
}

}  // namespace
}  // namespace orvane
