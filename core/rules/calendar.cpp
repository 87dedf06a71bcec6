/*
 * Lays tasks out on a grid of whole weeks and writes the result as JSON text. The week and month
 * functions choose the first day and the number of days, calendar_build reads the tasks once and
 * sorts them into days, overdue and undated lists, and the write functions emit them. The Json
 * commands parse the text the same functions produce, so the two forms cannot drift apart. Entries
 * point into the task vector held by the same Grid, which therefore must stay alive and unchanged
 * until writing is done.
 */
#include "core/rules/calendar.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/rules/time_args.h"
#include "core/base/json_text_writer.h"
#include "core/rules/stats.h"
#include "core/rules/timefmt.h"

namespace orvane {

namespace {

struct Entry {
  std::size_t pos;  // in the tasks as sent
  const StatTask* task;
};

// A day's order: open first, whole-day dues first, then by clock, list order and title.
struct DayKey {
  // `timed` is false for a whole-day due, whose `minute` is then 0. List order and title are read
  // through `task`, as they matter only on a tie.
  bool completed, timed;
  std::int64_t minute;
  const StatTask* task;
};

// The totals are summed from `items`, so completed tasks left out by hide_completed do not count.
// `minutes` covers open and completed entries, `done_minutes` only the completed part.
struct Day {
  date::sys_days day;
  std::vector<Entry> items;
  std::int64_t minutes = 0, done_minutes = 0, open_count = 0;
};

// The chosen and ordered entries; they point into `tasks`.
struct Grid {
  // Moving a Grid keeps its entries valid, because a moved vector hands over its buffer. The
  // entries of a copy would still point into the source's tasks.
  std::vector<StatTask> tasks;
  std::vector<Day> days;
  std::vector<Entry> overdue, undated;
};

// Undated entries pass with_due as false, which gives null for due_at and time and skips the
// overdue check. Keys go out in alphabetical order, here and in the other writers, so a new key
// belongs in its sorted place.
Status write_item(JsonTextWriter& w, const StatTask& t, bool with_due, const AwareTime& now) {
  bool overdue = false;
  if (with_due) {
    ORV_ASSIGN(overdue, timeutil_is_overdue(t.due_at, now, t.completed));
  }
  w.begin_object();
  w.key("completed");
  w.value(t.completed);
  w.key("due_at");
  if (with_due && t.due_at) w.value(t.due_text);
  else w.null();
  w.key("genre_id");
  w.value(t.genre_id);
  w.key("id");
  w.value(t.id);
  w.key("is_session");
  w.value(t.parent_id.has_value());
  w.key("minutes");
  // Clamped as in the day totals, so the items' minutes add up to the day's.
  w.value(stats_clamp_minutes(t.minutes));
  w.key("overdue");
  w.value(overdue);
  w.key("time");
  // A whole-day due has no clock to show: time is null although due_at still carries its text.
  if (with_due && t.due_at && !timefmt_is_date_only(*t.due_at)) w.value(timefmt_clock_text(*t.due_at));
  else w.null();
  w.key("title");
  w.value(t.title);
  w.end_object();
  return Status();
}

Status write_items(JsonTextWriter& w, const std::vector<Entry>& entries, bool with_due, const AwareTime& now) {
  w.begin_array();
  for (const Entry& e : entries) ORV_TRY(write_item(w, *e.task, with_due, now));
  w.end_array();
  return Status();
}

// A due at 14:30 gives 870. Seconds are floored away, so 14:30:10 and 14:30:50 tie and list order
// decides.
std::int64_t minute_of_day(const AwareTime& t) {
  if (timefmt_is_date_only(t)) return 0;
  WallMicros wall = t.wall();
  return date::floor<std::chrono::minutes>(wall - date::floor<date::days>(wall)).count();
}

// With `with_overdue`, open tasks due before the first day go to their own list; without it they
// are dropped, like tasks due after the last day. hide_completed affects the days alone, as the
// other two lists take open tasks only.
Result<Grid> calendar_build(const Json& args, const TaskSource& source, const AwareTime& now,
                            const date::year_month_day& first_day, std::int64_t day_count, bool with_overdue) {
  Grid grid;
  // The tasks must be in their final place before any entry is made, since growing this vector
  // later would leave the entries' pointers dangling.
  ORV_ASSIGN(grid.tasks, source.records(now.offset_s));
  const std::vector<StatTask>& tasks = grid.tasks;
  const bool hide_completed = json_truthy(json_get_member(args, "hide_completed"));
  // The end is exclusive and range-checked here, so a grid running past the supported dates fails
  // before any day is laid out.
  ORV_ASSIGN(auto end_day, timeutil_date_add_days(first_day, day_count));
  const date::sys_days first(first_day), end(end_day);

  grid.days.resize(static_cast<std::size_t>(day_count));
  for (std::int64_t k = 0; k < day_count; ++k) grid.days[static_cast<std::size_t>(k)].day = first + date::days(k);
  for (std::size_t i : stats_split_project_indices(tasks)) {
    const StatTask& t = tasks[i];
    if (t.due_at) {
      const date::sys_days d(t.due_at->local_date());
      // In a grid from 13 May, an open task due 10 May is listed as overdue. One due 14 May stays
      // under its day, even if today is 16 May.
      if (with_overdue && d < first && !t.completed) {
        grid.overdue.push_back({i, &t});
        continue;
      }
      // The range test also keeps the index within 0 .. day_count - 1.
      if (first <= d && d < end && (!hide_completed || !t.completed))
        grid.days[static_cast<std::size_t>((d - first).count())].items.push_back({i, &t});
    } else if (!t.completed) {
      grid.undated.push_back({i, &t});
    }
  }

  std::vector<std::pair<DayKey, Entry>> keyed;
  for (Day& day : grid.days) {
    // The keys are worked out once per entry, not once per comparison.
    keyed.clear();
    // Dereferencing due_at is valid here because only tasks with a due are placed in a day.
    for (const Entry& e : day.items)
      keyed.push_back(
          {{e.task->completed, !timefmt_is_date_only(*e.task->due_at), minute_of_day(*e.task->due_at), e.task}, e});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
      const DayKey& a = x.first;
      const DayKey& b = y.first;
      if (a.completed != b.completed) return !a.completed;
      if (a.timed != b.timed) return !a.timed;
      if (a.minute != b.minute) return a.minute < b.minute;
      if (a.task->sort_order != b.task->sort_order) return a.task->sort_order < b.task->sort_order;
      return a.task->title < b.task->title;
    });
    // `keyed` has one element per item, so the sorted entries overwrite the old order in place.
    for (std::size_t k = 0; k < keyed.size(); ++k) day.items[k] = keyed[k].second;
    for (const Entry& e : day.items) {
      const std::int64_t m = stats_clamp_minutes(e.task->minutes);
      day.minutes += m;
      if (e.task->completed) day.done_minutes += m;
      else ++day.open_count;
    }
  }
  // Oldest due first, compared by full time and not by day; the stable sort keeps the incoming
  // order on a complete tie.
  std::stable_sort(grid.overdue.begin(), grid.overdue.end(), [](const Entry& x, const Entry& y) {
    if (*x.task->due_at != *y.task->due_at) return *x.task->due_at < *y.task->due_at;
    return x.task->sort_order < y.task->sort_order;
  });
  std::stable_sort(grid.undated.begin(), grid.undated.end(), [](const Entry& x, const Entry& y) {
    if (x.task->sort_order != y.task->sort_order) return x.task->sort_order < y.task->sort_order;
    return x.task->title < y.task->title;
  });
  return grid;
}

