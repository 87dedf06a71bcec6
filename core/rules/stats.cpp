/*
 * Turns the tasks sent with a command into the overview's sums, and works out one project's
 * progress. A task object is walked once into TaskFields, whose texts stay views, and
 * stats_fill_task then reads its times against now's offset; so now has to be read before the
 * records, and the arguments have to outlive them. The overview leaves out projects that count
 * through their sessions, adds the other tasks to an OverviewSums framed by now's day, week and
 * month, and writes Json from it at the end. Project progress reads its Json directly and shares
 * the clamping and the percent rule.
 */
#include "core/rules/stats.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "core/base/args.h"
#include "core/base/core_warning.h"
#include "core/base/json_values.h"
#include "core/rules/time_args.h"
#include "core/rules/timefmt.h"

namespace orvane {

namespace {

std::string text_or_empty(const Json& obj, std::string_view key) {
  const Json* v = json_get_member(obj, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

std::int64_t lenient_or_zero(const Json& obj, std::string_view key) {
  const Json* v = json_get_member(obj, key);
  return v ? json_int_lenient(*v).value_or(0) : 0;
}

}  // namespace

// A task of 0 or negative minutes still weighs 1, so finishing it moves the percentages.
std::int64_t stats_clamp_minutes(std::int64_t minutes) { return std::clamp<std::int64_t>(minutes, 1, 1000000); }

std::int64_t stats_percent(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 100;
  // Adding half the total rounds to the nearest whole number: 2 of 3 gives (200 + 1) / 3 = 67, 1
  // of 8 gives (100 + 4) / 8 = 13. The product is taken in 128 bits because done times 100 can
  // pass the 64-bit range.
  return static_cast<std::int64_t>((static_cast<__int128>(done) * 100 + total / 2) / total);
}

namespace {

// The members of one task object, found in one walk over it.
struct TaskMembers {
  // Null marks an absent member. The pointers lead into the object that was walked and hold only
  // while it lives unchanged.
  const Json *id = nullptr, *genre_id = nullptr, *title = nullptr, *parent_id = nullptr, *minutes = nullptr,
             *due_at = nullptr, *completed_at = nullptr, *created_at = nullptr, *sort_order = nullptr,
             *completed = nullptr, *is_project = nullptr;
};

TaskMembers task_members(const Json& e) {
  TaskMembers m;
  if (!e.is_object()) return m;
  for (auto it = e.begin(); it != e.end(); ++it) {
    const std::string& k = it.key();
    const Json* v = &it.value();
    // Choosing by key length leaves at most three text comparisons for a key. A new member has to
    // go under the case of its own length, or it is never matched.
    switch (k.size()) {
      case 2:
        if (k == "id") m.id = v;
        break;
      case 5:
        if (k == "title") m.title = v;
        break;
      case 6:
        if (k == "due_at") m.due_at = v;
        break;
      case 7:
        if (k == "minutes") m.minutes = v;
        break;
      case 8:
        if (k == "genre_id") m.genre_id = v;
        break;
      case 9:
        if (k == "parent_id") m.parent_id = v;
        else if (k == "completed") m.completed = v;
        break;
      case 10:
        if (k == "created_at") m.created_at = v;
        else if (k == "sort_order") m.sort_order = v;
        else if (k == "is_project") m.is_project = v;
        break;
      case 12:
        if (k == "completed_at") m.completed_at = v;
        break;
      default: break;
    }
  }
  return m;
}

// A value that is not text reads as empty, just like an absent one. The view points into the Json,
// so nothing is copied.
std::string_view text_of(const Json* v) {
  return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : std::string_view();
}

std::int64_t lenient_of(const Json* v) { return v ? json_int_lenient(*v).value_or(0) : 0; }

// Times stay plain text here, so a bad one is first noticed in stats_fill_task.
TaskFields task_fields(const Json& e) {
  const TaskMembers m = task_members(e);
  TaskFields f;
  f.id = text_of(m.id);
  f.genre_id = text_of(m.genre_id);
  f.title = text_of(m.title);
  f.parent_id = text_of(m.parent_id);
  f.due_at = text_of(m.due_at);
  f.completed_at = text_of(m.completed_at);
  f.created_at = text_of(m.created_at);
  f.minutes = lenient_of(m.minutes);
  f.sort_order = lenient_of(m.sort_order);
  f.completed = json_truthy(m.completed);
  f.is_project = json_truthy(m.is_project);
  return f;
}

void fill_defaults(StatTask& t, const TaskFields& f) {
  t.id = f.id;
  t.genre_id = f.genre_id;
  t.title = f.title;
  // An empty parent id stays unset, because the project rules test whether parent_id holds a value
  // and would otherwise take the empty text for a parent.
  if (!f.parent_id.empty()) t.parent_id = f.parent_id;
  t.minutes = f.minutes;
  t.sort_order = f.sort_order;
  t.completed = f.completed;
  t.is_project = f.is_project;
}

}  // namespace

namespace {

// A time that reads but cannot be placed in now's offset (1 January of year 1 at +14:00 seen
// from -05:00) counts as absent: no single stored row can stop an overview, nor the start that
// shows it. Warned once per field.
std::optional<AwareTime> placed_or_absent(Result<AwareTime> placed, const TaskFields& f, std::string_view column) {
  if (placed.ok()) return *placed;
  const std::string what = "task " + std::string(f.id) + ": " + std::string(column) + " out of range";
  core_warn_once(what, what + ", counted as absent");
  return std::nullopt;
}

}  // namespace

// A time that does not parse is an error for the caller, and only one that parses but cannot be
// placed is dropped. Times without text are left untouched rather than cleared, which is why the
// record has to be fresh.
Status stats_fill_task(StatTask& t, const TaskFields& f, std::int32_t offset_s) {
  fill_defaults(t, f);
  if (!f.due_at.empty()) {
    ORV_ASSIGN(AwareTime due, timeutil_parse_iso(f.due_at, offset_s));
    t.due_at = placed_or_absent(timeutil_to_local(due, offset_s), f, "due_at");
    // Set only along with due_at, so a due counted as absent leaves no text behind.
    if (t.due_at) t.due_text = f.due_at;
  }
  if (!f.completed_at.empty()) {
    ORV_ASSIGN(AwareTime done, timeutil_parse_iso(f.completed_at, offset_s));
    // Only the instant is passed on, so the offset the time was written with plays no part once it
    // is compared with the bounds of now's day.
    t.completed_at = placed_or_absent(timeutil_from_unix_offset(done.instant, offset_s), f, "completed_at");
  }
  if (!f.created_at.empty()) {
    ORV_ASSIGN(AwareTime created, timeutil_parse_iso(f.created_at, offset_s));
    t.created_at = placed_or_absent(timeutil_from_unix_offset(created.instant, offset_s), f, "created_at");
  }
  return Status();
}

Result<std::vector<StatTask>> args_stat_tasks(const Json& args, std::int32_t offset_s) {
  const Json* tasks = json_get_member(args, "tasks");
  if (!tasks || !tasks->is_array()) return core_error_bad_arguments("missing array argument 'tasks'");
  std::vector<StatTask> out;
  out.reserve(tasks->size());
  // No task is skipped, so an index into the records is also the position in the array that sent()
  // takes. The first unreadable time ends the read with its error.
  for (const Json& e : *tasks) ORV_TRY(stats_fill_task(out.emplace_back(), task_fields(e), offset_s));
  return out;
}

Result<std::vector<StatTask>> JsonTaskSource::records(std::int32_t offset_s) const {
  return args_stat_tasks(args_, offset_s);
}

// pos must be an index into the records read from the same arguments, as nothing is checked here.
Json JsonTaskSource::sent(std::size_t pos) const { return (*json_get_member(args_, "tasks"))[pos]; }

Result<std::optional<std::vector<ListPlace>>> JsonTaskSource::places() const {
  const Json* places = json_get_member(args_, "places");
  // Absence is an ordinary answer, an empty optional; a member that is present but malformed is an
  // error instead.
  if (!places) return std::optional<std::vector<ListPlace>>();
  const auto unreadable = [] { return core_error_bad_arguments(kPlacesShape); };
  if (!places->is_array()) return unreadable();
  // A whole number that fits, as the text's reader takes it.
  const auto fits = [](const Json& n) {
    // Unsigned numbers count as integers in the Json library too, so one above INT64_MAX is turned
    // away before it is read as signed. A number written 1.0 is a float there and does not fit.
    return n.is_number_integer() && !(n.is_number_unsigned() && n.get<std::uint64_t>() > INT64_MAX);
  };
  std::vector<ListPlace> out;
  out.reserve(places->size());
  for (const Json& p : *places) {
    // The size is tested before the elements are reached, and their types before the reads below,
    // which throw on a wrong type.
    if (!p.is_array() || p.size() != 3 || !fits(p[0]) || !fits(p[2]) || !(p[1].is_string() || p[1].is_null()))
      return unreadable();
    ListPlace& place = out.emplace_back();
    place.sort_order = p[0].get<std::int64_t>();
    // A null leaves created unset, which list_place_before puts ahead of a text.
    if (p[1].is_string()) place.created = std::string_view(p[1].get_ref<const std::string&>());
    place.rowid = p[2].get<std::int64_t>();
  }
  return std::optional<std::vector<ListPlace>>(std::move(out));
}

// A key decides only when the two sides differ in it, so of two equal places neither is before the
// other, as sorting and ordered sets require. The creation texts are compared only after the line
// above them has made sure that both sides have one or both lack one.
bool list_place_before(const ListPlace& a, const ListPlace& b) {
  if (a.completed != b.completed) return !a.completed;
  if (a.sort_order != b.sort_order) return a.sort_order < b.sort_order;
  if (a.created.has_value() != b.created.has_value()) return !a.created.has_value();
  if (a.created && *a.created != *b.created) return *a.created < *b.created;
  return a.rowid < b.rowid;
}

Result<std::int32_t> args_now_opt(const Json& args) {
  const Json* now = json_get_present(args, "now");
  // A now that is not text gives 0 as well, while text that does not parse is an error.
  if (!now || !now->is_string()) return 0;
  ORV_ASSIGN(AwareTime t, timeutil_parse_iso(now->get_ref<const std::string&>(), 0));
  return t.offset_s;
}

// Elements that are not text are skipped, and a missing or malformed member excludes nothing.
IdSet args_excluded_genre_ids(const Json& args) {
  IdSet out;
  const Json* ids = json_get_member(args, "exclude_week_genre_ids");
  if (!ids || !ids->is_array()) return out;
  for (const Json& e : *ids)
    if (e.is_string()) out.insert(e.get<std::string>());
  return out;
}

// Parents are gathered in a pass of their own because a session may stand before its project. A
// project of 120 minutes with two 60-minute sessions is dropped and counts 120 through them, not
// 240. A project with no session among the tasks stays, and so does a task with children that is
// not marked as a project.
std::vector<std::size_t> stats_split_project_indices(const std::vector<StatTask>& tasks) {
  std::unordered_set<std::string_view> parents;
  for (const auto& t : tasks)
    if (t.parent_id) parents.insert(*t.parent_id);
  std::vector<std::size_t> out;
  out.reserve(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i)
    if (!(tasks[i].is_project && parents.count(tasks[i].id))) out.push_back(i);
  return out;
}

// Gives positions in tasks, not copies. The sort is stable, so sessions equal in due, sort order
// and creation keep the order they were sent in.
std::vector<std::size_t> stats_work_sessions(const std::vector<StatTask>& tasks, const std::string& project_id) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < tasks.size(); ++i)
    if (tasks[i].parent_id && *tasks[i].parent_id == project_id) out.push_back(i);
  // Optional times: present before absent for dues, absent before present for creation.
  std::stable_sort(out.begin(), out.end(), [&](std::size_t x, std::size_t y) {
    const StatTask& a = tasks[x];
    const StatTask& b = tasks[y];
    if (a.due_at.has_value() != b.due_at.has_value()) return a.due_at.has_value();
    if (a.due_at && *a.due_at != *b.due_at) return *a.due_at < *b.due_at;
    if (a.sort_order != b.sort_order) return a.sort_order < b.sort_order;
    if (a.created_at.has_value() != b.created_at.has_value()) return !a.created_at.has_value();
    if (a.created_at && *a.created_at != *b.created_at) return *a.created_at < *b.created_at;
    return false;
  });
  return out;
}

// The two kinds of due treat their edge differently. A whole-day due on 4 May is overdue from 5
// May 00:00 on, that moment included; a due at 15:00 is not yet overdue at 15:00 itself.
Result<bool> stats_is_overdue(const StatTask& task, const AwareTime& now) {
  if (task.completed || !task.due_at) return false;
  if (timefmt_is_date_only(*task.due_at)) {
    ORV_ASSIGN(AwareTime next_day, timeutil_add_days(timeutil_start_of_day(*task.due_at), 1));
    return now >= next_day;
  }
  return *task.due_at < now;
}

Result<Json> stats_overview_command(const Json& args, const TaskSource& source) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  // The records are read in now's offset, so their times and the frame's bounds share one wall
  // clock.
  ORV_ASSIGN(auto tasks, source.records(now.offset_s));
  return stats_compute_overview(tasks, now, args_excluded_genre_ids(args), args_week_start(args).first_weekday);
}

