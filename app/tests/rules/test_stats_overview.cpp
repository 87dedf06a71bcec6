// The lean tasks, the overview numbers and project progress: what each request carries and how
// the core's answer becomes the record.
#include <functional>

#include "rules/stats.h"
#include "rules/stats_lean.h"
#include "tests/rules/test_timefmt_support.h"

namespace {

using timefmt_testing::at;
using timefmt_testing::PureRecorder;

// A finished task is completed on 4 March at 08:00, the same day as the "now" of the overview
// tests, so it counts as completed today.
models::Task task(const std::string& id, const std::string& genre, std::int64_t minutes, bool done = false) {
  models::Task t;
  t.id = id;
  t.genre_id = genre;
  t.title = "Title " + id;
  t.minutes = minutes;
  t.completed = done;
  t.created_at = at("2025-03-01T09:00:00+00:00");
  if (done) t.completed_at = at("2025-03-04T08:00:00+00:00");
  return t;
}

TEST(LeanTask, IsWrittenInItsFixedShape) {
  models::Task session = task("s1", "g\u00e9", 45);
  session.title = "Caf\u00e9 \"q\"\n";
  session.parent_id = "p1";
  session.due_at = at("2025-03-05T17:30:00+01:00");
  models::Task done = task("t2", "a", 0, true);
  done.is_project = true;
  std::string text;
  stats::append_lean_tasks(text, {session, done}, true);
  EXPECT_EQ(text,
            "[{\"id\": \"s1\", \"genre_id\": \"g\\u00e9\", \"minutes\": 45, \"due_at\": \"2025-03-05T17:30:00+01:00\", "
            "\"parent_id\": \"p1\", \"title\": \"Caf\\u00e9 \\\"q\\\"\\n\"}, "
            "{\"id\": \"t2\", \"genre_id\": \"a\", \"minutes\": 0, \"completed\": true, "
            "\"completed_at\": \"2025-03-04T08:00:00+00:00\", \"is_project\": true, \"title\": \"Title t2\"}]");
  // The object form holds every member, null and false ones too, and the title only when asked.
  EXPECT_EQ(stats::lean_task(done)["parent_id"], nullptr);
  // The title is left out unless the second argument asks for it.
  EXPECT_FALSE(stats::lean_task(done).contains("title"));
  EXPECT_EQ(stats::lean_task(done, true)["completed_at"], "2025-03-04T08:00:00+00:00");
  // Text that is not UTF-8 is refused, as everywhere at the seam.
  session.title = "bad \xff";
  // The append functions add to the end of the string, so the earlier text is cleared first.
  text.clear();
  // The byte 0xFF can never occur in UTF-8, so the title cannot be written as JSON text.
  EXPECT_THROW(stats::append_lean_task(text, session, true), orvane_core::ValueError);
}

// A kept task writes the lean text of the task it was kept from, whatever it held before.
TEST(LeanTask, KeptFieldsWriteTheSameText) {
  models::Task session = task("s1", "g\u00e9", 45);
  session.title = "Caf\u00e9 \"q\"";
  session.parent_id = "p1";
  session.due_at = at("2025-03-05T17:30:00+01:00");
  // Never part of the lean text, so keeping or dropping it makes no difference to the comparison.
  session.description = "a long note the lean object leaves out";
  models::Task project = task("p1", "a", 600, true);
  project.is_project = true;
  project.created_at = at("2024-12-31T23:59:59.5-05:00");
  // Empty genre, negative minutes and no optional fields: written over a fuller task, this shows
  // whether old values are really cleared.
  models::Task plain = task("t3", "", -5);
  plain.strikes = 3;
  plain.sort_order = 9;
  const std::vector<models::Task> tasks{session, project, plain};
  for (const auto& original : tasks) {
    // Three originals over four earlier contents make 12 pairs. A field copied only when set would
    // let the project's completed_at survive under the plain task and change its text.
    for (const auto& before : {models::Task{}, session, project, plain}) {
      models::Task kept = before;
      stats::keep_lean_fields(kept, original);
      std::string want, got;
      // Both optional parts are switched on, so the comparison covers as many fields as the lean
      // text can hold.
      stats::append_lean_task(want, original, true, true);
      stats::append_lean_task(got, kept, true, true);
      EXPECT_EQ(got, want) << original.id << " over " << before.id;
    }
  }
}

// Looks at the request rather than the numbers. The key order is checked too, and the week start
// "sun@09" is sent although the caller names none.
TEST(ComputeOverview, SendsTheLeanTasksTheExclusionAndTheWeekStart) {
  PureRecorder recorder;
  const auto now = at("2025-03-04T10:00:00+00:00");
  for (const auto& excluded : {stats::IdSet{}, stats::IdSet{"b", "a"}}) {
    // Drops the previous round's call, so last_args() belongs to this one.
    recorder.clear();
    stats::compute_overview({task("t1", "a", 30)}, now, excluded);
    const corebridge::Json sent = recorder.last_args();
    std::vector<std::string> keys;
    for (const auto& [key, value] : sent.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"tasks", "now", "exclude_week_genre_ids", "week_start"}));
    // The text leaves out what the core reads as absent anyway.
    corebridge::Json written = stats::lean_task(task("t1", "a", 30));
    // The object form also holds null and false members; they are removed here to match the
    // shorter text that is sent.
    for (const char* absent : {"due_at", "completed", "completed_at", "parent_id", "is_project"}) written.erase(absent);
    EXPECT_EQ(sent["tasks"][0], written);
    EXPECT_EQ(sent["now"], "2025-03-04T10:00:00+00:00");
    EXPECT_EQ(sent["exclude_week_genre_ids"].size(), excluded.size());
    EXPECT_EQ(sent["week_start"], "sun@09");
  }
}