// Room for the whole text at once: about 200 bytes an item, 150 a day.
std::size_t estimated_size(const Grid& grid) {
  // A week with 10 entries reserves 256 + 7 × 150 + 10 × 200 = 3306 bytes.
  std::size_t items = grid.overdue.size() + grid.undated.size();
  for (const Day& day : grid.days) items += day.items.size();
  return 256 + grid.days.size() * 150 + items * 200;
}

// The days, each with `in_month` when `month` is given.
Status write_days(JsonTextWriter& w, const Grid& grid, const AwareTime& now,
                  const std::optional<date::year_month_day>& month) {
  // Past and today are judged by whole days in the local date of `now`, so a day is not past while
  // an item due earlier that day may already be overdue.
  const date::sys_days today(now.local_date());
  w.begin_array();
  for (const Day& day : grid.days) {
    const date::year_month_day ymd(day.day);
    w.begin_object();
    w.key("day");
    w.value(timeutil_date_text(ymd));
    w.key("done_minutes");
    w.value(day.done_minutes);
    if (month) {
      w.key("in_month");
      // False for the days of neighbouring months that fill up the first and last week.
      w.value(ymd.year() == month->year() && ymd.month() == month->month());
    }
    w.key("is_past");
    w.value(day.day < today);
    w.key("is_today");
    w.value(day.day == today);
    w.key("items");
    ORV_TRY(write_items(w, day.items, true, now));
    w.key("label");
    w.value(timefmt_weekday_abbr(timeutil_weekday(ymd)));
    w.key("minutes");
    w.value(day.minutes);
    w.key("open_count");
    w.value(day.open_count);
    w.end_object();
  }
  w.end_array();
  return Status();
}

