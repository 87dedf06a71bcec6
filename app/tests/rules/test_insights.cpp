// The insights record: what its request carries, how the core's answer becomes the record, work
// sessions named by their project, and the sentences around the numbers.
#include <functional>

#include "rules/insights.h"
#include "rules/stats.h"
#include "rules/stats_lean.h"
#include "tests/rules/test_timefmt_support.h"

namespace {

using namespace date::literals;
using corebridge::Json;
using timefmt_testing::at;
using timefmt_testing::PureRecorder;
using timefmt_testing::ScopedClock;
using timefmt_testing::ScopedPrefs;
using timefmt_testing::ScopedTz;

// Checks both directions of the insights calls: the request built from tasks, lists and
// preferences, and the record read from the answer. Most reading tests take the well-formed
// `answer()`, change one part and pass it to `read()`, which scripts it on a PureRecorder before
// calling compute_insights. Where no answer is scripted, the call still gives a real result, and
// the recorder serves to look at what was sent. The last tests cover the sentences made from the
// numbers.
models::Task task(const std::string& id, const std::string& title = "", std::optional<std::string> parent = {}) {
  models::Task t;
  t.id = id;
  t.genre_id = "a";
  // An empty title is replaced, so a task without a title cannot be made here; the request test
  // relies on "Title t1".
  t.title = title.empty() ? "Title " + id : title;
  // Left out, the parent is absent; an empty std::string gives a parent that is present but empty,
  // a case of its own further down.
  t.parent_id = std::move(parent);
  t.created_at = at("2025-03-01T09:00:00+00:00");
  return t;
}

// Name and colour follow from the id alone, so that a test can spell out the sent list in full.
models::Genre genre(const std::string& id) {
  models::Genre g;
  g.id = id;
  g.name = "List " + id;
  g.color = "#4A9FFF";
  return g;
}

// The label is "Tue" whatever the day, so nothing may be concluded from it about the date.
Json bar(const std::string& day, bool today = false) {
  return Json{{"day", day},           {"label", "Tue"},      {"done_minutes", 30},   {"done_count", 1},
              {"planned_minutes", 0}, {"is_today", today},   {"is_future", false}};
}

// An answer of the core's shape, two bars long, for the reader's cases to change.
Json answer() {
  // Each call builds a new object, so a case can change or erase members without touching the next
  // one. The percent of 99 disagrees with its row's 1 and 7 minutes on purpose, and heat holds a
  // null beside a 0 so that the two must stay apart.
  return Json{{"week", Json::array({bar("2025-03-03"), bar("2025-03-04", true)})},
              {"week_done_minutes", 60},
              {"week_done_count", 2},
              {"last_week_to_date_minutes", 20},
              {"best_day", bar("2025-03-04", true)},
              {"streak", 4},
              {"longest_streak", 9},
              {"active_days_14", 5},
              {"heat", Json::array({1, 0, nullptr})},
              {"lifetime_minutes", 600},
              {"lifetime_count", 12},
              {"on_time_rate", 0.75},
              {"on_time_sample", 8},
              {"avg_task_minutes", 50},
              {"by_list",
               Json::array({Json{{"genre_id", "a"}, {"name", "School"}, {"color", "#fff"}, {"done_minutes", 1},
                                 {"todo_minutes", 7}, {"open_count", 2}, {"overdue_count", 1}, {"percent", 99}}})},
              {"upcoming", Json::array()},
              {"quick_win", nullptr},
              {"quick_win_index", nullptr},
              {"next_due", nullptr},
              {"next_due_index", nullptr}};
}

// Has exactly the members a row needs; the refusal cases add one to it.
Json upcoming(const std::string& task_id, const std::string& title) {
  return Json{{"task_id", task_id}, {"title", title},   {"color", "#fff"},
              {"when", "Today"},    {"overdue", false}, {"minutes", 30}};
}

// The same day as the bar that `answer()` marks as today.
const auto kNow = at("2025-03-04T10:00:00+00:00");

// The answer must be scripted before the call that uses it. It is scripted anew on each read, so
// one recorder can serve several answers in a row.
insights::Insights read(PureRecorder& recorder, const Json& a, const std::vector<models::Task>& tasks = {}) {
  recorder.answer("compute_insights", a.dump());
  return insights::compute_insights(tasks, {}, kNow);
}

TEST(Insights, AnEmptyRecordHoldsNothing) {
  const insights::Insights empty;
  EXPECT_TRUE(empty.week.empty() && empty.heat.empty() && empty.by_list.empty() && empty.upcoming.empty());
  // With no bars there is nothing to point to, so the best day is null and not an empty bar.
  EXPECT_EQ(empty.best_day(), nullptr);
  EXPECT_FALSE(empty.on_time_rate || empty.quick_win || empty.next_due);
  EXPECT_EQ(empty.streak + empty.lifetime_minutes + empty.avg_task_minutes, 0);
  EXPECT_EQ(insights::STREAK_MILESTONES.front(), 3);
  EXPECT_EQ(insights::STREAK_MILESTONES.back(), 365);
}

TEST(Insights, ListRowPercentRoundsHalfToEven) {
  struct Case {
    std::int64_t done, todo;
    std::optional<std::int64_t> percent;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0, std::nullopt}, {30, 0, 100}, {0, 45, 0}, {1, 7, 12}, {3, 5, 38}, {1, 2, 33}, {2, 1, 67}, {1, 299, 0},
           {1, 199, 0}, {3, 197, 2}}) {
    insights::ListRow row;
    row.done_minutes = c.done;
    row.todo_minutes = c.todo;
    EXPECT_EQ(row.percent(), c.percent) << c.done << " / " << c.todo;
  }
  // The percentage is worked out when asked for: after done goes from 1 to 7 it is 7 of 14, not
  // the earlier 12.
  insights::ListRow row;
  row.done_minutes = 1;
  row.todo_minutes = 7;
  row.done_minutes = 7;
  EXPECT_EQ(row.percent(), 50);
}