// Starts belong to their period and ends do not: tomorrow_start, week_end and month_end are the
// first moments after it.
Result<OverviewFrame> stats_overview_frame(const AwareTime& now, int first_weekday) {
  OverviewFrame f;
  f.now = now;
  f.today_start = timeutil_start_of_day(now);
  ORV_ASSIGN(f.tomorrow_start, timeutil_add_days(f.today_start, 1));
  ORV_ASSIGN(f.week_start, timeutil_start_of_week(now, first_weekday));
  ORV_ASSIGN(f.week_end, timeutil_add_days(f.week_start, 7));
  const auto today = now.local_date();
  // The day is made signed before the minus, since negating the unsigned value would wrap. On the
  // 17th this goes back 16 days.
  ORV_ASSIGN(f.month_start,
             timeutil_add_days(f.today_start, -static_cast<std::int64_t>(static_cast<unsigned>(today.day()) - 1)));
  const auto month_first = f.month_start.local_date();
  // Months have 28 to 31 days, so 32 days after a 1st falls in the following month. 1 February of
  // a common year leads to 5 March, so the next first is 1 March and the month is 28 days long.
  const auto later = date::year_month_day(date::sys_days(month_first) + date::days(32));
  const auto next_first = later.year() / later.month() / 1;
  ORV_ASSIGN(f.month_end,
             timeutil_add_days(f.month_start, (date::sys_days(next_first) - date::sys_days(month_first)).count()));
  return f;
}