// Writes the members that end both the week and the month object. `to` is exclusive: the first day
// after the grid.
Status write_overdue_and_undated(JsonTextWriter& w, const Grid& grid, const AwareTime& now, std::string_view to) {
  w.key("overdue");
  ORV_TRY(write_items(w, grid.overdue, true, now));
  w.key("to");
  w.value(to);
  w.key("undated");
  ORV_TRY(write_items(w, grid.undated, false, now));
  w.key("undated_count");
  w.value(static_cast<std::uint64_t>(grid.undated.size()));
  return Status();
}

Result<date::year_month_day> args_day(const Json& args, const AwareTime& now) {
  const Json* day = json_get_member(args, "day");
  if (day && day->is_string() && !day->get_ref<const std::string&>().empty())
    return timeutil_parse_date(day->get_ref<const std::string&>());
  return now.local_date();
}

// Must apply the same test as args_day: the week view uses it to decide whether `day` or
// weeks_from_now sets the week.
bool has_day(const Json& args) {
  const Json* day = json_get_member(args, "day");
  return day && day->is_string() && !day->get_ref<const std::string&>().empty();
}

}  // namespace

Result<date::year_month_day> calendar_week_start(const date::year_month_day& d, int first_weekday) {
  // % keeps the sign of a negative difference, hence the added 7: weekday 0 with first weekday 6
  // gives -6, then 1, so one day back.
  int back = ((timeutil_weekday(d) - first_weekday) % 7 + 7) % 7;
  return timeutil_date_add_days(d, -back);
}

Result<date::year_month_day> timeutil_date_add_days(const date::year_month_day& d, std::int64_t n) {
  // Days 0001-01-01 .. 9999-12-31 relative to the epoch.
  constexpr std::int64_t kFirst = -719162, kLast = 2932896;
  const std::int64_t base = date::sys_days(d).time_since_epoch().count();
  // The limits are reduced by `base` instead of adding `n` to it, so even an extreme `n` is
  // refused without overflowing. From 9999-12-31 the largest accepted `n` is 0.
  if (n < kFirst - base || n > kLast - base) return timeutil_err_date_range();
  return date::year_month_day(date::sys_days(date::days(base + n)));
}

Result<Json> calendar_week(const Json& args) {
  ORV_ASSIGN(std::string text, calendar_week_text(args, JsonTaskSource(args)));
  return json_read_args(text);
}