// With nothing planned for today the percentage is 100, not 0, and the whole record equals a
// default one.
TEST(ComputeOverview, ReadsEverySliceAndKeepsItsOwnPercent) {
  const auto now = at("2025-03-04T10:00:00+00:00");
  const auto empty = stats::compute_overview({}, now);
  EXPECT_EQ(empty, models::OverviewStats{});
  EXPECT_EQ(empty.today.percent(), 100);

  // Task t1 is done with 30 minutes, t2 and t3 are open with 90 and 60, so the total is 180 and
  // 150 remain. Genre b is excluded from the week only: its 60 minutes still count in the all-time
  // figures.
  const auto o = stats::compute_overview({task("t1", "a", 30, true), task("t2", "a", 90), task("t3", "b", 60)}, now,
                                         {"b"});
  EXPECT_EQ(o.all_time.total_minutes, 180);
  EXPECT_EQ(o.all_time.remaining_minutes, 150);
  EXPECT_EQ(o.open_count, 2);
  EXPECT_EQ(o.completed_today_count, 1);
  EXPECT_EQ(o.today.completed_minutes, 30);
  EXPECT_EQ(o.by_genre.at("a").at("all_remaining"), 90);
}

// One writing of the tasks serves command after command, a failed one too: each sends the tasks
// and its own members only, and answers what a writing of its own would.
TEST(ComputeOverview, TasksWrittenOnceServeEveryCommandInTurn) {
  const auto now = at("2025-03-04T10:00:00+00:00");
  const std::vector<models::Task> tasks{task("t1", "a", 30, true), task("t2", "a", 90), task("t3", "b", 60)};
  // Written once, before the loop, and then used for all six commands below.
  const stats::StatsTasks lean = stats::stats_tasks(tasks, std::string("sun@09"));
  for (const auto& excluded : {stats::IdSet{"b"}, stats::IdSet{}, stats::IdSet{"a"}}) {
    {
      // Kept in a block of its own, so the made-up failure ends with it and the next command gets
      // a real answer.
      PureRecorder failing;
      failing.fail("compute_overview", ORVANE_ERR_VALUE, "refused");
      EXPECT_THROW(stats::compute_overview_from(lean, now, excluded), orvane_core::ValueError);
    }
    // Declared outside the block because both are read after the recorder is gone.
    corebridge::Json sent;
    models::OverviewStats got;
    {
      PureRecorder recorder;
      got = stats::compute_overview_from(lean, now, excluded);
      sent = recorder.last_args();
    }
    // This call writes the tasks afresh, so equality shows that the shared text has lost nothing,
    // not even after the refused command.
    EXPECT_EQ(got, stats::compute_overview(tasks, now, excluded));
    std::vector<std::string> keys;
    for (const auto& [key, value] : sent.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"tasks", "now", "exclude_week_genre_ids", "week_start"}));
    EXPECT_EQ(sent["tasks"].size(), 3u);
    EXPECT_EQ(sent["exclude_week_genre_ids"].size(), excluded.size());
  }
}

