// A project family's cards, counted the way the board counts them, and a project's figures on
// both the core's path and in process.
#include <gtest/gtest.h>

#include "rules/stats.h"
#include "rules/task_families.h"
#include "tests/rules/test_timefmt_support.h"

namespace {

// Tests of how a family of tasks is counted on the board and how a project's figures add up. The
// factory builds small in-memory tasks, linked by parent_id alone, and the tests hand them as
// plain lists to shown_count and project_progress. The progress checks run once per path, so both
// have to give the same numbers.
models::Task make(const std::string& id, bool completed, const std::optional<std::string>& parent = {},
                  bool project = false, std::int64_t minutes = 60) {
  models::Task t;
  t.id = id;
  t.completed = completed;
  // Set for completed tasks alone, so an open task carries no completion time.
  if (completed) t.completed_at = timefmt_testing::at("2026-03-04T10:00:00+00:00");
  t.parent_id = parent;
  t.is_project = project;
  t.minutes = minutes;
  return t;
}

TEST(TaskFamilies, EveryProjectLeftOnShowCountsOnce) {
  struct Case {
    const char* name;
    std::vector<models::Task> tasks;
    bool hide_completed;
    std::size_t count;
  };
  // The third row hides both sessions, so the project itself gives the 1. In the last row x names
  // a parent that is not in the list and still counts beside p.
  const std::vector<Case> cases = {
      {"open project: its sessions stand for it",
       {make("p", false, {}, true), make("s1", false, "p"), make("s2", true, "p")},
       false,
       2},
      {"completed sessions hidden: one still open",
       {make("p", false, {}, true), make("s1", false, "p"), make("s2", true, "p")},
       true,
       1},
      {"every session hidden: the project shows",
       {make("p", false, {}, true), make("s1", true, "p"), make("s2", true, "p")},
       true,
       1},
      {"completed project keeps its card", {make("p", true, {}, true), make("s1", true, "p")}, false, 2},
      {"project without sessions", {make("p", false, {}, true), make("x", false, "elsewhere")}, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(task_families::shown_count(c.tasks, c.hide_completed), c.count);
  }
  // A folded completed project leaves its sessions out.
  const std::vector<models::Task> folded = {make("p", true, {}, true), make("s1", false, "p"), make("s2", true, "p")};
  // The folded set names p, so even the open s1 drops out and 1 of the 3 tasks is left.
  EXPECT_EQ(task_families::shown_count(folded, false, {"p"}), 1u);
}

TEST(ProjectProgress, FromTheSessionsOnBothPaths) {
  // The 90 minutes matter only when there are no sessions; with them the total is 30 + 90 = 120,
  // and 30 of 120 gives the 25. Counting x, which belongs to q, would add 500.
  const models::Task project = make("p", false, {}, true, 90);
  const std::vector<models::Task> all = {project, make("s1", true, "p", false, 30), make("s2", false, "p", false, 90),
                                         make("x", true, "q", false, 500)};
  // These point into all, which must stay alive and unresized while they are used.
  const std::vector<const models::Task*> sessions = {&all[1], &all[2]};
  timefmt_testing::on_both_paths([&](const char*) {
    const stats::ProjectProgress expected{25, 30, 120, 90, 1, 2};
    EXPECT_EQ(stats::project_progress(project, &all), expected);
    EXPECT_EQ(stats::project_progress(project, nullptr, &sessions), expected);
    // Without sessions the project stands for itself.
    EXPECT_EQ(stats::project_progress(project), (stats::ProjectProgress{0, 0, 90, 90, 0, 0}));
  });
}

}  // namespace
