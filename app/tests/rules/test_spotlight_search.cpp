/*
 * Checks the three parts of the spotlight rules: which actions typed text suggests, the ladder of
 * minutes, and the task search. The first two run tables of inputs through free functions and
 * compare plain values. The search tests build tasks with a small helper, pass them to the search
 * and compare the ids of the results in order, so they pin the ranking as well as the matches.
 * Results are pointers to tasks, so each test keeps its task list in a local variable until the
 * ids have been read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/spotlight_search.h"
#include "rules/timefmt.h"

namespace {

using spotlight::Action;
using spotlight::ACTIONS;

// Bound by position, so the tests rely on the new action standing first in ACTIONS and the search
// action second.
const Action& NEW_ACTION = ACTIONS[0];
const Action& SEARCH_ACTION = ACTIONS[1];

// The text is trimmed and case-folded, then has to be the beginning of an action's name. "new"
// matches and carries nothing on, while "news" goes past the name and "e" only occurs inside one.
// Text that begins no action offers both, search first, and carries the trimmed text with its own
// case and inner blanks.
TEST(SpotlightSuggest, OffersTheActionsTypedTextBegins) {
  struct Case {
    const char* text;
    std::vector<Action> actions;
    const char* carried;
  };
  const Case cases[] = {
      {"", {NEW_ACTION, SEARCH_ACTION}, ""},
      {" \t", {NEW_ACTION, SEARCH_ACTION}, ""},
      {" N ", {NEW_ACTION}, ""},
      {"new", {NEW_ACTION}, ""},
      {"New", {NEW_ACTION}, ""},
      {"SEARCH", {SEARCH_ACTION}, ""},
      {"\u017Fea", {SEARCH_ACTION}, ""},  // long s folds to s
      {"news", {SEARCH_ACTION, NEW_ACTION}, "news"},
      {"searching", {SEARCH_ACTION, NEW_ACTION}, "searching"},
      {"e", {SEARCH_ACTION, NEW_ACTION}, "e"},
      {"  Buy Milk  ", {SEARCH_ACTION, NEW_ACTION}, "Buy Milk"},
      {"\u3000Buy\u00A0Milk\t", {SEARCH_ACTION, NEW_ACTION}, "Buy\u00A0Milk"},
  };
  for (const Case& c : cases) {
    const spotlight::Suggestion got = spotlight::suggest(c.text);
    EXPECT_EQ(got.actions, c.actions) << c.text;
    EXPECT_EQ(got.carried, c.carried) << c.text;
  }
}

// The rungs widen as they climb: 8 steps of 15 minutes up to 120, 4 of 30 up to 240, then 20 of 60
// up to 1440, which makes 32.
TEST(SpotlightLadder, HoldsThirtyTwoRungsFromFifteenMinutesToADay) {
  const std::vector<int> steps = spotlight::minute_steps();
  ASSERT_EQ(steps.size(), 32u);
  EXPECT_EQ(steps, spotlight::STEPS());
  EXPECT_EQ(steps.front(), 15);
  EXPECT_EQ(steps.back(), spotlight::MAX_MINUTES);
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
  // Reaching the end means no two neighbours are equal; with the sorted check, the ladder rises
  // strictly.
  EXPECT_EQ(std::adjacent_find(steps.begin(), steps.end()), steps.end());
  // Above 240 the step is a full hour, so 270 is no rung and 300 is.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), 270), 0);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), 300), 1);
}

// Snapping takes the nearest rung and a tie goes down: 135 lies midway between 120 and 150 and
// gives 120, while 136 gives 150. A step starts from the value itself, not from its snapped rung:
// 50 snaps to 45, goes up to 60 and down to 45. Values beyond either end are held at 15 or 1440.
TEST(SpotlightLadder, SnapsAndStepsAlongTheRungs) {
  struct Case {
    // Wide enough for the last case, which does not fit in a 32-bit int.
    long long minutes;
    int snapped, up, down;
  };
  const Case cases[] = {
      {5, 15, 15, 15},        {15, 15, 30, 15},     {16, 15, 30, 15},       {40, 45, 45, 30},
      {50, 45, 60, 45},       {52, 45, 60, 45},     {53, 60, 60, 45},       {120, 120, 150, 105},
      {135, 120, 150, 120},   {136, 150, 150, 120}, {165, 150, 180, 150},   {225, 210, 240, 210},
      {240, 240, 300, 210},   {270, 240, 300, 240}, {271, 300, 300, 240},   {330, 300, 360, 300},
      {1440, 1440, 1440, 1380}, {2000, 1440, 1440, 1440}, {0, 15, 15, 15},  {-5, 15, 15, 15},
      {9'000'000'000'000LL, 1440, 1440, 1440},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spotlight::snap_minutes(c.minutes), c.snapped) << c.minutes;
    EXPECT_EQ(spotlight::step_minutes(c.minutes, +1), c.up) << c.minutes;
    EXPECT_EQ(spotlight::step_minutes(c.minutes, -1), c.down) << c.minutes;
    // A step of zero is the same as snapping.
    EXPECT_EQ(spotlight::step_minutes(c.minutes, 0), c.snapped) << c.minutes;
  }
  // Larger steps count rungs, not minutes: five up from 15 pass 30, 45, 60 and 75 and stop at 90.
  // A count that runs off the ladder stops at its end.
  EXPECT_EQ(spotlight::step_minutes(15, 5), 90);
  EXPECT_EQ(spotlight::step_minutes(60, -40), 15);
  EXPECT_EQ(spotlight::step_minutes(1380, 40), 1440);
}

// ---- Task search ----------------------------------------------------------------------------

timefmt::AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

models::Task task(const std::string& id, const std::string& title, const std::string& notes = "") {
  models::Task t;
  t.id = id;
  t.title = title;
  t.description = notes;
  return t;
}

// Keeps the order of the results, so comparing the lists also checks the ranking.
std::vector<std::string> ids(const std::vector<const models::Task*>& found) {
  std::vector<std::string> out;
  for (const auto* t : found) out.push_back(t->id);
  return out;
}

// Every word of the query must occur in the shown name or in the notes, in any order, and
// different words may match in different places: "buy oat" finds "Buy bread" through its note. A
// single word may not run from one into the other. Folding turns ß into ss, and a query of blanks
// finds nothing.
TEST(SpotlightSearch, FindsEveryWordInTheShownNameOrTheNotes) {
  models::Task thesis = task("p", "  Thesis ");
  thesis.is_project = true;
  thesis.completed = true;  // lends its name though completed ones are not searched
  models::Task session = task("s", "Project Worktime: Essay");
  // The session shows its project's name, so "thesis" finds it and "essay" does not.
  session.parent_id = "p";
  models::Task orphan = task("o", "Project Worktime: Essay");
  // With no such project in the list the session's own title without the prefix is shown, so
  // "essay" finds this one and "worktime" finds neither.
  orphan.parent_id = "gone";
  models::Task done_milk = task("d", "Buy milk");
  done_milk.completed = true;
  const std::vector<models::Task> tasks{
      task("a", "Buy milk"), task("b", "Buy", "milk"), task("c", "Buy bread", "oat milk"),
      task("e", "Straße"),   thesis, session, orphan, done_milk,
  };
  struct Case {
    const char* query;
    bool completed;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      // Open matches without a due date come by their own folded title: "buy", "buy bread", "buy milk".
      {"MILK buy", false, {"b", "c", "a"}},
      {"buy oat", false, {"c"}},
      {"buy milk", false, {"b", "c", "a"}},
      {"buymilk", false, {}},
      {"ymil", false, {}},  // would span the title and the notes
      {"STRASSE", false, {"e"}},
      {"strasse", false, {"e"}},
      {"thesis", false, {"s"}},
      {"essay", false, {"o"}},
      {"worktime", false, {}},
      {"milk milk", false, {"b", "c", "a"}},
      {"milk", true, {"b", "c", "a", "d"}},
      {"", true, {}},
      {" \t\u3000", true, {}},
      {"m.lk", false, {}},  // literal, never a pattern
  };
  for (const Case& c : cases) EXPECT_EQ(ids(spotlight::search_tasks(tasks, c.query, c.completed)), c.found) << c.query;
}

// Open tasks come first, by due instant, then by folded title, with undated ones last. "A" at
// 12:00+02:00 and "b" at 10:00 UTC are the same instant, so the title decides. Completed tasks
// follow, latest finish first, and one without a finish time comes last.
TEST(SpotlightSearch, OrdersOpenByDueThenTitleAndCompletedByLatestFinish) {
  std::vector<models::Task> tasks;
  auto add = [&](const char* id, const char* title, const char* due, const char* done) {
    models::Task t = task(id, std::string("x ") + title);
    t.title = title;
    // The match comes from the note, which leaves the title free to test the order alone.
    t.description = "x";
    if (due) t.due_at = at(due);
    if (done) {
      t.completed = true;
      t.completed_at = at(done);
    }
    tasks.push_back(t);
  };
  add("done12", "k", nullptr, "2026-03-04T12:00:00+00:00");
  add("b", "b", "2026-03-04T10:00:00+00:00", nullptr);
  add("donenone", "k", nullptr, nullptr);
  // Changes the task just added, so this has to follow its add() directly. The helper sets
  // completed only together with a finish time.
  tasks.back().completed = true;
  add("A", "A", "2026-03-04T12:00:00+02:00", nullptr);  // 10:00 UTC
  add("done15", "k", nullptr, "2026-03-04T15:00:00+00:00");
  add("z", "z", "2026-03-04T09:00:00+00:00", nullptr);
  add("c", "c", nullptr, nullptr);
  add("B", "B", nullptr, nullptr);
  EXPECT_EQ(ids(spotlight::search_tasks(tasks, "x", true)),
            (std::vector<std::string>{"z", "A", "b", "B", "c", "done15", "done12", "donenone"}));
}

// In UTF-16 the bold A starts with the surrogate D835, which is below FF5A, so comparing code
// units would reverse the expected order.
TEST(SpotlightSearch, ComparesTitlesByCodePointAndStopsAtTheLimit) {
  // U+FF5A (fullwidth z) sorts before U+1D400 (bold A), though UTF-16 order says otherwise.
  const std::vector<models::Task> pair{task("bold", "\U0001D400 x"), task("wide", "\uFF5A x")};
  EXPECT_EQ(ids(spotlight::search_tasks(pair, "x", false)), (std::vector<std::string>{"wide", "bold"}));

  std::vector<models::Task> many;
  // Three-digit numbers make text order equal to number order, so the expected first and last ids
  // can be read off directly.
  for (int i = 0; i < 60; ++i) many.push_back(task("t" + std::to_string(100 + i), "task " + std::to_string(100 + i)));
  models::Task done = task("done", "task done");
  done.completed = true;
  many.push_back(done);
  // Of 61 matches the default limit keeps 50, t100 to t149. The completed task ranks behind all 60
  // open ones and is cut.
  const auto found = spotlight::search_tasks(many, "task", true);
  ASSERT_EQ(found.size(), 50u);
  EXPECT_EQ(found.front()->id, "t100");
  EXPECT_EQ(found.back()->id, "t149");
  // A limit of 0 means no results, not no limit.
  EXPECT_TRUE(spotlight::search_tasks(many, "task", true, 0).empty());
}

}  // namespace
