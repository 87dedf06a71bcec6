/*
 * Lays tasks out on a calendar of whole weeks, for one week or for the weeks that cover a month.
 * Both commands work out a first day and a day count and hand them to calendar_build, which sorts
 * tasks into day buckets, an overdue list and an undated list and renders them as JSON. Ranges are
 * half-open: the "to" day is the first day after the grid. Dates are taken in the offset of the
 * required "now", and results outside years 1 to 9999 are errors.
 */
#include "calendar.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "args.h"
#include "stats.h"
#include "timefmt.h"

namespace orvane {

namespace {

struct Entry {
  std::size_t pos;  // in the tasks as sent
  // Points into the task vector of calendar_build, which must not grow or move while entries
  // exist.
  const StatTask* task;
};

struct Grid {
  Json days = Json::array();
  Json overdue = Json::array();
  Json undated = Json::array();
};

// With with_due false, as for undated tasks, due_at and time stay null and overdue stays false
// without asking the clock rule. A date-only due keeps its due_at text but has a null time.
Result<Json> item_json(const StatTask& t, bool with_due, const AwareTime& now) {
  Json due = nullptr, time = nullptr;
  bool overdue = false;
  if (with_due) {
    if (t.due_at) due = std::string(t.due_text);
    if (t.due_at && !timefmt_is_date_only(*t.due_at)) time = timefmt_clock_text(*t.due_at);
    ORV_ASSIGN(overdue, timeutil_is_overdue(t.due_at, now, t.completed));
  }
  // Members added in their byte order, each at the end: no search per member.
  Json item = Json::object();
  auto& m = *item.get_ptr<Json::object_t*>();
  auto add = [&m](const char* key, Json value) { m.emplace_hint(m.end(), key, std::move(value)); };
  add("completed", t.completed);
  add("due_at", std::move(due));
  add("genre_id", t.genre_id);
  add("id", t.id);
  add("is_session", t.parent_id.has_value());
  add("minutes", stats_clamp_minutes(t.minutes));
  add("overdue", overdue);
  add("time", std::move(time));
  add("title", t.title);
  return item;
}

// Whole minutes since local midnight, with seconds dropped: 14:30:59 gives 14 * 60 + 30 = 870. A
// date-only due counts as 0.
std::int64_t minute_of_day(const AwareTime& t) {
  if (timefmt_is_date_only(t)) return 0;
  WallMicros wall = t.wall();
  return date::floor<std::chrono::minutes>(wall - date::floor<date::days>(wall)).count();
}

Result<Grid> calendar_build(const Json& args, const TaskSource& source, const AwareTime& now, const date::year_month_day& first_day,
                            std::int64_t day_count, bool with_overdue) {
  ORV_ASSIGN(std::vector<StatTask> tasks, source.records(now.offset_s));
  const bool hide_completed = json_truthy(json_get_member(args, "hide_completed"));
  ORV_ASSIGN(auto end_day, timeutil_date_add_days(first_day, day_count));
  const auto today = now.local_date();
  const date::sys_days first(first_day), end(end_day), today_days(today);

  std::vector<std::vector<Entry>> buckets(static_cast<std::size_t>(day_count));
  std::vector<Entry> overdue, undated;
  for (std::size_t i : stats_split_project_indices(tasks)) {
    const StatTask& t = tasks[i];
    if (t.due_at) {
      const date::sys_days d(t.due_at->local_date());
      // Only open tasks due before the first shown day go to the overdue list. In a week starting
      // on the 10th with today the 12th, an open task due on the 9th lands here, while one due on
      // the 11th stays in its day and carries the overdue flag.
      if (with_overdue && d < first && !t.completed) {
        overdue.push_back({i, &t});
        continue;
      }
      // Tasks outside the range are dropped. hide_completed matters only here, since the overdue
      // and undated lists never take completed tasks.
      if (first <= d && d < end && (!hide_completed || !t.completed))
        buckets[static_cast<std::size_t>((d - first).count())].push_back({i, &t});
    } else if (!t.completed) {
      undated.push_back({i, &t});
    }
  }

  Grid grid;
  for (std::int64_t k = 0; k < day_count; ++k) {
    auto& bucket = buckets[static_cast<std::size_t>(k)];
    // Open tasks come before completed ones, then date-only before timed, then by minute, sort
    // order and title. The first test on date-only keeps an all-day task ahead of one due at
    // 00:00, as both have minute 0. The stable sort leaves full ties in the order sent.
    std::stable_sort(bucket.begin(), bucket.end(), [](const Entry& x, const Entry& y) {
      const StatTask& a = *x.task;
      const StatTask& b = *y.task;
      if (a.completed != b.completed) return !a.completed;
      const bool da = timefmt_is_date_only(*a.due_at), db = timefmt_is_date_only(*b.due_at);
      if (da != db) return da;
      const auto ma = minute_of_day(*a.due_at), mb = minute_of_day(*b.due_at);
      if (ma != mb) return ma < mb;
      if (a.sort_order != b.sort_order) return a.sort_order < b.sort_order;
      return a.title < b.title;
    });
    const date::sys_days day = first + date::days(k);
    // minutes covers all shown tasks, including completed ones: one open task of 45 and one done
    // of 30 give minutes 75, done_minutes 30 and open_count 1. With hide_completed set, done tasks
    // never reach the bucket and done_minutes is 0.
    std::int64_t minutes = 0, done_minutes = 0, open_count = 0;
    Json items = Json::array();
    for (const Entry& e : bucket) {
      const std::int64_t m = stats_clamp_minutes(e.task->minutes);
      minutes += m;
      if (e.task->completed) done_minutes += m;
      else ++open_count;
      ORV_ASSIGN(Json item, item_json(*e.task, true, now));
      items.push_back(std::move(item));
    }
    grid.days.push_back(Json{{"day", timeutil_date_text(date::year_month_day(day))},
                             {"label", std::string(timefmt_weekday_abbr(timeutil_weekday(date::year_month_day(day))))},
                             {"is_today", day == today_days},
                             {"is_past", day < today_days},
                             {"minutes", minutes},
                             {"done_minutes", done_minutes},
                             {"open_count", open_count},
                             {"items", std::move(items)}});
  }
  // Earliest due first, by the full time and not just the day, then by sort order.
  std::stable_sort(overdue.begin(), overdue.end(), [](const Entry& x, const Entry& y) {
    if (*x.task->due_at != *y.task->due_at) return *x.task->due_at < *y.task->due_at;
    return x.task->sort_order < y.task->sort_order;
  });
  for (const Entry& e : overdue) {
    ORV_ASSIGN(Json item, item_json(*e.task, true, now));
    grid.overdue.push_back(std::move(item));
  }
  std::stable_sort(undated.begin(), undated.end(), [](const Entry& x, const Entry& y) {
    if (x.task->sort_order != y.task->sort_order) return x.task->sort_order < y.task->sort_order;
    return x.task->title < y.task->title;
  });
  for (const Entry& e : undated) {
    ORV_ASSIGN(Json item, item_json(*e.task, false, now));
    grid.undated.push_back(std::move(item));
  }
  return grid;
}

// A missing, empty or non-text "day" means today; other text must parse as a date, and a failure
// is returned to the caller.
Result<date::year_month_day> args_day(const Json& args, const AwareTime& now) {
  const Json* day = json_get_member(args, "day");
  if (day && day->is_string() && !day->get_ref<const std::string&>().empty())
    return timeutil_parse_date(day->get_ref<const std::string&>());
  return now.local_date();
}

// Must keep the same condition as args_day. calendar_week_from uses it to choose between "day" and
// "weeks_from_now", and a looser test here would let args_day answer with today and ignore the
// week shift.
bool has_day(const Json& args) {
  const Json* day = json_get_member(args, "day");
  return day && day->is_string() && !day->get_ref<const std::string&>().empty();
}

}  // namespace

Result<date::year_month_day> calendar_week_start(const date::year_month_day& d, int first_weekday) {
  // In C++ the remainder of a negative number is negative, so 7 is added before the second % 7.
  // Weekday 1 with first weekday 6 gives -5, then 2 days back; equal weekdays give 0.
  int back = ((timeutil_weekday(d) - first_weekday) % 7 + 7) % 7;
  return timeutil_date_add_days(d, -back);
}

Result<date::year_month_day> timeutil_date_add_days(const date::year_month_day& d, std::int64_t n) {
  // Days 0001-01-01 .. 9999-12-31 relative to the epoch.
  constexpr std::int64_t kFirst = -719162, kLast = 2932896;
  const std::int64_t base = date::sys_days(d).time_since_epoch().count();
  // The bounds are moved by base instead of adding n first, because base + n could overflow for a
  // huge n. From 1970-01-01 (base 0), n = 2932896 still gives 9999-12-31 and one more is an error.
  if (n < kFirst - base || n > kLast - base) return timeutil_err_date_range();
  return date::year_month_day(date::sys_days(date::days(base + n)));
}

Result<Json> calendar_week(const Json& args) { return calendar_week_from(args, JsonTaskSource(args)); }
Result<Json> calendar_month(const Json& args) { return calendar_month_from(args, JsonTaskSource(args)); }

Result<Json> calendar_week_from(const Json& args, const TaskSource& source) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  const int first_weekday = args_week_start(args).first_weekday;
  ORV_ASSIGN(const auto this_week, calendar_week_start(now.local_date(), first_weekday));
  date::year_month_day first_day = this_week;
  // A given "day" wins over "weeks_from_now", which is then not read. The shift counts from the
  // current week, so -1 is the week before; a value that cannot be read counts as 0.
  if (has_day(args)) {
    ORV_ASSIGN(auto day, args_day(args, now));
    ORV_ASSIGN(first_day, calendar_week_start(day, first_weekday));
  } else {
    const Json* w = json_get_member(args, "weeks_from_now");
    const std::int64_t weeks = w ? json_int_lenient(*w).value_or(0) : 0;
    std::int64_t shift = 0;
    // On overflow the shift is pinned to the int64 limit of the same sign, which
    // timeutil_date_add_days then refuses, so an absurd week count ends as a date range error and
    // not as a wrapped date.
    if (__builtin_mul_overflow(weeks, 7, &shift))
      shift = weeks < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    ORV_ASSIGN(first_day, timeutil_date_add_days(this_week, shift));
  }
  // Overdue tasks are asked for only when the shown week is the current one, however it was
  // chosen; other weeks return an empty list.
  ORV_ASSIGN(Grid grid, calendar_build(args, source, now, first_day, 7, first_day == this_week));
  ORV_ASSIGN(auto to, timeutil_date_add_days(first_day, 7));
  // Counted before the list is moved into the result.
  const std::size_t undated_count = grid.undated.size();
  return Json{{"from", timeutil_date_text(first_day)},
              {"to", timeutil_date_text(to)},
              {"is_this_week", first_day == this_week},
              {"days", std::move(grid.days)},
              {"overdue", std::move(grid.overdue)},
              {"undated_count", undated_count},
              {"undated", std::move(grid.undated)}};
}