// Keeps total_minutes equal to completed plus remaining minutes, for either sign.
void OverviewSums::Slice::add(bool completed, std::int64_t m, int sign) {
  total_count += sign;
  total_minutes += sign * m;
  if (completed) {
    completed_count += sign;
    completed_minutes += sign * m;
  } else {
    remaining_minutes += sign * m;
  }
}

// percent weighs minutes, not tasks: a finished task of 90 minutes and an open one of 10 give 90,
// and a slice without tasks gives 100.
Json OverviewSums::Slice::json() const {
  return Json{{"completed_count", completed_count},     {"total_count", total_count},
              {"completed_minutes", completed_minutes}, {"total_minutes", total_minutes},
              {"remaining_minutes", remaining_minutes}, {"percent", stats_percent(completed_minutes, total_minutes)}};
}

// A finished task is placed by when it was completed, an open one by its due. The choices are made
// afresh on each call, so taking a task back needs the same contents it was added with.
Status OverviewSums::add(const StatTask& t, int sign) {
  const OverviewFrame& f = frame_;
  const std::int64_t m = stats_clamp_minutes(t.minutes);
  bool done_today = false, done_week = false, done_month = false;
  // A completed task without a completion time belongs to no day, week or month and shows only in
  // the all-time sums. Just the start of each period is tested, so a completion later than now
  // still counts as today's.
  if (t.completed && t.completed_at) {
    done_today = *t.completed_at >= f.today_start;
    done_week = *t.completed_at >= f.week_start;
    done_month = *t.completed_at >= f.month_start;
  }
  bool due_today = false, due_week = false, due_month = false;
  if (t.due_at) {
    due_today = f.today_start <= *t.due_at && *t.due_at < f.tomorrow_start;
    due_week = f.week_start <= *t.due_at && *t.due_at < f.week_end;
    due_month = f.month_start <= *t.due_at && *t.due_at < f.month_end;
  }
  // The step that can fail comes before any sum is touched, so a failed add leaves them as they
  // were.
  ORV_ASSIGN(bool overdue, stats_is_overdue(t, f.now));
  // An overdue task counts in this week and month even when its due lies in an earlier one.
  // due_today is left alone, as in_today takes overdue tasks on its own.
  if (overdue) due_week = due_month = true;
  const bool open = !t.completed;
  const bool in_today = done_today || (open && (due_today || overdue));
  // Hashing every task's list id costs even when nothing is left out.
  const bool is_excluded = !excluded_.empty() && excluded_.count(t.genre_id) > 0;
  // The exclusion acts on the week and month slices and the bucket's week_remaining; today's and
  // the all-time sums keep these tasks.
  const bool in_week = !is_excluded && (done_week || (open && due_week));
  const bool in_month = !is_excluded && (done_month || (open && due_month));

  Bucket* b = nullptr;
  auto bucket = buckets_.end();
  // A task finished before today changes no number of a bucket, so it creates none. b is set
  // whenever open or in_today holds, and the blocks below rely on that when they use it unchecked.
  if (open || in_today) {
    bucket = buckets_.find(t.genre_id);
    if (bucket == buckets_.end()) bucket = buckets_.emplace(std::string(t.genre_id), Bucket{}).first;
    b = &bucket->second;
    b->tasks += sign;
  }
  all_.add(t.completed, m, sign);
  if (open) {
    open_count_ += sign;
    open_minutes_ += sign * m;
    b->all_remaining += sign * m;
    b->open_count += sign;
    if (!t.due_at) no_due_ += sign;
    // A due earlier today is both overdue and due today, and counts as overdue alone: due 09:00
    // with now at 10:00 raises overdue_count_ and not due_today_count_.
    if (overdue) {
      overdue_count_ += sign;
      b->overdue_count += sign;
    } else if (due_today) {
      due_today_count_ += sign;
    }
  } else {
    // These two counts go by completion time alone, without the exclusion.
    if (done_today) completed_today_ += sign;
    if (done_week) completed_week_ += sign;
  }
  if (in_today) {
    today_.add(t.completed, m, sign);
    // Planned takes in today's finished and open minutes, remaining just the open ones: 30 done
    // and 20 open give 50 planned and 20 remaining.
    if (open) b->today_remaining += sign * m;
    b->today_planned += sign * m;
  }
  if (in_week) {
    week_.add(t.completed, m, sign);
    if (open) b->week_remaining += sign * m;
  }
  if (in_month) month_.add(t.completed, m, sign);
  // The number of tasks decides, not the minutes: a list whose tasks were all finished today has
  // no open minutes but still has to be shown. Once the last task is taken back, the list leaves
  // by_genre instead of staying with zeros. Nothing was inserted since the lookup, so the iterator
  // is still valid.
  if (b && b->tasks == 0) buckets_.erase(bucket);
  return Status();
}

