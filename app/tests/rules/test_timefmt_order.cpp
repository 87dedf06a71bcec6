// Ordering task lists by due date, on the core path and in process alike.
#include <gtest/gtest.h>

#include <map>

#include "rules/timefmt_order.h"
#include "tests/rules/test_timefmt_support.h"

namespace {

using namespace timefmt_testing;

// Checks sort_by_due: the order it gives, when it calls the optional due callback and what it
// sends to the core. Each test writes its tasks as rows of ISO text, tasks_of turns them into
// models::Task in the same order, and ids flattens a sorted list into one string for comparison.
// The order checks run on both paths; the last test reads the recorded command. Input order
// matters, because ties must keep it.
struct Spec {
  const char* id;
  std::optional<const char*> due;
  const char* created;
  bool completed = false;
  std::optional<const char*> completed_at = std::nullopt;
};

std::vector<models::Task> tasks_of(const std::vector<Spec>& specs) {
  std::vector<models::Task> out;
  for (const Spec& s : specs) {
    models::Task t;
    t.id = s.id;
    // An absent due or completion time stays unset, since the sort treats a missing time as a case
    // of its own.
    if (s.due) t.due_at = at(*s.due);
    t.created_at = at(s.created);
    t.completed = s.completed;
    if (s.completed_at) t.completed_at = at(*s.completed_at);
    out.push_back(t);
  }
  return out;
}

// Joins the ids with single spaces, so one comparison covers both membership and order and a
// failure prints the whole sequence.
std::string ids(const std::vector<models::Task>& tasks) {
  std::string out;
  for (const auto& t : tasks) out += (out.empty() ? "" : " ") + t.id;
  return out;
}

// Open undated tasks come first by creation, then open dated ones by the instant of their due,
// then completed ones by completion time, with a missing completion time last. tomorrow and
// tomorrow-twin are both due at 08:00 UTC; the twin was created a year earlier and still stays
// second, so creation does not break ties between dated tasks.
TEST(TimefmtOrder, UndatedThenByDueThenCompletedStableOnTies) {
  const auto tasks = tasks_of({
      {"done-late", "2026-03-01T09:00:00+01:00", "2026-01-01T00:00:00+01:00", true, "2026-03-05T10:00:00+01:00"},
      {"tomorrow", "2026-03-03T09:00:00+01:00", "2026-01-01T00:00:00+01:00"},
      {"undated-new", std::nullopt, "2026-02-10T00:00:00+01:00"},
      {"done-undated", std::nullopt, "2026-01-01T00:00:00+01:00", true, std::nullopt},
      {"overdue", "2026-02-20T09:00:00+01:00", "2026-01-01T00:00:00+01:00"},
      // 07:00 UTC comes before 07:30 UTC whatever the offsets say.
      {"nine-plus2", "2026-03-04T09:00:00+02:00", "2026-01-01T00:00:00+01:00"},
      {"eight30-plus1", "2026-03-04T08:30:00+01:00", "2026-01-01T00:00:00+01:00"},
      {"undated-old", std::nullopt, "2026-01-05T00:00:00+01:00"},
      {"done-early", std::nullopt, "2026-01-01T00:00:00+01:00", true, "2026-02-01T10:00:00+01:00"},
      {"tomorrow-twin", "2026-03-03T08:00:00+00:00", "2025-01-01T00:00:00+01:00"},  // same instant as tomorrow
      {"done-early-twin", std::nullopt, "2026-01-01T00:00:00+01:00", true, "2026-02-01T09:00:00+00:00"},
  });
  on_both_paths([&](const char*) {
    EXPECT_EQ(ids(timefmt::sort_by_due(tasks)),
              "undated-old undated-new overdue tomorrow tomorrow-twin nine-plus2 eight30-plus1 done-early "
              "done-early-twin done-late done-undated");
    EXPECT_TRUE(timefmt::sort_by_due({}).empty());
  });
}

// The callback's answer replaces the stored due, even when it is empty. own-due-ignored therefore
// sorts as undated and comes first, undated follows with 15 January, and project comes next with 1
// February instead of its own 1 March.
TEST(TimefmtOrder, DueOfReplacesTheDueOfOpenTasksAndIsNeverAskedAboutCompletedOnes) {
  const auto tasks = tasks_of({
      {"project", "2026-03-01T09:00:00+01:00", "2026-01-03T00:00:00+01:00"},
      {"done", "2026-01-01T09:00:00+01:00", "2026-01-01T00:00:00+01:00", true, "2026-01-02T00:00:00+01:00"},
      {"own-due-ignored", "2026-01-01T09:00:00+01:00", "2026-01-02T00:00:00+01:00"},
      {"undated", std::nullopt, "2026-01-04T00:00:00+01:00"},
  });
  const std::map<std::string, std::optional<const char*>> given = {{"project", "2026-02-01T09:00:00+01:00"},
                                                                   {"own-due-ignored", std::nullopt},
                                                                   {"undated", "2026-01-15T09:00:00+01:00"}};
  on_both_paths([&](const char*) {
    // Declared inside the check so that each path starts with an empty record.
    std::vector<std::string> asked;
    auto sorted = timefmt::sort_by_due(tasks, [&](const models::Task& t) -> std::optional<timefmt::AwareDateTime> {
      asked.push_back(t.id);
      // The map has no entry for done, so at() throws if the sort asks about the completed task.
      auto due = given.at(t.id);
      return due ? std::optional(at(*due)) : std::nullopt;
    });
    EXPECT_EQ(ids(sorted), "own-due-ignored undated project done");
    // Each open task is asked about once, in input order.
    EXPECT_EQ(asked, (std::vector<std::string>{"project", "own-due-ignored", "undated"}));
  });
}

TEST(TimefmtOrder, SendsOneCommandWithTheReferenceTimeAtTheLocalOffset) {
  ScopedTz tz("Europe/Berlin");
  ScopedClock clock("2026-07-01T12:00:00Z");
  PureRecorder pure;
  const auto tasks = tasks_of({{"a", std::nullopt, "2026-01-01T00:00:00+01:00"},
                               {"b", "2026-03-03T09:00:00+01:00", "2026-01-01T00:00:00+01:00"}});
  timefmt::sort_by_due(tasks, [](const models::Task& t) { return t.due_at; });
  ASSERT_EQ(pure.methods(), std::vector<std::string>{"sort_by_due"});
  const auto args = pure.last_args();
  // The date is a fixed reference and only its offset varies. It is +02:00 because the clock
  // stands in July, although January 2000 was at +01:00 in Berlin.
  EXPECT_EQ(args["now"], "2000-01-01T00:00:00+02:00");
  // dues lines up with tasks by position, with null for a task that has no due.
  EXPECT_EQ(args["dues"], corebridge::Json::parse(R"([null, "2026-03-03T09:00:00+01:00"])"));
  // Each row holds only the times its state is ordered by.
  EXPECT_EQ(args["tasks"], corebridge::Json::parse(R"([{"completed": false, "created_at": "2026-01-01T00:00:00+01:00"},
      {"completed": false}])"));
  // Without a callback the due travels inside the row of each open dated task and no dues list is
  // sent. The completed task c has a due as well, but its row carries only completed_at, the time
  // it is ordered by.
  timefmt::sort_by_due(tasks_of({{"a", std::nullopt, "2026-01-01T00:00:00+01:00"},
                                 {"b", "2026-03-03T09:00:00+01:00", "2026-01-01T00:00:00+01:00"},
                                 {"c", "2026-03-03T09:00:00+01:00", "2026-01-01T00:00:00+01:00", true,
                                  "2026-01-02T00:00:00+01:00"}}));
  EXPECT_EQ(pure.last_args()["tasks"], corebridge::Json::parse(R"([
      {"completed": false, "created_at": "2026-01-01T00:00:00+01:00"},
      {"completed": false, "due_at": "2026-03-03T09:00:00+01:00"},
      {"completed": true, "completed_at": "2026-01-02T00:00:00+01:00"}])"));
  EXPECT_FALSE(pure.last_args().contains("dues"));
}

}  // namespace
