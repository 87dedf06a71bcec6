/*
 * Checks the arithmetic that places lists on the board and the number a column shows for its list.
 * The plan cases feed list counts, a room height and a card height straight to the planner, with
 * no widget involved, while the count cases push tasks through a real column and read back both
 * its number and its label. Card density is state shared by the whole program, so the case that
 * changes it also puts it back.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "tests/views/tasks/board_test_support.h"
#include "views/tasks/board_plan.h"
#include "views/tasks/task_card_text.h"

namespace {

using board::GridColumn;
using board::Plan;
using Counts = std::vector<std::pair<std::string, std::int64_t>>;

// Counts go in board order as list name and number of cards. The expected plan is a row of
// columns, each holding its list names and whether it is tall.
struct PlanCase {
  const char* name;
  Counts counts;
  int height;
  int card;
  Plan plan;
};

// In the worked example C needs 118 + 5 * 80 = 518, past the 450 limit, so it stands alone. A
// needs 198, and D's 278 would push the stack with A and B over 600.
TEST(AdaptivePlan, PlacesListsByTheirNeeds) {
  const std::vector<PlanCase> cases = {
      {"worked example",
       {{"A", 1}, {"B", 0}, {"C", 5}, {"D", 2}},
       600,
       80,
       {{{"A", "B"}, false}, {{"C"}, true}, {{"D"}, false}}},
      // 118 + 4 * 83 = 450: exactly three quarters of the room is tall.
      {"card 83 makes four cards tall", {{"A", 4}}, 600, 83, {{{"A"}, true}}},
      // 295 + 10 + 295 = 600 fills the room exactly and still stacks.
      {"stack filled exactly", {{"A", 3}, {"B", 3}}, 600, 59, {{{"A", "B"}, false}}},
      {"one card over makes two stacks", {{"A", 3}, {"B", 4}}, 600, 59, {{{"A"}, false}, {{"B"}, false}}},
      {"height 0 makes every list tall", {{"A", 0}, {"B", 2}}, 0, 80, {{{"A"}, true}, {{"B"}, true}}},
      {"a negative count is none", {{"A", -7}, {"B", 0}}, 600, 80, {{{"A", "B"}, false}}},
      {"a tall list leaves the stack open",
       {{"A", 0}, {"B", 9}, {"C", 0}},
       600,
       80,
       {{{"A", "C"}, false}, {{"B"}, true}}},
      {"no lists", {}, 600, 80, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(board::adaptive_plan(c.counts, c.height, c.card), c.plan) << c.name;
}

TEST(AdaptivePlan, CardHeightFollowsTheDensity) {
  task_card::set_density("compact");
  EXPECT_EQ(board::plan_card_height(), 56);
  // Clearing the density gives the default height and keeps "compact" from reaching later tests.
  task_card::set_density(std::nullopt);
  EXPECT_EQ(board::plan_card_height(), 80);
}

// The column's count is the family rule's: an open planned project counts as its sessions.
TEST(ColumnCount, CountsTheCardsTheListShows) {
  using board_test::task;
  auto project = task("p", "A");
  project.is_project = true;
  auto session = [](const char* id, bool done) {
    auto t = task(id, "A", done);
    t.parent_id = "p";
    return t;
  };
  struct Case {
    const char* name;
    std::vector<models::Task> tasks;
    bool hide_completed;
    std::int64_t count;
  };
  const std::vector<Case> cases = {
      {"open project, two open sessions", {project, session("s1", false), session("s2", false)}, false, 2},
      {"completed project beside its sessions",
       {[&] {
          // Changes a copy, so the other cases keep the open project.
          auto p = project;
          p.completed = true;
          return p;
        }(),
        session("s1", false), session("s2", false)},
       false,
       3},
      {"hidden completed sessions leave the project's own card",
       {project, session("s1", true), session("s2", true)},
       true,
       1},
      {"hidden completed plain task", {task("a", "A"), task("b", "A", true)}, true, 1},
  };
  // One column serves all cases, so each set_tasks must fully replace the count before it.
  board::GenreColumn column(board_test::genre("A"), board_test::parts());
  for (const auto& c : cases) {
    column.set_tasks(c.tasks, c.hide_completed);
    EXPECT_EQ(column.count(), c.count) << c.name;
    EXPECT_EQ(column.count_label()->text(), QString::number(c.count)) << c.name;
  }
}

}  // namespace