TEST(Insights, ReadsEveryFieldOfTheAnswer) {
  PureRecorder recorder;
  const insights::Insights ins = read(recorder, answer());
  ASSERT_EQ(ins.week.size(), 2u);
  // The second bar is compared whole, so a mix-up of two fields of the same type shows.
  EXPECT_EQ(ins.week[1], (insights::DayBar{2025_y / 3 / 4, "Tue", 30, 1, 0, true, false}));
  EXPECT_EQ(ins.week_done_minutes, 60);
  EXPECT_EQ(ins.last_week_to_date_minutes, 20);
  EXPECT_EQ(ins.longest_streak, 9);
  EXPECT_EQ(ins.heat, (std::vector<std::optional<std::int64_t>>{1, 0, std::nullopt}));
  EXPECT_EQ(ins.on_time_rate, 0.75);
  EXPECT_EQ(ins.avg_task_minutes, 50);
  ASSERT_EQ(ins.by_list.size(), 1u);
  EXPECT_EQ(ins.by_list[0].percent(), 12);  // the core's 99 is dropped
}

TEST(Insights, TheBestDayIsABarOfTheWeek) {
  PureRecorder recorder;
  insights::Insights ins = read(recorder, answer());
  // Addresses are compared: the best day must be the bar inside `week`, not an equal one, so that
  // a change to the bar is seen through it.
  ASSERT_EQ(ins.best_day(), &ins.week[1]);
  ins.week[1].is_today = false;  // as the page clears an earlier week's
  EXPECT_FALSE(ins.best_day()->is_today);
  // A copy must point into its own week; a pointer copied from the original would lead back to the
  // original's bars.
  const insights::Insights copy = ins;
  EXPECT_EQ(copy.best_day(), &copy.week[1]);

  // No best day results from a date that matches no bar, from null and from an empty object; none
  // of these is an error.
  for (const Json& best : {bar("2025-03-09"), Json(nullptr), Json::object()}) {
    SCOPED_TRACE(best.dump());
    Json a = answer();
    a["best_day"] = best;
    EXPECT_EQ(read(recorder, a).best_day(), nullptr);
  }
}