Json OverviewSums::json() const {
  Json by_genre = Json::object();
  for (const auto& [id, b] : buckets_)
    by_genre[id] = Json{{"week_remaining", b.week_remaining},   {"all_remaining", b.all_remaining},
                        {"today_remaining", b.today_remaining}, {"today_planned", b.today_planned},
                        {"open_count", b.open_count},           {"overdue_count", b.overdue_count}};
  // The average is a whole-number division, so 100 minutes over 3 open tasks give 33; with no open
  // task it is 0, which also avoids dividing by zero.
  return Json{{"today", today_.json()},
              {"week", week_.json()},
              {"month", month_.json()},
              {"all_time", all_.json()},
              {"planned_today_minutes", today_.completed_minutes + today_.remaining_minutes},
              {"remaining_today_minutes", today_.remaining_minutes},
              {"by_genre", std::move(by_genre)},
              {"open_count", open_count_},
              {"overdue_count", overdue_count_},
              {"due_today_count", due_today_count_},
              {"completed_today_count", completed_today_},
              {"completed_week_count", completed_week_},
              {"remaining_week_minutes", week_.remaining_minutes},
              {"no_due_count", no_due_},
              {"avg_open_minutes", open_count_ ? open_minutes_ / open_count_ : 0}};
}

Result<Json> stats_compute_overview(const std::vector<StatTask>& tasks, const AwareTime& now, const IdSet& excluded,
                                    int first_weekday) {
  ORV_ASSIGN(OverviewFrame frame, stats_overview_frame(now, first_weekday));
  OverviewSums sums(frame, excluded);
  // Only counted tasks are added, or a project's minutes would weigh in beside those of its
  // sessions. The first failure ends the computation without a partial result.
  for (std::size_t i : stats_split_project_indices(tasks)) ORV_TRY(sums.add(tasks[i], 1));
  return sums.json();
}

