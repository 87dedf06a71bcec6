// The shared records' own rules: percentages, task kinds and the two task filters.
#include <gtest/gtest.h>

#include <vector>

#include "seam/models.h"

namespace {

// `iso` has to be a text that parse_iso accepts, since the result is dereferenced directly.
timefmt::AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

TEST(SliceStats, PercentRoundsHalfUpAndCountsAnEmptySliceAsDone) {
  struct Case {
    std::int64_t done, total, percent;
  } cases[] = {{0, 0, 100}, {5, 0, 100}, {0, -3, 100}, {1, 3, 33},  {2, 3, 67},
               {1, 2, 50},  {1, 200, 1}, {1, 201, 0},  {3, 2, 150}, {0, 7, 0}};
  // A total of zero or less counts as 100, even with nothing done. Halves go up: 1/200 is 0.5
  // percent and gives 1, 1/201 is about 0.498 and gives 0. Nothing is capped, so 3/2 gives 150.
  for (const auto& c : cases) {
    models::SliceStats s{.completed_minutes = c.done, .total_minutes = c.total};
    EXPECT_EQ(s.percent(), c.percent) << c.done << "/" << c.total;
  }
}

TEST(TaskRecord, DefaultsAndKinds) {
  int clock_reads = 0;
  // The counting clock refers to a local variable, so the previous clock is kept here and put back
  // before the checks.
  timefmt::ClockFn previous = timefmt::set_clock([&clock_reads] {
    ++clock_reads;
    return timefmt::SysMicros{};
  });
  models::Task a{.id = "a", .genre_id = "g", .title = "t"};
  std::vector<models::Task> many(1000);
  timefmt::set_clock(std::move(previous));
  EXPECT_EQ(clock_reads, 0);  // building records asks no clock
  EXPECT_EQ(a.description, "");
  EXPECT_EQ(a.minutes, 30);
  EXPECT_FALSE(a.due_at);
  // The counting clock would also have given the epoch; the count of zero above is what shows that
  // this is a fixed default.
  EXPECT_EQ(timefmt::to_iso(a.created_at), "1970-01-01T00:00:00+00:00");
  EXPECT_TRUE(a.is_regular());

  struct Case {
    bool is_project;
    std::optional<std::string> parent;
    bool session, regular;
  } cases[] = {{false, std::nullopt, false, true},
               {false, "", false, true},
               {false, "p", true, false},
               {true, std::nullopt, false, false}};
  // An empty parent id counts as no parent, so that task stays regular. A project is neither kind,
  // which is why both answers are checked for each row.
  for (const auto& c : cases) {
    models::Task t{.id = "x", .genre_id = "g", .title = "t", .is_project = c.is_project, .parent_id = c.parent};
    EXPECT_EQ(t.is_work_session(), c.session);
    EXPECT_EQ(t.is_regular(), c.regular);
  }
}

TEST(WorkSessionsFor, DatedFirstThenUndatedWithTiesBySortOrderThenCreation) {
  auto session = [](const char* id, const char* parent, const char* due, std::int64_t sort, const char* created) {
    return models::Task{.id = id,
                        .genre_id = "g",
                        .title = id,
                        .due_at = due ? std::optional(at(due)) : std::nullopt,
                        .created_at = at(created),
                        .sort_order = sort,
                        .parent_id = std::string(parent)};
  };
  // The input order works against the expected one. "early-b" comes before "early-a" and was
  // created a day earlier, so only its higher sort order can put it second; "undated-low" has the
  // lowest sort order in the list yet follows the dated tasks. "undated-x" and "undated-y" tie on
  // date, sort order and creation, and keep their input order.
  std::vector<models::Task> tasks = {
      session("undated-low", "p", nullptr, -5, "2026-01-01T00:00:00+00:00"),
      session("late", "p", "2026-02-03T10:00:00+00:00", 9, "2026-01-01T00:00:00+00:00"),
      session("other", "q", "2026-01-01T10:00:00+00:00", 0, "2026-01-01T00:00:00+00:00"),
      session("early-b", "p", "2026-02-01T11:00:00+01:00", 2, "2026-01-01T00:00:00+00:00"),
      session("early-a", "p", "2026-02-01T10:00:00+00:00", 1, "2026-01-02T00:00:00+00:00"),
      session("undated-x", "p", nullptr, 3, "2026-01-01T00:00:00+00:00"),
      session("undated-y", "p", nullptr, 3, "2026-01-01T00:00:00+00:00"),
  };
  const auto before = tasks;
  std::vector<std::string> ids;
  for (const auto& t : models::work_sessions_for(tasks, "p")) ids.push_back(t.id);
  // early-b (10:00 UTC) and early-a (10:00 UTC) denote the same instant: sort order decides.
  EXPECT_EQ(ids, (std::vector<std::string>{"early-a", "early-b", "late", "undated-low", "undated-x", "undated-y"}));
  EXPECT_EQ(tasks, before);
}

TEST(TasksForStats, CountsAProjectThroughItsSessionsOnly) {
  models::Task project{.id = "p", .genre_id = "g", .title = "P", .is_project = true};
  models::Task lonely{.id = "q", .genre_id = "g", .title = "Q", .is_project = true};
  models::Task s1{.id = "s1", .genre_id = "g", .title = "1", .parent_id = "p"};
  models::Task s2{.id = "s2", .genre_id = "g", .title = "2", .parent_id = "p"};
  // Both its id and its parent id are empty: it must stay a regular task rather than count as its
  // own session.
  models::Task regular{.id = "", .genre_id = "g", .title = "empty id", .parent_id = ""};
  auto ids = [](const std::vector<models::Task>& v) {
    std::vector<std::string> out;
    for (const auto& t : v) out.push_back(t.id);
    return out;
  };
  // The project comes before its sessions, so it can only be dropped by looking at the whole list
  // first.
  EXPECT_EQ(ids(models::tasks_for_stats({project, s1, s2})), (std::vector<std::string>{"s1", "s2"}));
  EXPECT_EQ(ids(models::tasks_for_stats({project})), (std::vector<std::string>{"p"}));
  EXPECT_EQ(ids(models::tasks_for_stats({lonely, regular, s1, project})), (std::vector<std::string>{"q", "", "s1"}));
}

TEST(Records, ReadableTextForm) {
  models::Genre g{.id = "g", .name = "School", .color = "#4A9FFF", .sort_order = 1};
  // Absent values print as None and booleans as False, with texts in single quotes; the fields
  // left out above show their defaults.
  EXPECT_EQ(models::to_string(g),
            "Genre(id='g', name='School', color='#4A9FFF', sort_order=1, window_open=False, win_x=None, win_y=None, "
            "win_w=None, win_h=None)");
  EXPECT_EQ(models::GENRE_PALETTE.front(), "#4A9FFF");
  EXPECT_EQ(models::GENRE_PALETTE.back(), "#AED581");
}

}  // namespace
