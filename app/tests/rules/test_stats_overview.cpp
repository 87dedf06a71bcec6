// The overview numbers and the insights record: what each request carries and how the core's
// answer becomes the record.
#include "rules/insights.h"
#include "rules/stats.h"
#include "rules/stats_lean.h"
#include "tests/rules/test_timefmt_support.h"

namespace {

using timefmt_testing::at;
using timefmt_testing::PureRecorder;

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
            "\"completed\": false, \"completed_at\": null, \"parent_id\": \"p1\", \"is_project\": false, "
            "\"title\": \"Caf\\u00e9 \\\"q\\\"\\n\"}, "
            "{\"id\": \"t2\", \"genre_id\": \"a\", \"minutes\": 0, \"due_at\": null, \"completed\": true, "
            "\"completed_at\": \"2025-03-04T08:00:00+00:00\", \"parent_id\": null, \"is_project\": true, "
            "\"title\": \"Title t2\"}]");
  // The object form reads the same text, without the title unless asked.
  EXPECT_FALSE(stats::lean_task(done).contains("title"));
  EXPECT_EQ(stats::lean_task(done, true)["completed_at"], "2025-03-04T08:00:00+00:00");
  // Text that is not UTF-8 is refused, as everywhere at the seam.
  session.title = "bad \xff";
  text.clear();
  EXPECT_THROW(stats::append_lean_task(text, session, true), orvane_core::ValueError);
}

TEST(ComputeOverview, SendsTheLeanTasksTheExclusionAndTheWeekStart) {
  PureRecorder recorder;
  const auto now = at("2025-03-04T10:00:00+00:00");
  for (const auto& excluded : {stats::IdSet{}, stats::IdSet{"b", "a"}}) {
    recorder.clear();
    stats::compute_overview({task("t1", "a", 30)}, now, excluded);
    const corebridge::Json sent = recorder.last_args();
    std::vector<std::string> keys;
    for (const auto& [key, value] : sent.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"tasks", "now", "exclude_week_genre_ids", "week_start"}));
    EXPECT_EQ(sent["tasks"][0], stats::lean_task(task("t1", "a", 30)));
    EXPECT_EQ(sent["now"], "2025-03-04T10:00:00+00:00");
    EXPECT_EQ(sent["exclude_week_genre_ids"].size(), excluded.size());
    EXPECT_EQ(sent["week_start"], "sun@09");
  }
}

TEST(ComputeOverview, ReadsEverySliceAndKeepsItsOwnPercent) {
  const auto now = at("2025-03-04T10:00:00+00:00");
  const auto empty = stats::compute_overview({}, now);
  EXPECT_EQ(empty, models::OverviewStats{});
  EXPECT_EQ(empty.today.percent(), 100);

  const auto o = stats::compute_overview({task("t1", "a", 30, true), task("t2", "a", 90), task("t3", "b", 60)}, now,
                                         {"b"});
  EXPECT_EQ(o.all_time.total_minutes, 180);
  EXPECT_EQ(o.all_time.remaining_minutes, 150);
  EXPECT_EQ(o.open_count, 2);
  EXPECT_EQ(o.completed_today_count, 1);
  EXPECT_EQ(o.today.completed_minutes, 30);
  EXPECT_EQ(o.by_genre.at("a").at("all_remaining"), 90);
}

TEST(ComputeInsights, SendsTitledTasksAndListsAndReadsTheStreak) {
  PureRecorder recorder;
  const auto now = at("2025-03-04T10:00:00+00:00");
  models::Genre genre;
  genre.id = "a";
  genre.name = "School";
  genre.color = "#4A9FFF";
  const auto ins = insights::compute_insights({task("t1", "a", 30, true)}, {genre}, now, {"a"});
  EXPECT_EQ(ins.streak, 1);
  EXPECT_EQ(ins.answer["lifetime_count"], 1);
  const corebridge::Json sent = recorder.last_args();
  std::vector<std::string> keys;
  for (const auto& [key, value] : sent.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"tasks", "genres", "now", "week_start", "exclude_week_genre_ids"}));
  EXPECT_EQ(sent["tasks"][0]["title"], "Title t1");
  EXPECT_EQ(sent["genres"][0], (corebridge::Json{{"id", "a"}, {"name", "School"}, {"color", "#4A9FFF"}}));
  EXPECT_EQ(sent["exclude_week_genre_ids"], corebridge::Json::array({"a"}));

  recorder.fail("compute_insights", ORVANE_ERR_BAD_ARGUMENTS, "bad arguments: missing string argument 'now'");
  EXPECT_THROW(insights::compute_insights({}, {}, now), orvane_core::RuntimeError);
}

}  // namespace