TEST(Insights, PositionsNameTheCallersTasks) {
  PureRecorder recorder;
  models::Task project = task("p");
  project.is_project = true;
  // Positions count in this list as passed, projects and subtasks alike: 2 is "s2" and 0 is the
  // project. The answer's own quick_win and next_due are null, so the tasks can come from the
  // positions alone.
  const std::vector<models::Task> tasks = {project, task("s1", "", "p"), task("s2", "", "p")};
  Json a = answer();
  a["quick_win_index"] = 2;
  a["next_due_index"] = 0;
  const insights::Insights ins = read(recorder, a, tasks);
  EXPECT_EQ(ins.quick_win, tasks[2]);
  EXPECT_EQ(ins.next_due, tasks[0]);

  struct Case {
    Json position;
    bool value_error;
  };
  // With three tasks, 3 is the first position past the end. A whole number out of range is a value
  // error, and -1 does not count from the end; a fraction or a text is a type error, even "2",
  // which would be in range as a number.
  for (const Case& c : std::vector<Case>{{-1, true}, {3, true}, {99, true}, {1.5, false}, {"2", false}}) {
    SCOPED_TRACE(c.position.dump());
    a["quick_win_index"] = c.position;
    try {
      read(recorder, a, tasks);
      // Reached when nothing was thrown, which would mean that the bad position was accepted.
      ADD_FAILURE() << "read";
    } catch (const orvane_core::CoreException& e) {
      EXPECT_EQ(dynamic_cast<const orvane_core::ValueError*>(&e) != nullptr, c.value_error);
      EXPECT_EQ(dynamic_cast<const orvane_core::TypeError*>(&e) != nullptr, !c.value_error);
      EXPECT_NE(std::string(e.what()).find("quick_win_index"), std::string::npos) << e.what();
    }
  }
}