Result<Json> calendar_month(const Json& args) {
  ORV_ASSIGN(std::string text, calendar_month_text(args, JsonTaskSource(args)));
  return json_read_args(text);
}

Result<std::string> calendar_week_text(const Json& args, const TaskSource& source) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  const int first_weekday = args_week_start(args).first_weekday;
  ORV_ASSIGN(const auto this_week, calendar_week_start(now.local_date(), first_weekday));
  date::year_month_day first_day = this_week;
  // A given day wins over weeks_from_now, which is then not read at all.
  if (has_day(args)) {
    ORV_ASSIGN(auto day, args_day(args, now));
    ORV_ASSIGN(first_day, calendar_week_start(day, first_weekday));
  } else {
    const Json* w = json_get_member(args, "weeks_from_now");
    const std::int64_t weeks = w ? json_int_lenient(*w).value_or(0) : 0;
    std::int64_t shift = 0;
    // On overflow the shift is pinned to the extreme of its sign, so the date step below reports a
    // range error instead of landing on some wrapped week.
    if (__builtin_mul_overflow(weeks, 7, &shift))
      shift = weeks < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    ORV_ASSIGN(first_day, timeutil_date_add_days(this_week, shift));
  }
  // Comparing first days counts the current week as such whether it was reached by a day, by 0
  // weeks or by default.
  ORV_ASSIGN(Grid grid, calendar_build(args, source, now, first_day, 7, first_day == this_week));
  ORV_ASSIGN(auto to, timeutil_date_add_days(first_day, 7));
  JsonTextWriter w;
  w.reserve(estimated_size(grid));
  w.begin_object();
  w.key("days");
  ORV_TRY(write_days(w, grid, now, std::nullopt));
  w.key("from");
  w.value(timeutil_date_text(first_day));
  w.key("is_this_week");
  w.value(first_day == this_week);
  ORV_TRY(write_overdue_and_undated(w, grid, now, timeutil_date_text(to)));
  w.end_object();
  return std::move(w.text());
}

Result<std::string> calendar_month_text(const Json& args, const TaskSource& source) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  const int first_weekday = args_week_start(args).first_weekday;
  ORV_ASSIGN(auto ref, args_day(args, now));
  const date::year_month_day first_of_month = ref.year() / ref.month() / 1;
  const date::year_month_day last_of_month = ref.year() / ref.month() / date::last;
  // The grid covers whole weeks. With weeks from Monday, May 2024 runs from 29 April to the
  // exclusive end 3 June, 35 days. December 9999 fails, since its end lies beyond the last
  // supported date.
  ORV_ASSIGN(const auto first_day, calendar_week_start(first_of_month, first_weekday));
  ORV_ASSIGN(const auto last_week, calendar_week_start(last_of_month, first_weekday));
  ORV_ASSIGN(const auto end, timeutil_date_add_days(last_week, 7));
  const auto today = now.local_date();
  const bool this_month = today.year() == ref.year() && today.month() == ref.month();
  const std::int64_t count = (date::sys_days(end) - date::sys_days(first_day)).count();
  // Overdue tasks are those before the grid's first day, not before the 1st; a due in the leading
  // days of the previous month shows under its day.
  ORV_ASSIGN(Grid grid, calendar_build(args, source, now, first_day, count, this_month));
  char month[16];
  std::snprintf(month, sizeof month, "%04d-%02u", static_cast<int>(ref.year()), static_cast<unsigned>(ref.month()));
  JsonTextWriter w;
  w.reserve(estimated_size(grid));
  w.begin_object();
  w.key("days");
  ORV_TRY(write_days(w, grid, now, ref));
  w.key("from");
  w.value(timeutil_date_text(first_day));
  w.key("is_this_month");
  w.value(this_month);
  w.key("month");
  w.value(std::string_view(month));
  ORV_TRY(write_overdue_and_undated(w, grid, now, timeutil_date_text(end)));
  w.end_object();
  return std::move(w.text());
}

}  // namespace orvane
