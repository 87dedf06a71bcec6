/*
 * Runs the wrap commands by name with JSON arguments and compares their JSON answers. The first
 * tests fix the moments at which a week or month wrap begins, and the later ones feed task lists
 * through those windows to check counts, minutes, best days and overdue work. Because the current
 * moment is passed in as an argument, the expected dates can be written out. Many tasks sit
 * exactly on a window's edge, so moving one by a minute can change several totals.
 */
#include "core/rules/wrap.h"

#include <gtest/gtest.h>

#include "pure_support.h"

namespace orvane {
namespace {

using testing::pure_error;
using testing::pure_ok;

TEST(WrapTimes, WeekMoments) {
  struct Case {
    const char* now;
    const char* week_start;
    const char* start;
    const char* next;
    const char* label;
  } cases[] = {
      {"2026-12-13T08:59:00+01:00", "", "2026-12-06T09:00:00+01:00", "2026-12-13T09:00:00+01:00", "2026-12-06T09"},
      {"2026-12-13T09:00:00+01:00", "", "2026-12-13T09:00:00+01:00", "2026-12-20T09:00:00+01:00", "2026-12-13T09"},
      {"2026-12-16T20:00:00+01:00", "sun@12", "2026-12-13T12:00:00+01:00", "2026-12-20T12:00:00+01:00",
       "2026-12-13T12"},
      {"2026-12-14T05:00:00-05:00", "mon@06", "2026-12-07T06:00:00-05:00", "2026-12-14T06:00:00-05:00",
       "2026-12-07T06"},
      {"2026-12-31T23:00:00+00:00", "mon@06", "2026-12-28T06:00:00+00:00", "2027-01-04T06:00:00+00:00",
       "2026-12-28T06"},
  };
  // A week includes its own start moment: at 08:59 on Sunday 13 December the start is still 6
  // December, at 09:00 it is the 13th. Likewise, Monday 14 December at 05:00 is before mon@06 and
  // belongs to the week of the 7th. The label is the start's date and hour, without minutes or
  // offset.
  for (const auto& c : cases) {
    const Json out = pure_ok("wrap_times", {{"now", c.now}, {"week_start", c.week_start}});
    EXPECT_EQ(out, Json({{"start", c.start}, {"next_start", c.next}, {"week", c.label}})) << c.now;
  }
}

TEST(WrapTimes, MonthMoments) {
  struct Case {
    const char* now;
    const char* month;
    const char* start;
    const char* next;
  } cases[] = {
      {"2026-12-01T08:00:00+01:00", "2026-10", "2026-11-01T09:00:00+01:00", "2026-12-01T09:00:00+01:00"},
      {"2026-12-01T09:00:00+01:00", "2026-11", "2026-12-01T09:00:00+01:00", "2027-01-01T09:00:00+01:00"},
      {"2027-01-01T08:59:59+01:00", "2026-11", "2026-12-01T09:00:00+01:00", "2027-01-01T09:00:00+01:00"},
      {"2027-01-20T10:00:00+01:00", "2026-12", "2027-01-01T09:00:00+01:00", "2027-02-01T09:00:00+01:00"},
  };
  // The month named is the one that had ended by start, not the one now falls in. On 1 December at
  // 08:00 the latest start is still 1 November at 09:00, so the answer is October; an hour later
  // it becomes November.
  for (const auto& c : cases)
    EXPECT_EQ(pure_ok("month_times", {{"now", c.now}}),
              Json({{"month", c.month}, {"start", c.start}, {"next_start", c.next}}))
        << c.now;
  // Only the hour of week_start matters for months, as 1 December 2026 is a Tuesday, not a Monday.
  // At 06:30 the 06:00 start has passed, whereas a 09:00 start would still give October.
  EXPECT_EQ(pure_ok("month_times", {{"now", "2026-12-01T06:30:00+01:00"}, {"week_start", "mon@06"}})["month"],
            "2026-11");
}

// The week wrap at Sunday 13 December 2026, 09:00.
const char* kWrapNow = "2026-12-13T10:00:00+00:00";

// Given fields replace the defaults, so a row that names no minutes adds 10 to the totals, and one
// that names no list belongs to g.
Json task(Json fields) {
  Json t = {{"minutes", 10}, {"genre_id", "g"}};
  t.update(fields);
  return t;
}

TEST(WeekWrap, LastAndNextWeek) {
  // S is the wrap's start, 13 December 09:00, S7 is seven days earlier and N seven days later.
  // Windows include their start and leave out their end. A due time of midnight stands for the
  // whole day and is placed at 09:00, which puts the task due on the 13th exactly on S and so
  // inside the coming week.
  const Json tasks = Json::array({
      task({{"completed", true}, {"completed_at", "2026-12-13T09:00:00"}}),  // exactly at S: not last week
      task({{"completed", true}, {"completed_at", "2026-12-06T09:00:00"}, {"minutes", 0}}),  // exactly at S7: done
      task({{"completed", true}, {"completed_at", "2026-12-08T12:00:00"}, {"minutes", 30}, {"genre_id", "a"}}),
      task({{"completed", true}, {"completed_at", "2026-12-09T12:00:00"}, {"minutes", 50}, {"genre_id", "b"}}),
      task({{"completed", true}, {"completed_at", "2026-12-10T12:00:00"}, {"minutes", 50}, {"genre_id", "c"}}),
      task({{"completed", true}, {"completed_at", "2026-12-10T13:00:00"}, {"minutes", 10}, {"genre_id", "d"}}),
      task({{"completed", true}, {"completed_at", "2026-12-01T12:00:00"}, {"minutes", 70}}),  // the week before
      task({{"completed", true}}),                                                            // no completion time
      task({{"due_at", "2026-12-13T00:00:00"}, {"minutes", 20}}),  // whole day on the wrap day: due next
      task({{"due_at", "2026-12-10T15:00:00"}}),                   // missed and overdue
      task({{"due_at", "2026-12-14T09:30:00"}, {"minutes", 5000000}}),
      task({{"due_at", "2026-12-13T09:45:00"}, {"minutes", 15}}),  // timed and past now: overdue
      task({{"due_at", "2026-12-20T09:00:00"}}),                   // the whole-day due point 09:00 is N: not due
      task({{"due_at", "2026-12-20T08:00:00"}, {"minutes", 25}}),
      task(Json::object()),
  });
  // The odd entries, a numeric color, a missing color and a bare string in place of an object,
  // must not make the command fail.
  const Json genres = {{{"id", "a"}, {"name", "A"}, {"color", "#a"}},
                       {{"id", "b"}, {"name", "B"}, {"color", 5}},
                       {{"id", "c"}, {"name", "C"}},
                       "ignored"};
  const Json out = pure_ok("week_wrap", {{"now", kWrapNow}, {"tasks", tasks}, {"genres", genres}});
  EXPECT_EQ(out["start"], "2026-12-13T09:00:00+00:00");
  EXPECT_EQ(out["week"], "2026-12-13T09");
  const Json& last = out["last"];
  EXPECT_EQ(last["from"], "2026-12-06");
  EXPECT_EQ(last["to"], "2026-12-13");
  EXPECT_EQ(last["done_count"], 5);
  // The minutes are 0, 30, 50, 50 and 10, which add up to 140; the expected 141 shows that a task
  // with 0 minutes counts as 1.
  EXPECT_EQ(last["done_minutes"], 141);
  // Work was finished on the 6th, 8th, 9th and 10th; the two tasks of the 10th make one active
  // day.
  EXPECT_EQ(last["active_days"], 4);
  EXPECT_EQ(last["missed_count"], 1);
  EXPECT_EQ(last["previous_minutes"], 70);
  // Thursday's two tasks, 50 + 10, beat Wednesday's single 50.
  EXPECT_EQ(last["best_day"], Json({{"label", "Thu"}, {"day", "2026-12-10"}, {"minutes", 60}}));
  // Rows run from most minutes to least, with b ahead of c on their tie at 50. Lists d, with 10
  // minutes, and g, with 1, are left out, so the answer stops at three rows.
  EXPECT_EQ(last["by_list"], Json::array({{{"genre_id", "b"}, {"name", "B"}, {"color", ""}, {"minutes", 50}},
                                          {{"genre_id", "c"}, {"name", "C"}, {"color", ""}, {"minutes", 50}},
                                          {{"genre_id", "a"}, {"name", "A"}, {"color", "#a"}, {"minutes", 30}}}));
  const Json& next = out["next"];
  EXPECT_EQ(next["from"], "2026-12-13");
  EXPECT_EQ(next["to"], "2026-12-20");
  EXPECT_EQ(next["due_count"], 3);
  // The task of 5000000 minutes is capped at 1000000 before it is added, and the same cap shows in
  // the busiest day.
  EXPECT_EQ(next["due_minutes"], 20 + 1000000 + 25);
  EXPECT_EQ(next["busiest_day"], Json({{"label", "Mon"}, {"day", "2026-12-14"}, {"minutes", 1000000}}));
  // These are the task due on the 10th and the one timed 09:45 on the 13th, which is past now at
  // 10:00. The whole-day task of the 13th is not overdue while its day lasts.
  EXPECT_EQ(next["overdue_count"], 2);
  // Only open tasks count here; the completed rows have no due time either.
  EXPECT_EQ(next["undated_count"], 1);
}

TEST(WeekWrap, SplitProjectsAndUnknownLists) {
  const Json tasks = Json::array({
      task({{"id", "p"}, {"is_project", true}, {"completed", true}, {"completed_at", "2026-12-08T12:00:00"}}),
      task({{"parent_id", "p"}, {"completed", true}, {"completed_at", "2026-12-08T12:00:00"}, {"genre_id", "zz"}}),
  });
  const Json out = pure_ok("week_wrap", {{"now", kWrapNow}, {"tasks", tasks}, {"genres", Json::array()}});
  // The project and its session are both completed in the window, but only the session is counted,
  // or the same work would appear twice.
  EXPECT_EQ(out["last"]["done_count"], 1);
  // A list id that is absent from genres still gets a row, so its minutes are not lost.
  EXPECT_EQ(out["last"]["by_list"], Json::array({{{"genre_id", "zz"}, {"name", ""}, {"color", ""}, {"minutes", 10}}}));
  EXPECT_EQ(out["next"]["busiest_day"], nullptr);
}

TEST(MonthWrap, DaysStreaksAndTheMonthBefore) {
  // Unlike the week, the month's tasks are cut at midnight and not at the 09:00 start: the one
  // completed on 1 December at 08:00 is already outside November.
  const Json tasks = Json::array({
      task({{"completed", true}, {"completed_at", "2026-11-03T10:00:00"}}),
      task({{"completed", true}, {"completed_at", "2026-11-04T10:00:00"}, {"minutes", 40}}),
      task({{"completed", true}, {"completed_at", "2026-11-05T10:00:00"}}),
      task({{"completed", true}, {"completed_at", "2026-11-07T10:00:00"}, {"minutes", 40}}),
      task({{"completed", true}, {"completed_at", "2026-10-31T23:00:00"}, {"minutes", 5}}),
      task({{"completed", true}, {"completed_at", "2026-12-01T08:00:00"}}),  // after the month
      task({{"due_at", "2026-11-30T09:00:00"}}),
      task({{"due_at", "2026-12-01T00:00:00"}}),
      task(Json::object()),
  });
  const Json out = pure_ok("month_wrap",
                           {{"now", "2026-12-01T10:00:00+00:00"}, {"tasks", tasks}, {"genres", Json::array()}});
  EXPECT_EQ(out["month"], "2026-11");
  EXPECT_EQ(out["label"], "November 2026");
  EXPECT_EQ(out["from"], "2026-11-01");
  EXPECT_EQ(out["to"], "2026-12-01");
  EXPECT_EQ(out["days"], 30);
  // Stops the test before the indexing below could run past a short array.
  ASSERT_EQ(out["daily"].size(), 30u);
  // The array counts from zero, so index 3 is 4 November and index 5 is the 6th, a day without
  // work.
  EXPECT_EQ(out["daily"][3], 40);
  EXPECT_EQ(out["daily"][5], 0);
  EXPECT_EQ(out["active_days"], 4);
  // The 3rd, 4th and 5th form the streak; the empty 6th cuts off the 7th.
  EXPECT_EQ(out["longest_streak"], 3);
  EXPECT_EQ(out["done_count"], 4);
  EXPECT_EQ(out["done_minutes"], 100);
  // The 4th and the 7th tie at 40 minutes, and the earlier day wins.
  EXPECT_EQ(out["best_day"]["day"], "2026-11-04");
  EXPECT_EQ(out["missed_count"], 1);
  EXPECT_EQ(out["previous_count"], 1);
  EXPECT_EQ(out["previous_minutes"], 5);
  EXPECT_EQ(out["start"], "2026-12-01T09:00:00+00:00");
  EXPECT_EQ(out["next_start"], "2027-01-01T09:00:00+00:00");
  // January wraps December, with the year before's November as the month before.
  const Json jan = pure_ok("month_wrap",
                           {{"now", "2027-01-05T10:00:00+00:00"}, {"tasks", tasks}, {"genres", Json::array()}});
  EXPECT_EQ(jan["label"], "December 2026");
  EXPECT_EQ(jan["days"], 31);
  // The same four November tasks that were the month's own count above now serve as the month
  // before.
  EXPECT_EQ(jan["previous_count"], 4);
}

TEST(Wrap, ArgumentErrors) {
  struct Case {
    const char* command;
    Json args;
    ErrorKind kind;
    const char* message;
  } cases[] = {
      {"wrap_times", Json::object(), ErrorKind::BadArguments, "missing string argument 'now'"},
      {"month_times", {{"now", 5}}, ErrorKind::BadArguments, "missing string argument 'now'"},
      {"week_wrap",
       {{"now", kWrapNow}, {"genres", Json::array()}},
       ErrorKind::BadArguments,
       "missing array argument 'tasks'"},
      {"month_wrap",
       {{"now", kWrapNow}, {"tasks", Json::array()}},
       ErrorKind::BadArguments,
       "missing array argument 'genres'"},
      {"week_wrap",
       {{"now", "0001-01-02T10:00:00"}, {"tasks", Json::array()}, {"genres", Json::array()}},
       ErrorKind::Value,
       "date value out of range"},
      {"month_wrap",
       {{"now", "9999-12-15T10:00:00"}, {"tasks", Json::array()}, {"genres", Json::array()}},
       ErrorKind::Value,
       "date value out of range"},
  };
  // A now of the wrong type is reported as missing, just like an absent one. The last two rows
  // leave the supported years: the week holding 2 January of year 1 starts before that year, and
  // the month start after December 9999 falls in year 10000.
  for (const auto& c : cases) {
    auto e = pure_error(c.command, c.args);
    EXPECT_EQ(e.kind, c.kind) << c.args;
    EXPECT_EQ(e.text, c.message) << c.args;
  }
}

}  // namespace
}  // namespace orvane
