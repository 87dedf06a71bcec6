// Work-session names and numbers, on the core path and the in-process path alike.
#include <gtest/gtest.h>

#include "rules/projects.h"
#include "seam/corebridge.h"

namespace {

using namespace date::literals;
using models::Task;
using timefmt::AwareDateTime;

// The parse result is dereferenced without a check, so every literal passed here has to parse.
AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

// Every task gets the same created_at, so creation time can decide an order only where a test
// overwrites it.
Task task(const char* id, const char* title, std::optional<std::string> parent = std::nullopt) {
  Task t;
  t.id = id;
  t.title = title;
  t.parent_id = std::move(parent);
  t.created_at = at("2026-01-01T08:00:00+00:00");
  return t;
}

const std::string P(projects::WORKTIME_PREFIX);

// The prefix is looked for at the very start before any trimming, and its case counts. A leading
// blank therefore hides it: " " + P + "Essay" loses only the blank. What remains is trimmed, and a
// blank or missing title becomes "Project".
TEST(Projects, SessionNameStripsThePrefixOnceAndOnlyAtTheStart) {
  struct Case {
    std::optional<std::string> title;
    std::string name;
  } cases[] = {
      {P + "Essay", "Essay"},
      {P + "   ", "Project"},
      {std::nullopt, "Project"},
      {"", "Project"},
      {"  Essay \t", "Essay"},
      {"project worktime: Essay", "project worktime: Essay"},
      {" " + P + "Essay", P + "Essay"},
      {P + P + "Essay", P + "Essay"},
      {P + "\u00A0Caf\u00E9\u2003", "Caf\u00E9"},  // Unicode blanks trimmed too
  };
  for (const auto& c : cases) EXPECT_EQ(projects::session_name(c.title), c.name) << c.title.value_or("<none>");
}

TEST(Projects, WorktimeTitleIsTheSameOnBothPaths) {
  struct Case {
    std::optional<std::string> name;
    std::string title;
  } cases[] = {
      {std::nullopt, P + "Project"},        {"", P + "Project"}, {"   ", P + "Project"}, {"  Essay ", P + "Essay"},
      {"\u2003Caf\u00E9", P + "Caf\u00E9"},
  };
  for (const char* mode : {"core", "twin"}) {
    // Held in a named variable so that it lives through the inner loop; a discarded temporary
    // would be gone before the first check.
    auto scope = corebridge::force(mode);
    for (const auto& c : cases) EXPECT_EQ(projects::worktime_title(c.name), c.title) << mode;
  }
}

TEST(Projects, ShownTitlePrefersTheProjectsCurrentTitle) {
  const Task regular = task("r", "  Read  ");
  // The temporary string behind c_str() lives until the whole declaration is done, and task() has
  // copied the text by then.
  const Task session = task("s", (P + "Old name").c_str(), "p");
  projects::TasksById known{{"p", task("p", "  New name ")}};
  projects::TasksById blank{{"p", task("p", "   ")}};
  projects::TasksById other{{"q", task("q", "Other")}};
  projects::TasksById empty;

  EXPECT_EQ(projects::shown_title(regular, &known), "  Read  ");
  EXPECT_EQ(projects::shown_title(session, &known), "New name");
  // A project whose title is blank lends no name, so the session falls back to its own title
  // without the prefix.
  EXPECT_EQ(projects::shown_title(session, &blank), "Old name");
  EXPECT_EQ(projects::shown_title(session, &other), "Old name");
  EXPECT_EQ(projects::shown_title(session, &empty), "Old name");
  EXPECT_EQ(projects::shown_title(session), "Old name");
  // An empty parent id counts as no parent: the title comes back untouched, blanks included, as
  // for a regular task.
  Task empty_parent = task("e", "  Plain ", "");
  EXPECT_EQ(projects::shown_title(empty_parent, &known), "  Plain ");
}

TEST(Projects, SessionDaysNumbersEachProjectsSessions) {
  EXPECT_TRUE(projects::session_days({}).empty());

  Task mon = task("mon", "a", "p"), wed = task("wed", "b", "p"), never = task("never", "c", "p");
  mon.due_at = at("2026-03-02T09:00:00+01:00");
  wed.due_at = at("2026-03-04T09:00:00+01:00");
  wed.completed = true;  // finished sessions keep their number and count
  // The parent id matches no task in the list, yet the session is still numbered, as 1 of 1.
  Task lone = task("lone", "d", "absent");
  Task same1 = task("same1", "e", "q"), same2 = task("same2", "f", "q"), same3 = task("same3", "g", "q");
  // Iterating over pointers makes the due date land on the three tasks themselves, not on copies.
  for (Task* t : {&same1, &same2, &same3}) t->due_at = at("2026-03-05T09:00:00+01:00");
  // With equal due dates the lower sort_order comes first, so same2 leads. The tie at 2 goes to
  // the earlier created_at, which puts same3 before same1.
  same1.sort_order = 2;
  same2.sort_order = 1;
  same3.sort_order = 2;
  same3.created_at = at("2025-12-01T08:00:00+00:00");  // created earlier than same1
  // The list is shuffled on purpose, so the numbers can only come from sorting. Tasks without a
  // parent get no entry.
  const std::vector<Task> tasks = {never, task("p", "Project"), wed, same1, lone, mon, same2, same3, task("x", "x")};

  const projects::SessionDays expected = {{"mon", {1, 3}},   {"wed", {2, 3}},   {"never", {3, 3}}, {"lone", {1, 1}},
                                          {"same2", {1, 3}}, {"same3", {2, 3}}, {"same1", {3, 3}}};
  EXPECT_EQ(projects::session_days(tasks), expected);
}

// Converting 00:30 at +01:00 to -05:00 would give 18:30 on the 20th. Relabelling keeps the written
// date, the 21st, and sets midnight in the new zone.
TEST(Projects, DayRelabelsWithoutConverting) {
  const AwareDateTime d = projects::_day(at("2026-12-21T00:30:00+01:00"), timefmt::FixedZone{-5 * 3600, {}});
  EXPECT_EQ(timefmt::to_iso(d), "2026-12-21T00:00:00-05:00");
  EXPECT_EQ(projects::_dates({2026_y / 12 / 24, 2026_y / 1 / 2}),
            (std::vector<std::string>{"2026-01-02", "2026-12-24"}));
  EXPECT_TRUE(projects::_dates({}).empty());
}

}  // namespace