TEST(Insights, RefusesAnAnswerThatIsNoRecordNamingTheKey) {
  PureRecorder recorder;
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    std::string kind;  // "key", "type" or "value"
    std::string named;
  };
  // The kind depends on the level: a key missing from the answer itself is a key error, while a
  // missing or extra member of a row is a type error. A day of the right type that is no plain
  // date is a value error, such as February 30 or a date with a time. The message has to contain
  // the last column, so that the culprit can be found.
  const std::vector<Case> cases = {
      {"an extra key in a day", [](Json& a) { a["week"][0]["extra"] = 1; }, "type", "extra"},
      {"a day without its date", [](Json& a) { a["week"][0].erase("day"); }, "type", "day"},
      {"a day that is no date", [](Json& a) { a["week"][0]["day"] = "2025-02-30"; }, "value", "2025-02-30"},
      {"a day with a time", [](Json& a) { a["week"][0]["day"] = "2025-03-03T00:00"; }, "value", "day"},
      {"the best day no date", [](Json& a) { a["best_day"]["day"] = "someday"; }, "value", "someday"},
      {"no heat", [](Json& a) { a.erase("heat"); }, "key", "heat"},
      {"no streak", [](Json& a) { a.erase("streak"); }, "key", "streak"},
      {"a text for a count", [](Json& a) { a["lifetime_count"] = "12"; }, "type", "lifetime_count"},
      {"a list row without a name", [](Json& a) { a["by_list"][0].erase("name"); }, "type", "name"},
      {"an upcoming row without minutes", [](Json& a) { a["upcoming"] = Json::array({Json{{"task_id", "t"}}}); },
       "type", "title"},
      {"an upcoming row with an extra key",
       [](Json& a) {
         Json row = upcoming("t", "x");
         row["due_at"] = nullptr;
         a["upcoming"] = Json::array({row});
       },
       "type", "due_at"},
      {"no answer object", [](Json& a) { a = Json::array(); }, "type", "object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new answer for each case, so that the changes do not add up.
    Json a = answer();
    c.change(a);
    try {
      read(recorder, a);
      ADD_FAILURE() << "read";
    } catch (const orvane_core::KeyError& e) {
      EXPECT_EQ(c.kind, "key");
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    } catch (const orvane_core::TypeError& e) {
      EXPECT_EQ(c.kind, "type");
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    } catch (const orvane_core::ValueError& e) {
      EXPECT_EQ(c.kind, "value");
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

TEST(Insights, SendsFiveKeysInOrderReadingTheWeekStartEachTime) {
  PureRecorder recorder;
  // Held in an optional so that one set of preferences can end and another begin within the test.
  std::optional<ScopedPrefs> prefs;
  prefs.emplace(std::initializer_list<std::pair<const std::string, std::string>>{{"week_start", "mon@07"}});
  insights::compute_insights({task("t1")}, {genre("a")}, kNow);
  Json sent = recorder.last_args();
  std::vector<std::string> keys;
  // Collected in the order sent, so the comparison below fails on a changed order as well as on a
  // missing key.
  for (const auto& [key, value] : sent.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"tasks", "genres", "now", "week_start", "exclude_week_genre_ids"}));
  EXPECT_EQ(sent["tasks"][0]["title"], "Title t1");
  EXPECT_EQ(sent["genres"][0], (Json{{"id", "a"}, {"name", "List a"}, {"color", "#4A9FFF"}}));
  EXPECT_EQ(sent["now"], "2025-03-04T10:00:00+00:00");
  EXPECT_EQ(sent["week_start"], "mon@07");
  EXPECT_EQ(sent["exclude_week_genre_ids"], Json::array());

  prefs.reset();
  prefs.emplace(std::initializer_list<std::pair<const std::string, std::string>>{{"week_start", "sun@09"}});
  // Same process, other preference: a week start remembered from the first call would still send
  // "mon@07".
  insights::compute_insights({}, {}, kNow, {"b", "a"});
  sent = recorder.last_args();
  EXPECT_EQ(sent["week_start"], "sun@09");
  EXPECT_EQ(sent["tasks"], Json::array());
  // Passed as b, a and sent as a, b: the order in which a caller names the lists does not reach
  // the request.
  EXPECT_EQ(sent["exclude_week_genre_ids"], Json::array({"a", "b"}));

  // A refusal by the core comes out as an exception and not as an empty record.
  recorder.fail("compute_insights", ORVANE_ERR_BAD_ARGUMENTS, "bad arguments: missing string argument 'now'");
  EXPECT_THROW(insights::compute_insights({}, {}, kNow), orvane_core::RuntimeError);
}

// A project "Thesis" with one dated work session, and a task done the day before.
std::vector<models::Task> project_session_and_done() {
  models::Task thesis = task("p", "Thesis");
  thesis.is_project = true;
  // The session still carries an old name, so a title of "Thesis" can come from the project only.
  models::Task session = task("s", "Project Worktime: Old", "p");
  session.due_at = at("2025-03-04T15:00:00+00:00");
  session.minutes = 45;
  models::Task done = task("d");
  done.completed = true;
  done.completed_at = at("2025-03-03T12:00:00+00:00");
  return {thesis, session, done};
}

// The overview and the insights of one reading are what their own commands answer, sessions
// named as ever, in a single call; an answer missing either is refused.
TEST(Insights, OverviewAndInsightsOfOneReadingAreThoseOfEachCommand) {
  std::vector<models::Task> tasks = project_session_and_done();
  tasks.push_back(task("t"));
  // Prepared once and then shared by the combined command and the two separate ones, so that all
  // three work from the same tasks.
  const stats::StatsTasks lean = stats::stats_tasks(tasks, std::string("mon@07"));
  // Every task here is in list "a", so the second round leaves out the list that holds them all.
  for (const auto& excluded : {std::set<std::string>{}, std::set<std::string>{"a"}}) {
    PureRecorder recorder;
    const insights::OverviewAndInsights both =
        insights::compute_overview_and_insights_from(lean, tasks, {genre("a")}, kNow, excluded);
    // Has to come before the two separate calls below, which would add their own names to the
    // record.
    EXPECT_EQ(recorder.methods(), std::vector<std::string>{"compute_overview_and_insights"});
    EXPECT_EQ(both.overview, stats::compute_overview_from(lean, kNow, excluded));
    EXPECT_EQ(both.insights, insights::compute_insights_from(lean, tasks, {genre("a")}, kNow, excluded));
    // Holds in both rounds: leaving list "a" out of the week does not take its session from the
    // upcoming rows.
    ASSERT_EQ(both.insights.upcoming.size(), 1u);
    EXPECT_EQ(both.insights.upcoming[0].title, "Thesis");
  }
  PureRecorder recorder;
  // The insights are complete and the overview is absent, so the error is about the overview.
  recorder.answer("compute_overview_and_insights", Json{{"insights", answer()}}.dump());
  EXPECT_THROW(insights::compute_overview_and_insights_from(lean, tasks, {}, kNow), orvane_core::KeyError);
}

// The written tasks leave out their null and false members; the core's answers to them are its
// answers to the whole objects (but for the chosen tasks echoed as written).
TEST(Insights, TheShortWrittenTasksReadAsTheWholeObjects) {
  // The tasks are chosen to differ in which members are null or false: a session, a task finished
  // before its due, an overdue one in another offset, a finished project, one with an empty parent
  // and a plain one.
  std::vector<models::Task> tasks = project_session_and_done();
  tasks[2].due_at = at("2025-03-03T18:00:00+00:00");
  models::Task late = task("l");
  late.due_at = at("2025-03-02T08:00:00-05:00");
  late.minutes = 20;
  models::Task done_project = task("q", "Old project");
  done_project.is_project = done_project.completed = true;
  tasks.insert(tasks.end(), {late, done_project, task("e", "", std::string()), task("t")});
  const Json lists = Json::array({Json{{"id", "a"}, {"name", "List a"}, {"color", "#4A9FFF"}}});
  // Written by hand with the same keys and values as `whole` below; a change to one must be made
  // to the other, or the two requests differ in more than their tasks.
  const std::string tail = ", \"genres\": " + lists.dump() + ", \"now\": \"" + corebridge::now_arg(kNow) +
                           "\", \"week_start\": \"mon@07\", \"exclude_week_genre_ids\": []";
  Json whole_tasks = Json::array();
  for (const auto& t : tasks) {
    Json o = stats::lean_task(t, true);
    // The creation time is put in separately, as lean_task's object is not relied on to hold it.
    o["created_at"] = timefmt::to_iso(t.created_at);
    whole_tasks.push_back(std::move(o));
  }
  const Json whole{{"tasks", whole_tasks},        {"genres", lists},
                   {"now", corebridge::now_arg(kNow)}, {"week_start", "mon@07"},
                   {"exclude_week_genre_ids", Json::array()}};
  const auto without_echoes = [](Json answer) {
    // The combined command nests the insights while the others may have these members at the top,
    // so both places are cleared. `contains` is asked first because indexing a missing key would
    // add it to the answer.
    for (Json* insights : {&answer, answer.contains("insights") ? &answer["insights"] : nullptr})
      if (insights && insights->is_object()) insights->erase("quick_win"), insights->erase("next_due");
    return answer;
  };
  // Each command gets both forms, the text through call_pure_text and the object through
  // call_pure, and the two answers must be equal.
  for (const char* command : {"compute_overview_and_insights", "compute_insights", "week_insights"}) {
    std::string text = "{\"tasks\": ";
    stats::append_lean_tasks(text, tasks, true, true);
    text += tail + "}";
    EXPECT_EQ(without_echoes(corebridge::call_pure_text(command, text)),
              without_echoes(corebridge::call_pure(command, whole)))
        << command;
  }
}

TEST(Insights, UpcomingWorkSessionsAreNamedByTheirProject) {
  PureRecorder recorder;
  // The spaces check that the project's title is trimmed: the row shows "Thesis".
  models::Task thesis = task("p", " Thesis ");
  thesis.is_project = true;
  models::Task blank = task("p", "  ");
  blank.is_project = true;
  const models::Task plain = task("t", "Other");
  struct Case {
    const char* name;
    std::vector<models::Task> tasks;
    std::string row_id;
    std::string shown;
  };
  // A session's row takes its project's title; if that is absent or blank, the text after the
  // prefix; if that is empty too, "Project". Rows that are no session, or whose id matches no
  // task, keep the core's title. When an id occurs twice the later task counts, hence "Second".
  const std::vector<Case> cases = {
      {"no work session: untouched", {plain}, "t", "core title"},
      {"the project among the tasks", {thesis, task("s", "Project Worktime: Old", "p")}, "s", "Thesis"},
      {"the project absent", {task("s", "Project Worktime: Thesis", "p")}, "s", "Thesis"},
      {"nothing after the prefix", {task("s", "Project Worktime: ", "p")}, "s", "Project"},
      {"a blank project title", {blank, task("s", "Project Worktime: Essay", "p")}, "s", "Essay"},
      {"an unknown id", {task("s", "Project Worktime: Essay", "p")}, "zz", "core title"},
      {"a regular task beside sessions", {plain, task("s", "Project Worktime: Essay", "p")}, "t", "core title"},
      {"an id twice: the later task",
       {task("s", "Project Worktime: First", "p"), task("s", "Project Worktime: Second", "p")}, "s", "Second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json a = answer();
    a["upcoming"] = Json::array({upcoming(c.row_id, "core title")});
    const insights::Insights ins = read(recorder, a, c.tasks);
    ASSERT_EQ(ins.upcoming.size(), 1u);
    EXPECT_EQ(ins.upcoming[0].title, c.shown);
  }
}

TEST(Insights, AnEarlierWeeksLastMomentDescribesThatWeek) {
  ScopedTz tz("UTC");
  // Twelve days after the moment passed in below, so a week taken from the clock would give other
  // days.
  ScopedClock clock("2025-03-20T12:00:00+00:00");
  models::Task done = task("t1");
  done.completed = true;
  done.completed_at = at("2025-03-05T10:00:00+00:00");
  // Saturday the 8th ends the week that began on Sunday the 2nd.
  const insights::Insights ins =
      insights::compute_insights({done}, {genre("a")}, timefmt::local_at(2025_y / 3 / 8, 23, 59, 59));
  ASSERT_EQ(ins.week.size(), 7u);
  EXPECT_EQ(ins.week.front().day, 2025_y / 3 / 2);
  // The moment passed in lies on the week's last day, so that day is marked as today and no bar is
  // in the future.
  EXPECT_TRUE(ins.week.back().is_today);
  for (const auto& b : ins.week) EXPECT_FALSE(b.is_future) << date::format("%F", date::sys_days(b.day));
  ASSERT_NE(ins.best_day(), nullptr);
  EXPECT_EQ(ins.best_day()->day, 2025_y / 3 / 5);
  EXPECT_EQ(ins.heat.size(), 35u);
}

TEST(Headline, SendsTheNumbersTheNamesAndNowOnlyForADeadline) {
  ScopedTz tz("Europe/Paris");
  ScopedClock clock("2025-03-04T09:00:00+00:00");
  PureRecorder recorder;
  models::OverviewStats stats;
  stats.remaining_today_minutes = 45;
  stats.open_count = 3;
  stats.overdue_count = 1;
  stats.completed_today_count = 2;
  stats.today.total_count = 4;
  stats.today.completed_count = 2;
  stats.today.completed_minutes = 60;
  stats.today.total_minutes = 105;
  insights::Insights ins;
  ins.streak = 6;
  // A session whose project is not in the record: the name sent is what follows the prefix,
  // "Thesis".
  ins.quick_win = task("q", "Project Worktime: Thesis", "p");
  ins.quick_win->minutes = 15;

  const auto [title, body] = insights::headline(stats, ins);
  EXPECT_FALSE(title.empty());
  EXPECT_FALSE(body.empty());
  // Compared as text, which fixes the order of the keys and the explicit null as well. With no
  // deadline, `now` is a constant and not the clock's time.
  EXPECT_EQ(recorder.last_args().dump(),
            R"({"stats":{"remaining_today_minutes":45,"open_count":3,"overdue_count":1,"completed_today_count":2,)"
            R"("today":{"total_count":4,"completed_count":2,"completed_minutes":60,"total_minutes":105}},)"
            R"("insights":{"streak":6,"quick_win":{"title":"Thesis","minutes":15},"next_due":null},)"
            R"("now":"2000-01-01T00:00:00+00:00"})");

  // An ordinary task's title goes out as it is, spaces included, unlike a session's.
  ins.next_due = task("d", " Essay ");
  ins.next_due->due_at = at("2025-03-05T17:00:00+01:00");
  insights::headline(stats, ins);
  Json sent = recorder.last_args();
  // The clock's 9:00 UTC written in Paris time; now that there is a deadline, the real time is
  // sent.
  EXPECT_EQ(sent["now"], "2025-03-04T10:00:00+01:00");
  EXPECT_EQ(sent["insights"]["next_due"], (Json{{"title", " Essay "}, {"due_at", "2025-03-05T17:00:00+01:00"}}));

  // A next task without a due is still sent, with due_at as null and not left out.
  ins.next_due->due_at.reset();
  insights::headline(stats, ins);
  EXPECT_EQ(recorder.last_args()["insights"]["next_due"]["due_at"], nullptr);

  // The answer has to hold a title and a body; a single text is refused.
  recorder.answer("headline", R"(["only one"])");
  EXPECT_THROW(insights::headline(stats, ins), orvane_core::ValueError);
}

TEST(Sentences, StreakNoteAndWeekComparisonAreTheCores) {
  PureRecorder recorder;
  // The text is the core's answer, and the arguments recorded afterwards show that both numbers
  // went out under their own names.
  EXPECT_EQ(insights::streak_note(0, 0), "Finish one task today to start a streak.");
  EXPECT_EQ(recorder.last_args(), (Json{{"streak", 0}, {"longest", 0}}));
  const auto [text, tone] = insights::week_comparison(95, 5);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(tone, "up");
  EXPECT_EQ(recorder.last_args(), (Json{{"this_week", 95}, {"last_week_to_date", 5}}));
}

TEST(Sentences, PastWeekComparison) {
  struct Case {
    std::int64_t that_week, week_before;
    const char* text;
    const char* tone;
  };
  // A difference of 4 minutes either way is about the same and one of 5 counts: 34 against 30 is
  // flat, 35 is up. An empty week before is handled apart, since "30m more" than nothing would say
  // little. Whole hours drop the minutes: 150 - 30 = 120 gives "2h", while 95 - 5 = 90 gives "1h
  // 30m".
  for (const Case& c : std::vector<Case>{
           {0, 0, "Nothing logged that week.", "flat"},
           {30, 0, "Up from an empty week before.", "up"},
           {0, 30, "30m less than the week before.", "down"},
           {95, 5, "1h 30m more than the week before.", "up"},
           {34, 30, "About the same as the week before.", "flat"},
           {26, 30, "About the same as the week before.", "flat"},
           {35, 30, "5m more than the week before.", "up"},
           {25, 30, "5m less than the week before.", "down"},
           {150, 30, "2h more than the week before.", "up"},
       }) {
    EXPECT_EQ(insights::past_week_comparison(c.that_week, c.week_before), (insights::Sentence{c.text, c.tone}))
        << c.that_week << " vs " << c.week_before;
  }
}

TEST(Sentences, FirstWeekStartIsTheEarliestActiveWeeksFirstDay) {
  ScopedTz tz("America/New_York");
  // The clock is in winter and the tasks in summer, so each time needs the offset of its own date:
  // at -05:00 the first task's 00:30 would fall on Sunday at 23:30 and move it a week back.
  ScopedClock clock("2025-01-15T12:00:00+00:00");
  ScopedPrefs prefs({{"week_start", "mon@09"}});
  auto created = [](const std::string& iso) {
    models::Task t = task("t");
    t.created_at = at(iso);
    return t;
  };
  // Without tasks there is no first week, which is no error.
  EXPECT_EQ(insights::first_week_start({}), std::nullopt);
  EXPECT_EQ(insights::first_week_start({created("2024-06-03T00:30:00-04:00")}), 2024_y / 6 / 3);
  // Sunday 23:00 in New York.
  EXPECT_EQ(insights::first_week_start({created("2024-06-03T12:00:00+09:00")}), 2024_y / 5 / 27);
  // Completed before both creation dates: June 1 is a Saturday in the week of Monday, May 27. The
  // earliest activity decides, whether it is a creation or a completion.
  models::Task finished = created("2024-06-12T10:00:00-04:00");
  finished.completed = true;
  finished.completed_at = at("2024-06-01T10:00:00-04:00");
  EXPECT_EQ(insights::first_week_start({created("2024-06-10T09:00:00-04:00"), finished}), 2024_y / 5 / 27);
}

}  // namespace