// The reader is strict: unknown keys, missing required slices and wrong types are all refused with
// a TypeError. A missing month is the exception and reads as an empty slice.
TEST(ComputeOverview, RefusesAnAnswerThatIsNoOverview) {
  PureRecorder recorder;
  const auto now = at("2025-03-04T10:00:00+00:00");
  // The core's genuine answer is fetched before any canned one is set. Each case then differs from
  // a valid answer in just one point, so a refusal can only come from that change.
  const corebridge::Json real = corebridge::call_pure_text(
      "compute_overview", R"({"tasks": [], "now": "2025-03-04T10:00:00+00:00", "week_start": "sun@09"})");
  struct Case {
    const char* name;
    std::function<void(corebridge::Json&)> change;
    // Marks the one case that must be accepted.
    bool month_empty;
  };
  const std::vector<Case> cases = {
      {"an unknown key", [](corebridge::Json& a) { a["nope"] = 1; }, false},
      {"an unknown slice key", [](corebridge::Json& a) { a["week"]["nope"] = 1; }, false},
      {"no today", [](corebridge::Json& a) { a.erase("today"); }, false},
      {"no by_genre", [](corebridge::Json& a) { a.erase("by_genre"); }, false},
      {"a text for a count", [](corebridge::Json& a) { a["open_count"] = "3"; }, false},
      {"no month: an empty slice", [](corebridge::Json& a) { a.erase("month"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so the changes do not add up.
    corebridge::Json answer = real;
    c.change(answer);
    recorder.answer("compute_overview", answer.dump());
    if (c.month_empty) {
      EXPECT_EQ(stats::compute_overview({}, now).month, models::SliceStats{});
    } else {
      EXPECT_THROW(stats::compute_overview({}, now), orvane_core::TypeError);
    }
  }
}

models::Task session_of(const std::string& id, const std::string& project, std::int64_t minutes, bool done) {
  models::Task t = task(id, "a", minutes, done);
  t.parent_id = project;
  return t;
}

// The three sessions of p hold 30 done, 30 and 60, so 30 of 120 minutes give 25 percent, with 90
// left and 1 of 3 sessions finished. The project's own 90 minutes are not used once it has
// sessions. Task x belongs to another project and t to none, so neither is sent.
TEST(ProjectProgress, SendsTheProjectAndItsSessionsWithoutIds) {
  PureRecorder recorder;
  models::Task project = task("p", "a", 90);
  project.is_project = true;
  const std::vector<models::Task> all = {project, session_of("s1", "p", 30, true), session_of("x", "q", 500, true),
                                         session_of("s2", "p", 30, false), session_of("s3", "p", 60, false),
                                         task("t", "a", 45)};
  EXPECT_EQ(stats::project_progress(project, &all), (stats::ProjectProgress{25, 30, 120, 90, 1, 3}));
  EXPECT_EQ(recorder.last_args().dump(),
            R"({"project":{"id":"p","minutes":90,"completed":false},"sessions":[{"minutes":30,"completed":true},)"
            R"({"minutes":30,"completed":false},{"minutes":60,"completed":false}]})");
  // Sessions given, even none, are the sessions: the project's own figures then.
  const std::vector<const models::Task*> none;
  // An empty list is not the same as a null one: it stops the search through all, which would have
  // found three sessions.
  EXPECT_EQ(stats::project_progress(project, &all, &none), (stats::ProjectProgress{0, 0, 90, 90, 0, 0}));
  EXPECT_EQ(recorder.last_args()["sessions"], corebridge::Json::array());
  EXPECT_EQ(stats::project_progress(project), (stats::ProjectProgress{0, 0, 90, 90, 0, 0}));
  EXPECT_EQ(recorder.last_args()["sessions"], corebridge::Json::array());
}

// Every answer here is valid JSON but not a progress record: one key too many, total_sessions
// missing, a fractional percent, and an array in place of an object.
TEST(ProjectProgress, RefusesAnAnswerThatIsNoProgress) {
  PureRecorder recorder;
  const models::Task project = task("p", "a", 90);
  for (const char* answer :
       {R"({"percent": 0, "completed_minutes": 0, "total_minutes": 90, "remaining_minutes": 90,
            "completed_sessions": 0, "total_sessions": 0, "extra": 1})",
        R"({"percent": 0, "completed_minutes": 0, "total_minutes": 90, "remaining_minutes": 90,
            "completed_sessions": 0})",
        R"({"percent": 0.5, "completed_minutes": 0, "total_minutes": 90, "remaining_minutes": 90,
            "completed_sessions": 0, "total_sessions": 0})",
        "[]"}) {
    SCOPED_TRACE(answer);
    // Each canned answer replaces the one before, so one recorder serves all the rounds.
    recorder.answer("project_progress", answer);
    EXPECT_THROW(stats::project_progress(project), orvane_core::TypeError);
  }
}

}  // namespace
