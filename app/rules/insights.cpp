/*
 * Asks the core for statistics over tasks and turns its JSON answers into typed records. A request
 * is put together as text from lean tasks, the lists and a shared tail; field tables and type
 * checks read the answer. The core points at single tasks by position in the request, or by id
 * when it works from a tally, and the caller's full tasks are filled in for them. Upcoming work
 * sessions are renamed last, after the rows have been read. The sentence functions at the end send
 * a few figures and get back finished words.
 */
#include "rules/insights.h"

#include <string_view>
#include <unordered_map>

#include "core/rules/insight_sentences.h"
#include "core/rules/insights.h"
#include "rules/projects.h"
#include "rules/record_reader.h"
#include "rules/stats_lean.h"
#include "rules/timefmt_core_rules.h"
#include "seam/corebridge.h"
#include "system/prefs.h"

namespace insights {

// Bound to the core's own array instead of a copy, so the two can't drift apart.
const std::array<std::int64_t, 10>& STREAK_MILESTONES = orvane::kStreakMilestones;

namespace {

using corebridge::Json;
namespace rr = record_reader;

template <class R>
using Field = rr::Field<R>;

// Each entry ties a member's name to the setter that converts it and stores it in the record. A
// new member of the record needs an entry here to be filled from the answer.
const std::array<Field<DayBar>, 7> kDayFields = {{
    {"day", true, [](DayBar& r, const Json& v, std::string_view k) { r.day = rr::day(v, k); }},
    {"label", true, [](DayBar& r, const Json& v, std::string_view k) { r.label = rr::text(v, k); }},
    {"done_minutes", false, [](DayBar& r, const Json& v, std::string_view k) { r.done_minutes = rr::integer(v, k); }},
    {"done_count", false, [](DayBar& r, const Json& v, std::string_view k) { r.done_count = rr::integer(v, k); }},
    {"planned_minutes", false,
     [](DayBar& r, const Json& v, std::string_view k) { r.planned_minutes = rr::integer(v, k); }},
    {"is_today", false, [](DayBar& r, const Json& v, std::string_view k) { r.is_today = rr::boolean(v, k); }},
    {"is_future", false, [](DayBar& r, const Json& v, std::string_view k) { r.is_future = rr::boolean(v, k); }},
}};

// The row's "percent" is the core's; the record works out its own.
const std::array<Field<ListRow>, 8> kListFields = {{
    {"genre_id", true, [](ListRow& r, const Json& v, std::string_view k) { r.genre_id = rr::text(v, k); }},
    {"name", true, [](ListRow& r, const Json& v, std::string_view k) { r.name = rr::text(v, k); }},
    {"color", true, [](ListRow& r, const Json& v, std::string_view k) { r.color = rr::text(v, k); }},
    {"done_minutes", false, [](ListRow& r, const Json& v, std::string_view k) { r.done_minutes = rr::integer(v, k); }},
    {"todo_minutes", false, [](ListRow& r, const Json& v, std::string_view k) { r.todo_minutes = rr::integer(v, k); }},
    {"open_count", false, [](ListRow& r, const Json& v, std::string_view k) { r.open_count = rr::integer(v, k); }},
    {"overdue_count", false,
     [](ListRow& r, const Json& v, std::string_view k) { r.overdue_count = rr::integer(v, k); }},
    {"percent", false, [](ListRow&, const Json&, std::string_view) {}},
}};

const std::array<Field<UpcomingItem>, 6> kUpcomingFields = {{
    {"task_id", true, [](UpcomingItem& r, const Json& v, std::string_view k) { r.task_id = rr::text(v, k); }},
    {"title", true, [](UpcomingItem& r, const Json& v, std::string_view k) { r.title = rr::text(v, k); }},
    {"color", true, [](UpcomingItem& r, const Json& v, std::string_view k) { r.color = rr::text(v, k); }},
    {"when", true, [](UpcomingItem& r, const Json& v, std::string_view k) { r.when = rr::text(v, k); }},
    {"overdue", true, [](UpcomingItem& r, const Json& v, std::string_view k) { r.overdue = rr::boolean(v, k); }},
    {"minutes", true, [](UpcomingItem& r, const Json& v, std::string_view k) { r.minutes = rr::integer(v, k); }},
}};

template <class R, std::size_t N>
std::vector<R> rows(const Json& answer, std::string_view key, std::string_view record,
                    const std::array<Field<R>, N>& fields) {
  // The rows keep the order of the answer. A member that is not a list is an error and does not
  // pass for an empty one.
  const Json& list = rr::member(answer, key);
  if (!list.is_array()) rr::type_error("'" + std::string(key) + "' is not a list");
  std::vector<R> out;
  out.reserve(list.size());
  for (const Json& row : list) out.push_back(rr::read(row, record, fields));
  return out;
}

std::int64_t number(const Json& answer, std::string_view key) { return rr::integer(rr::member(answer, key), key); }

// The caller's task at the position the core named, or none for null.
template <class T>
std::optional<models::Task> at_position(const Json& answer, std::string_view key, const std::vector<T>& tasks) {
  // The position counts within the tasks of the request. A list in another order would still pass
  // the range check below but give the wrong task.
  const Json& v = rr::member(answer, key);
  if (v.is_null()) return std::nullopt;
  const std::int64_t pos = rr::integer(v, key);
  if (pos < 0 || static_cast<std::uint64_t>(pos) >= tasks.size())
    rr::value_error("'" + std::string(key) + "' " + std::to_string(pos) + " is outside the " +
                    std::to_string(tasks.size()) + " tasks sent");
  return models::task_of(tasks[static_cast<std::size_t>(pos)]);
}

// The bar of `week` on the best day's date; none for null, {} or a date no bar has.
std::optional<std::size_t> best_day_of(const Json& answer, const std::vector<DayBar>& week) {
  const Json& best = rr::member(answer, "best_day");
  if (best.is_null() || (best.is_object() && best.empty())) return std::nullopt;
  if (!best.is_object()) rr::type_error("'best_day' is no object");
  const date::year_month_day day = rr::day(rr::member(best, "day"), "day");
  for (std::size_t i = 0; i < week.size(); ++i)
    if (week[i].day == day) return i;
  return std::nullopt;
}

// The default for T serves a call with `{}`, from which no type can be deduced. With such an empty
// list both positions have to be null, as any number is out of range.
template <class T = models::Task>
Insights read_insights(const Json& answer, const std::vector<T>& tasks) {
  Insights out;
  out.week = rows(answer, "week", "DayBar", kDayFields);
  out.week_done_minutes = number(answer, "week_done_minutes");
  out.week_done_count = number(answer, "week_done_count");
  out.last_week_to_date_minutes = number(answer, "last_week_to_date_minutes");
  // Needs the week read above: the result is an index into `out.week`.
  out.best_day_index = best_day_of(answer, out.week);
  out.streak = number(answer, "streak");
  out.longest_streak = number(answer, "longest_streak");
  out.active_days_14 = number(answer, "active_days_14");
  const Json& heat = rr::member(answer, "heat");
  if (!heat.is_array()) rr::type_error("'heat' is not a list");
  out.heat.reserve(heat.size());
  for (const Json& cell : heat) out.heat.push_back(rr::integer_or_null(cell, "heat"));
  out.lifetime_minutes = number(answer, "lifetime_minutes");
  out.lifetime_count = number(answer, "lifetime_count");
  out.on_time_rate = rr::number_or_null(rr::member(answer, "on_time_rate"), "on_time_rate");
  out.on_time_sample = number(answer, "on_time_sample");
  out.avg_task_minutes = number(answer, "avg_task_minutes");
  out.by_list = rows(answer, "by_list", "ListRow", kListFields);
  out.upcoming = rows(answer, "upcoming", "UpcomingItem", kUpcomingFields);
  out.quick_win = at_position(answer, "quick_win_index", tasks);
  out.next_due = at_position(answer, "next_due_index", tasks);
  return out;
}

// Upcoming work sessions under the name the user sees: their project's title.
void name_sessions(Insights& ins, const TasksByIds& find) {
  // Works with two lookups: the first finds the tasks behind the upcoming rows, the second the
  // projects of those that are work sessions. Ids are gathered in sets, so three sessions of one
  // project ask for it once. Each lookup is skipped when it would have nothing to find.
  std::set<std::string> ids;
  for (const auto& row : ins.upcoming) ids.insert(row.task_id);
  if (ids.empty()) return;
  const auto upcoming = find(ids);
  // A work session is taken to have a `parent_id`, which is read without a test here and below.
  std::set<std::string> parents;
  for (const auto& [id, t] : upcoming)
    if (t->is_work_session()) parents.insert(*t->parent_id);
  if (parents.empty()) return;
  const auto projects = find(parents);
  for (auto& row : ins.upcoming) {
    // A row whose task was not found, or is no work session, keeps the title the core gave it.
    const auto found = upcoming.find(row.task_id);
    if (found == upcoming.end() || !found->second->is_work_session()) continue;
    const models::Task& session = *found->second;
    // Holds at most this session's own project. When the project was not found the map stays
    // empty, and `shown_title` has to name the session without it.
    projects::TasksById project;
    if (const auto p = projects.find(*session.parent_id); p != projects.end())
      project.emplace(p->second->id, *p->second);
    row.title = projects::shown_title(session, &project);
  }
}

// Lookups in a list of tasks, a later task of the same id winning.
template <class T>
TasksByIds in_list(const std::vector<T>& tasks) {
  // The list is captured by reference and the result points into it, so neither the lookup nor its
  // answers may outlive `tasks`. Each call goes through the whole list.
  return [&tasks](const std::set<std::string>& ids) {
    std::unordered_map<std::string, const models::Task*> out;
    for (const auto& held : tasks)
      if (const models::Task& t = models::task_of(held); ids.count(t.id)) out[t.id] = &t;
    return out;
  };
}

template <class T>
void name_sessions(Insights& ins, const std::vector<T>& tasks) {
  // A list without any work session needs no renaming, so one pass here saves building the id sets
  // and the map.
  const bool any_session =
      std::any_of(tasks.begin(), tasks.end(), [](const T& t) { return models::task_of(t).is_work_session(); });
  if (any_session) name_sessions(ins, in_list(tasks));
}

std::pair<std::string, std::string> two_texts(const Json& answer, std::string_view method) {
  // Size and types are checked before the texts are taken, so a wrong answer is reported under the
  // method's name.
  if (!answer.is_array() || answer.size() != 2 || !answer[0].is_string() || !answer[1].is_string())
    rr::value_error(std::string(method) + " answered no pair of texts");
  return {answer[0].get<std::string>(), answer[1].get<std::string>()};
}

}  // namespace

std::optional<std::int64_t> ListRow::percent() const {
  // With no minutes done or to do there is nothing to take a share of, so the answer is none, not
  // 0, and the division below can't meet a zero.
  const std::int64_t total = done_minutes + todo_minutes;
  if (total <= 0) return std::nullopt;
  // done × 100 ÷ total to the nearest integer, an exact half to the even one.
  const std::int64_t scaled = done_minutes * 100;
  // Done 1 of 8: 100 / 8 is 12 with 4 left, an exact half, and 12 is even, so it stays 12. Done 3
  // of 8: 37 with 4 left, and the odd 37 goes up to 38. Done -10 of 30: -33 with -10 left is
  // floored to -34 with 20 left, and since 40 is more than 30 it goes back up to -33.
  std::int64_t q = scaled / total, r = scaled % total;
  if (r < 0) r += total, --q;  // floored, for a negative done
  if (2 * r > total || (2 * r == total && q % 2 != 0)) ++q;
  return q;
}

Insights compute_insights(const std::vector<models::Task>& tasks, const std::vector<models::Genre>& genres,
                          const std::optional<timefmt::AwareDateTime>& now,
                          const std::set<std::string>& exclude_week_genre_ids) {
  // The same list goes in twice: as lean tasks for the core to count, and in full so that the
  // tasks it points at can be returned.
  return compute_insights_from(stats::stats_tasks(tasks), tasks, genres, now, exclude_week_genre_ids);
}

namespace {

// The lists as the core's insights read them.
void append_genres(std::string& args, const std::vector<models::Genre>& genres) {
  // Made an array from the start, so that no lists are sent as [] and not as null.
  Json lists = Json::array();
  for (const auto& g : genres) lists.push_back(Json{{"id", g.id}, {"name", g.name}, {"color", g.color}});
  corebridge::append_json(args, lists);
}

// The request's tail: now, the week start and the lists left out of the week.
void append_when(std::string& args, const std::optional<timefmt::AwareDateTime>& now, const std::string& week_start,
                 const std::set<std::string>& exclude_week_genre_ids) {
  Json excluded = Json::array();
  for (const auto& id : exclude_week_genre_ids) excluded.push_back(id);
  // Begins with a comma and leaves the object open: a member must already stand in `args`, and the
  // caller adds the closing brace.
  args += ", \"now\": ";
  corebridge::append_json_string(args, corebridge::now_arg(now));
  args += ", \"week_start\": ";
  corebridge::append_json_string(args, week_start);
  args += ", \"exclude_week_genre_ids\": ";
  corebridge::append_json(args, excluded);
}

}  // namespace

namespace {

// A command over the statistics' tasks with the lists and the moment the insights read.
Json call_with_lists(std::string_view command, const stats::StatsTasks& lean, const std::vector<models::Genre>& genres,
                     const std::optional<timefmt::AwareDateTime>& now,
                     const std::set<std::string>& exclude_week_genre_ids) {
  // The lambda writes members without a leading comma or a closing brace; those are left to
  // `lean.call`. The week start is the one `lean` carries, not the present setting, so the tasks
  // and the week they are counted in belong together.
  return lean.call(command, [&](std::string& args) {
    args += "\"genres\": ";
    append_genres(args, genres);
    append_when(args, now, lean.week_start, exclude_week_genre_ids);
  });
}

template <class T>
Insights insights_of(const Json& answer, const std::vector<T>& tasks) {
  // Reading comes first, because the renaming works on the rows already in `out`.
  Insights out = read_insights(answer, tasks);
  name_sessions(out, tasks);
  return out;
}

}  // namespace

// `lean` must have been built from `tasks`, in the same order, because the answer's positions are
// looked up in `tasks`.
Insights compute_insights_from(const stats::StatsTasks& lean, const std::vector<models::Task>& tasks,
                               const std::vector<models::Genre>& genres,
                               const std::optional<timefmt::AwareDateTime>& now,
                               const std::set<std::string>& exclude_week_genre_ids) {
  return insights_of(call_with_lists("compute_insights", lean, genres, now, exclude_week_genre_ids), tasks);
}

template <class T>
OverviewAndInsights compute_overview_and_insights_from(const stats::StatsTasks& lean, const std::vector<T>& tasks,
                                                       const std::vector<models::Genre>& genres,
                                                       const std::optional<timefmt::AwareDateTime>& now,
                                                       const std::set<std::string>& exclude_week_genre_ids) {
  // One command answers both parts, so the overview and the insights rest on the same tasks and
  // the same moment, and the tasks are sent once.
  const Json answer = call_with_lists("compute_overview_and_insights", lean, genres, now, exclude_week_genre_ids);
  return {stats::read_overview(rr::member(answer, "overview")), insights_of(rr::member(answer, "insights"), tasks)};
}
// The template's body is in this source file, so other files can link just the versions
// instantiated here: tasks held by value and, below, by `TaskPtr`. A further element type needs
// its own line.
template OverviewAndInsights compute_overview_and_insights_from(const stats::StatsTasks&,
                                                                const std::vector<models::Task>&,
                                                                const std::vector<models::Genre>&,
                                                                const std::optional<timefmt::AwareDateTime>&,
                                                                const std::set<std::string>&);
template OverviewAndInsights compute_overview_and_insights_from(const stats::StatsTasks&,
                                                                const std::vector<models::TaskPtr>&,
                                                                const std::vector<models::Genre>&,
                                                                const std::optional<timefmt::AwareDateTime>&,
                                                                const std::set<std::string>&);

// Sends the tasks written and the ids gone, together with the number of the tally they belong to.
// The two picks come back as ids, since a pick need not be among the tasks written this time;
// `find` must be able to supply such a task too. The returned `tally` is the number to pass with
// the next change or to `drop_tally`.
TallyFigures tally_figures(const TallyChange& change, const std::vector<models::Genre>& genres,
                           const timefmt::AwareDateTime& now, const std::set<std::string>& exclude_week_genre_ids,
                           const std::string& week_start, const TasksByIds& find) {
  std::string args;
  // A rough guess that saves regrowing the text; a wrong one costs time or memory but does not
  // change the request.
  args.reserve(change.written.size() * 360 + 256 + 64 * genres.size() + 40 * change.gone.size());
  args += "{\"tasks\": [";
  for (std::size_t i = 0; i < change.written.size(); ++i) {
    if (i) args += ", ";
    stats::append_lean_task(args, *change.written[i], true);
  }
  args += "], \"whole\": ";
  args += change.whole ? "true" : "false";
  // Without a tally the member is left out altogether, whereas a place without a creation text
  // below gets an explicit null.
  if (change.tally) args += ", \"tally\": " + std::to_string(*change.tally);
  if (change.places) {
    args += ", \"places\": [";
    // Each place is an array of three in a fixed order: sort order, creation text or null, row id.
    // One with sort order 3, no creation text and row 17 is written [3, null, 17].
    for (std::size_t i = 0; i < change.places->size(); ++i) {
      const TallyPlace& p = (*change.places)[i];
      args += i ? ", [" : "[";
      args += std::to_string(p.sort_order);
      args += ", ";
      if (p.created) corebridge::append_json_string(args, *p.created);
      else args += "null";
      args += ", ";
      args += std::to_string(p.rowid);
      args += ']';
    }
    args += ']';
  }
  args += ", \"gone\": ";
  corebridge::append_json(args, Json(change.gone));
  args += ", \"genres\": ";
  append_genres(args, genres);
  append_when(args, now, week_start, exclude_week_genre_ids);
  args += '}';
  const Json answer = corebridge::call_pure_text("figures_tally_update", args);
  TallyFigures out;
  out.tally = rr::integer(rr::member(answer, "tally"), "tally");
  out.figures.overview = stats::read_overview(rr::member(answer, "overview"));
  const Json& insights = rr::member(answer, "insights");
  // No tasks are given here, so both picks come out empty; they are filled by id further down.
  out.figures.insights = read_insights(insights, {});
  // Both ids go into one set, so `find` is asked once for the two, and one task may be both picks.
  // With neither set it is not asked at all.
  std::set<std::string> picks;
  for (const char* key : {"quick_win_id", "next_due_id"})
    if (const Json& id = rr::member(insights, key); !id.is_null()) picks.insert(rr::text(id, key));
  const auto picked = picks.empty() ? std::unordered_map<std::string, const models::Task*>() : find(picks);
  // A null id means there is no pick. An id that `find` does not return is an error, because then
  // the tally and the caller's tasks no longer agree. The task is copied out, so the result does
  // not depend on the pointers in `picked`.
  const auto pick = [&](const char* key) -> std::optional<models::Task> {
    const Json& id = rr::member(insights, key);
    if (id.is_null()) return std::nullopt;
    const auto it = picked.find(rr::text(id, key));
    if (it == picked.end()) rr::value_error("'" + std::string(key) + "' names a task that was not sent");
    return *it->second;
  };
  out.figures.insights.quick_win = pick("quick_win_id");
  out.figures.insights.next_due = pick("next_due_id");
  // This calls `find` again, up to twice, so it must still be usable after the core has answered.
  name_sessions(out.figures.insights, find);
  return out;
}

// Takes the number that a `tally_figures` answer carried.
void drop_tally(std::int64_t tally) { corebridge::call_pure("figures_tally_drop", Json{{"tally", tally}}); }

WeekInsights week_insights(const std::vector<models::Task>& tasks, const std::vector<models::Genre>& genres,
                           std::int64_t weeks_back, const std::set<std::string>& exclude_week_genre_ids,
                           const std::optional<timefmt::AwareDateTime>& now) {
  // Writes its own request instead of going through `lean.call`, with the present week start
  // setting and the number of weeks to go back. The lean tasks are made from `tasks` in place, so
  // positions in the answer fit that list.
  std::string args;
  args.reserve(tasks.size() * 300 + 256 + 64 * genres.size());
  args += "{\"tasks\": ";
  stats::append_lean_tasks(args, tasks, true, true);  // the clamp reads when each task was made
  args += ", \"genres\": ";
  append_genres(args, genres);
  append_when(args, now, prefs::current_week_start(), exclude_week_genre_ids);
  args += ", \"weeks_back\": ";
  args += std::to_string(weeks_back);
  args += '}';
  const Json answer = corebridge::call_pure_text("week_insights", args);
  WeekInsights out;
  // Tells an answer that is no object from one that lacks a member, and returns a reference into
  // `answer`, which stays alive until the function ends.
  const auto member = [&](const char* key) -> const Json& {
    if (!answer.is_object()) record_reader::type_error("the week's answer is not an object");
    const auto it = answer.find(key);
    if (it == answer.end()) record_reader::key_error(key);
    return *it;
  };
  // Taken from the answer and not from the argument: the core may settle on another week than the
  // one asked for, and the caller has to show the week the figures are for.
  out.weeks_back = record_reader::integer(member("weeks_back"), "weeks_back");
  out.oldest_weeks_back = record_reader::integer(member("oldest_weeks_back"), "oldest_weeks_back");
  out.insights = read_insights(member("insights"), tasks);
  name_sessions(out.insights, tasks);
  return out;
}

// A session is named from its own title here, since the project is not at hand; the upcoming rows
// get the project's title instead.
std::string _shown(const models::Task& task) {
  return task.is_work_session() ? projects::session_name(task.title) : task.title;
}

std::pair<std::string, std::string> headline(const models::OverviewStats& stats, const Insights& ins) {
  // Both stay null when there is no such task, so the members are still sent. A next task without
  // a due date likewise sends a null `due_at`.
  Json quick = nullptr, next = nullptr;
  if (ins.quick_win) quick = Json{{"title", _shown(*ins.quick_win)}, {"minutes", ins.quick_win->minutes}};
  if (ins.next_due)
    next = Json{{"title", _shown(*ins.next_due)},
                {"due_at", ins.next_due->due_at ? Json(timefmt::to_iso(*ins.next_due->due_at)) : Json(nullptr)}};
  Json args = Json::object();
  args["stats"] = Json{{"remaining_today_minutes", stats.remaining_today_minutes},
                       {"open_count", stats.open_count},
                       {"overdue_count", stats.overdue_count},
                       {"completed_today_count", stats.completed_today_count},
                       {"today", Json{{"total_count", stats.today.total_count},
                                      {"completed_count", stats.today.completed_count},
                                      {"completed_minutes", stats.today.completed_minutes},
                                      {"total_minutes", stats.today.total_minutes}}}};
  args["insights"] = Json{{"streak", ins.streak}, {"quick_win", quick}, {"next_due", next}};
  // The core words the next deadline's date from "now" and reads it for nothing else.
  args["now"] = ins.next_due ? timefmt::to_iso(timefmt::now_local()) : std::string("2000-01-01T00:00:00+00:00");
  return two_texts(corebridge::call_pure("headline", args), "headline");
}

std::string streak_note(std::int64_t streak, std::int64_t longest) {
  const Json answer = corebridge::call_pure("streak_note", Json{{"streak", streak}, {"longest", longest}});
  // The answer is the text itself, not an object holding it.
  return rr::text(answer, "streak_note");
}

Sentence week_comparison(std::int64_t this_week, std::int64_t last_week_to_date) {
  return two_texts(corebridge::call_pure("week_comparison",
                                         Json{{"this_week", this_week}, {"last_week_to_date", last_week_to_date}}),
                   "week_comparison");
}

Sentence past_week_comparison(std::int64_t that_week, std::int64_t week_before) {
  // Calls the core's function directly, so there is no JSON answer to check.
  return orvane::insights_past_week_comparison(that_week, week_before);
}

std::optional<date::year_month_day> first_week_start(const std::vector<models::Task>& tasks) {
  return first_week_start_from(earliest_activity(tasks));
}

std::optional<timefmt::AwareDateTime> earliest_activity(const std::vector<models::Task>& tasks) {
  const timefmt::AwareDateTime* earliest = nullptr;
  for (const auto& t : tasks) {
    // The creation time is compared first, which also sets `earliest` for the first task, so the
    // next line can read it without a test. A completion before the creation counts: created on
    // March 10 and completed on March 2 gives March 2.
    if (!earliest || t.created_at < *earliest) earliest = &t.created_at;
    if (t.completed_at && *t.completed_at < *earliest) earliest = &*t.completed_at;
  }
  if (!earliest) return std::nullopt;
  // Copied on return, as the pointer leads into the caller's tasks.
  return *earliest;
}

std::optional<date::year_month_day> first_week_start_from(const std::optional<timefmt::AwareDateTime>& earliest) {
  // No activity gives no week. Otherwise the local offset in force now is used, even if another
  // one applied at the earliest instant, as across a change to summer time.
  if (!earliest) return std::nullopt;
  // The core's rule over the one record that decides it: the earliest instant is all it reads.
  const std::int32_t offset = timefmt::now_local().offset_s;
  const std::string created = timefmt::to_iso(*earliest);
  orvane::TaskFields f;
  f.created_at = created;
  std::vector<orvane::StatTask> records(1);
  const orvane::Status filled = orvane::stats_fill_task(records[0], f, offset);
  // The core reports failure in its return value; here and in the next statement that becomes an
  // error raised to the caller, so a failure is not mistaken for "no week".
  if (!filled.ok()) timefmt::core_rules::raise(filled.error());
  return timefmt::core_rules::value_or_raise(
      orvane::insights_first_week_start(records, offset, prefs::first_weekday(prefs::current_week_start())));
}

}  // namespace insights