Result<Json> stats_project_progress(const Json& args) {
  const Json* project = json_get_member(args, "project");
  if (!project) return core_error_bad_arguments("missing argument 'project'");
  const std::string project_id = text_or_empty(*project, "id");
  struct Session {
    std::int64_t minutes;
    bool completed;
  };
  std::vector<Session> sessions;
  auto session_of = [](const Json& e) {
    return Session{lenient_or_zero(e, "minutes"), json_truthy(json_get_member(e, "completed"))};
  };
  const Json* listed = json_get_member(args, "sessions");
  const Json* all = json_get_member(args, "all_tasks");
  // A sessions array is taken as given, even when empty, and all_tasks is then not searched.
  if (listed && listed->is_array()) {
    for (const Json& e : *listed) sessions.push_back(session_of(e));
  } else if (all && all->is_array()) {
    for (const Json& e : *all) {
      const Json* parent = json_get_member(e, "parent_id");
      if (e.is_object() && parent && parent->is_string() && parent->get_ref<const std::string&>() == project_id)
        sessions.push_back(session_of(e));
    }
  }
  std::int64_t total = 0, done = 0, done_sessions = 0, count = 0, percent = 0, remaining = 0;
  if (!sessions.empty()) {
    for (const auto& s : sessions) {
      const std::int64_t m = stats_clamp_minutes(s.minutes);
      total += m;
      if (s.completed) {
        done += m;
        ++done_sessions;
      }
    }
    count = static_cast<std::int64_t>(sessions.size());
    // Sessions of 60 minutes done and 30 open give (6000 + 45) / 90 = 67 percent, with 30
    // remaining.
    percent = stats_percent(done, total);
    remaining = std::max<std::int64_t>(0, total - done);
  } else {
    // Without sessions the project's own minutes count, all or nothing: 45 minutes give 0 percent
    // and 45 remaining while it is open, 100 percent and 0 remaining once it is completed.
    const std::int64_t m = stats_clamp_minutes(lenient_or_zero(*project, "minutes"));
    const bool finished = json_truthy(json_get_member(*project, "completed"));
    total = m;
    done = finished ? m : 0;
    remaining = finished ? 0 : m;
    percent = finished ? 100 : 0;
    done_sessions = finished ? 1 : 0;
  }
  return Json{{"percent", percent},
              {"completed_minutes", done},
              {"total_minutes", total},
              {"remaining_minutes", remaining},
              {"completed_sessions", done_sessions},
              {"total_sessions", count}};
}

}  // namespace orvane