// Widens the month to full weeks at both ends. A 30-day month whose first day is the last day of a
// week starts 6 days early, and its 30th opens a new week, so the grid has 6 + 29 + 7 = 42 days. A
// 28-day month that starts with the week has just 28.
Result<Json> calendar_month_from(const Json& args, const TaskSource& source) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  const int first_weekday = args_week_start(args).first_weekday;
  ORV_ASSIGN(auto ref, args_day(args, now));
  const date::year_month_day first_of_month = ref.year() / ref.month() / 1;
  const date::year_month_day last_of_month = ref.year() / ref.month() / date::last;
  ORV_ASSIGN(const auto first_day, calendar_week_start(first_of_month, first_weekday));
  ORV_ASSIGN(const auto last_week, calendar_week_start(last_of_month, first_weekday));
  ORV_ASSIGN(const auto end, timeutil_date_add_days(last_week, 7));
  const auto today = now.local_date();
  const bool this_month = today.year() == ref.year() && today.month() == ref.month();
  const std::int64_t count = (date::sys_days(end) - date::sys_days(first_day)).count();
  // Overdue here means due before the first day of the grid, not of the month: an open task due on
  // one of the leading days of the previous month stays in its day.
  ORV_ASSIGN(Grid grid, calendar_build(args, source, now, first_day, count, this_month));
  // Entry k of the grid is first_day + k, so the date can be worked out again from the index. The
  // filler days of the neighbouring months get in_month false.
  for (std::size_t k = 0; k < grid.days.size(); ++k) {
    const date::year_month_day d(date::sys_days(first_day) + date::days(k));
    grid.days[k]["in_month"] = d.year() == ref.year() && d.month() == ref.month();
  }
  char month[16];
  std::snprintf(month, sizeof month, "%04d-%02u", static_cast<int>(ref.year()), static_cast<unsigned>(ref.month()));
  const std::size_t undated_count = grid.undated.size();
  return Json{{"month", month},
              {"from", timeutil_date_text(first_day)},
              {"to", timeutil_date_text(end)},
              {"is_this_month", this_month},
              {"days", std::move(grid.days)},
              {"overdue", std::move(grid.overdue)},
              {"undated_count", undated_count},
              {"undated", std::move(grid.undated)}};
}

}  // namespace orvane
