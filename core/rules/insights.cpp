/*
 * Works out the insights of a task list: week bars, streaks, heat, a row for each list, and the
 * next tasks due. InsightSums carries the work: make fixes the moment and the week's bounds, add
 * puts tasks into the sums, and json turns the sums into the answer. insights_build runs these in
 * that order for the commands, and the week command runs it again as of a past week's last second.
 * Days of completion follow the machine's zone through LocalDays, while planned minutes go by the
 * due time's own local date.
 */
#include "core/rules/insights.h"

#include "core/rules/analytics_from_text.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/rules/time_args.h"
#include "core/rules/calendar.h"
#include "core/rules/insight_sentences.h"
#include "core/rules/timefmt.h"

namespace orvane {

using Day = date::sys_days;

// Offsets of the machine's zone, asked once per distinct instant within one command.
class LocalDays {
 public:
  // The fallback stands in when the system gives no offset for an instant; callers pass the offset
  // of the current moment.
  explicit LocalDays(std::int32_t fallback) : fallback_(fallback) {}
  // The offset is added before rounding down to a day: 23:30 UTC at +3600 seconds is 00:30, so it
  // belongs to the next day.
  Day day_of(const AwareTime& t) { return date::floor<date::days>(t.instant + std::chrono::seconds(offset_at(t))); }
  // The zone is asked once per UTC day that holds a time: when both ends of the day have the
  // same offset, no change of offset falls inside it (zones change at most twice a year);
  // otherwise the second itself is asked.
  std::int32_t offset_at(const AwareTime& t) {
    // Rounded down, not toward zero, so one second before 1970 falls in day −1 and not in day 0.
    const std::int64_t secs = date::floor<std::chrono::seconds>(t.instant).time_since_epoch().count();
    const std::int64_t day = date::floor<date::days>(t.instant).time_since_epoch().count();
    // The 0 is a placeholder, replaced at once for a new day. An empty entry marks a day whose two
    // ends differ, and times on such a day are asked one by one.
    auto [it, fresh] = days_.try_emplace(day, 0);
    if (fresh) {
      const std::int32_t start = ask(day * 86400), end = ask(day * 86400 + 86400);
      it->second = start == end ? std::optional<std::int32_t>(start) : std::nullopt;
    }
    return it->second ? *it->second : ask(secs);
  }

 private:
  std::int32_t ask(std::int64_t secs) const { return timeutil_local_offset_at(secs).value_or(fallback_); }
  std::int32_t fallback_;
  std::unordered_map<std::int64_t, std::optional<std::int32_t>> days_;
};

namespace {

std::string text_member(const Json& obj, std::string_view key) {
  const Json* v = json_get_member(obj, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

std::string date_text(Day d) { return timeutil_date_text(date::year_month_day(d)); }
std::string day_label(Day d) { return std::string(timefmt_weekday_abbr(timeutil_weekday(date::year_month_day(d)))); }

template <class Map>
std::int64_t lookup(const Map& m, Day d) {
  // Searches without inserting, so a day that is absent reads as 0 and the map stays as it was.
  auto it = m.find(d);
  return it == m.end() ? 0 : it->second;
}

// done × 100 ÷ total to the nearest integer, halves to even; both are sums of clamped minutes.
std::int64_t share_half_even(std::int64_t done, std::int64_t total) {
  // `total` must be above 0. 1 of 8 is 12.5, which goes to the even 12; 3 of 8 is 37.5, which goes
  // up to 38. The product is taken in 128 bits so that large sums cannot overflow.
  const __int128 n = static_cast<__int128>(done) * 100;
  std::int64_t q = static_cast<std::int64_t>(n / total);
  const __int128 twice_r = (n % total) * 2;
  if (twice_r > total || (twice_r == total && q % 2 != 0)) ++q;
  return q;
}

Result<Json> cmd_compute(const Json& args) { return insights_command(args, JsonTaskSource(args)); }
Result<Json> cmd_with_overview(const Json& args) { return insights_with_overview_command(args, JsonTaskSource(args)); }

}  // namespace

namespace {

// compute_insights' reading of its argument, the tasks from `source`, handed to `then`.
template <class Then>
Result<Json> with_insights_input(const Json& args, const TaskSource& source, Then then) {
  // `then` runs after all the reading has succeeded, with the records read in the offset of `now`.
  // The commands that share this reader therefore take the same members in the same way.
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(auto tasks, source.records(now.offset_s));
  ORV_ASSIGN(auto genres, args_genres(args));
  const auto excluded = args_excluded_genre_ids(args);
  const int first = args_week_start(args).first_weekday;
  return then(tasks, genres, now, excluded, first);
}

}  // namespace

Result<Json> insights_command(const Json& args, const TaskSource& source) {
  return with_insights_input(args, source, [&](const auto& tasks, const auto& genres, const AwareTime& now,
                                               const IdSet& excluded, int first) {
    // The source goes along with the records because the picked tasks are answered as they were
    // sent, which the records alone do not give.
    return insights_build(tasks, source, genres, now, excluded, first);
  });
}

Result<Json> insights_with_overview_command(const Json& args, const TaskSource& source) {
  // The overview reads the same members as the insights do, and the same records.
  return with_insights_input(args, source, [&](const auto& tasks, const auto& genres, const AwareTime& now,
                                               const IdSet& excluded, int first) -> Result<Json> {
    ORV_ASSIGN(Json overview, stats_compute_overview(tasks, now, excluded, first));
    ORV_ASSIGN(Json insights, insights_build(tasks, source, genres, now, excluded, first));
    Json out = Json::object();
    out["overview"] = std::move(overview);
    out["insights"] = std::move(insights);
    return out;
  });
}

// Gives the insights of the week that lies "weeks_back" before the current one. The current week
// is worked out as of now, a past one as of its last second, and the two use different comparison
// sentences.
Result<Json> insights_week_command(const Json& args, const TaskSource& source) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(auto tasks, source.records(now.offset_s));
  ORV_ASSIGN(auto genres, args_genres(args));
  const int first = args_week_start(args).first_weekday;
  const auto excluded = args_excluded_genre_ids(args);
  const Json* back_member = json_get_member(args, "weeks_back");
  const std::int64_t asked = back_member ? json_int_lenient(*back_member).value_or(0) : 0;

  ORV_ASSIGN(AwareTime week_start, timeutil_start_of_week(now, first));
  const Day this_first(week_start.local_date());
  ORV_ASSIGN(auto oldest_day, insights_first_week_start(tasks, now.offset_s, first));
  std::int64_t oldest = 0;
  // Both days start a week, so the division is exact: 21 days apart is 3 weeks. An earliest time
  // in a later week would give a negative number, hence the floor of 0.
  if (oldest_day) oldest = std::max<std::int64_t>(0, (this_first - Day(*oldest_day)).count() / 7);
  // With an oldest of 3, asking for 50 gives 3 and asking for −2 gives 0. The answer reports the
  // clamped number, not the one asked for.
  const std::int64_t t = std::clamp<std::int64_t>(asked, 0, oldest);

  Json result = Json::object();
  result["weeks_back"] = t;
  result["oldest_weeks_back"] = oldest;
  if (t == 0) {
    ORV_ASSIGN(Json insights, insights_build(tasks, source, genres, now, excluded, first));
    const auto cmp = insights_week_comparison(insights["week_done_minutes"].get<std::int64_t>(),
                                              insights["last_week_to_date_minutes"].get<std::int64_t>());
    result["start"] = date_text(this_first);
    result["label"] = "This week";
    result["comparison"] = Json::array({cmp.first, cmp.second});
    result["insights"] = std::move(insights);
    return result;
  }
  ORV_ASSIGN(auto first_ymd, timeutil_date_add_days(date::year_month_day(this_first), -7 * t));
  const Day that_first(first_ymd);
  // 23:59:59 on the seventh day makes that day count as today, so no bar of the week is in the
  // future and the week before is summed over all seven days.
  const WallMicros last_moment = date::local_days(date::year_month_day(that_first + date::days(6))) +
                                 std::chrono::hours(23) + std::chrono::minutes(59) + std::chrono::seconds(59);
  ORV_ASSIGN(AwareTime then, timeutil_local_datetime(last_moment, now.offset_s));
  // The tasks are read in the offset of the week's last moment; mostly that is now's, and the
  // records already read are those.
  if (then.offset_s != now.offset_s) {
    ORV_ASSIGN(tasks, source.records(then.offset_s));
  }
  ORV_ASSIGN(Json insights, insights_build(tasks, source, genres, then, excluded, first));
  // The week's last day was marked as today because `then` stood in for now. The best day is a
  // copy of its bar, so it has to be cleared separately.
  for (Json& bar : insights["week"]) bar["is_today"] = false;
  if (insights["best_day"].is_object()) insights["best_day"]["is_today"] = false;
  const auto cmp = insights_past_week_comparison(insights["week_done_minutes"].get<std::int64_t>(),
                                                 insights["last_week_to_date_minutes"].get<std::int64_t>());
  result["start"] = date_text(that_first);
  result["label"] = t == 1 ? std::string("Last week") : insights_week_label(first_ymd);
  result["comparison"] = Json::array({cmp.first, cmp.second});
  result["insights"] = std::move(insights);
  return result;
}

namespace {

Result<Json> cmd_first_week_start(const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(auto tasks, args_stat_tasks(args, now.offset_s));
  ORV_ASSIGN(auto start, insights_first_week_start(tasks, now.offset_s, args_week_start(args).first_weekday));
  // No task with a creation or completion time gives null.
  return start ? Json(timeutil_date_text(*start)) : Json();
}

Result<Json> cmd_week_insights(const Json& args) { return insights_week_command(args, JsonTaskSource(args)); }

}  // namespace

// Order and repeated ids are kept, since the list rows follow this vector. A member that is
// missing or not text becomes an empty string; a missing array is an error.
Result<std::vector<GenreEntry>> args_genres(const Json& args) {
  const Json* genres = json_get_member(args, "genres");
  if (!genres || !genres->is_array()) return core_error_bad_arguments("missing array argument 'genres'");
  std::vector<GenreEntry> out;
  out.reserve(genres->size());
  for (const Json& g : *genres) out.push_back({text_member(g, "id"), text_member(g, "name"), text_member(g, "color")});
  return out;
}

// Builds a cache for a single question; code that goes through many times is better served by one
// LocalDays kept across them.
date::year_month_day insights_local_day(const AwareTime& instant, std::int32_t fallback_offset_s) {
  LocalDays days(fallback_offset_s);
  return date::year_month_day(days.day_of(instant));
}

// A due with a date alone runs to the end of its day: due March 5, the deadline is the start of
// March 6, so the task is not overdue during the 5th.
Result<AwareTime> insights_deadline(const AwareTime& due) {
  if (timefmt_is_date_only(due)) return timeutil_add_days(timeutil_start_of_day(due), 1);
  return due;
}

// The id comes last so that two tasks with the same due and place still differ. An ordered set
// would otherwise take them for one entry and drop the second.
bool InsightSums::ByDue::operator()(const Candidate& a, const Candidate& b) const {
  if (a.due != b.due) return a.due < b.due;
  if (list_place_before(a.place, b.place)) return true;
  if (list_place_before(b.place, a.place)) return false;
  return a.id < b.id;
}

// Fewest minutes first, then the order by due. Minutes are part of the key, so an entry is found
// again with the same minutes it was inserted with.
bool InsightSums::ByQuick::operator()(const Candidate& a, const Candidate& b) const {
  if (a.minutes != b.minutes) return a.minutes < b.minutes;
  return ByDue()(a, b);
}

// Builds the same clamped minutes that add gives a kept candidate, with the place taken from the
// position, so both modes are ordered alike.
InsightSums::Candidate InsightSums::candidate_of(const Due& d) {
  const StatTask& t = *d.task;
  return Candidate{*t.due_at, position_place(d.pos), stats_clamp_minutes(t.minutes), d.pos, t.id, t.title, t.genre_id};
}

// These are defined here because the unique_ptr member can be destroyed only where LocalDays is a
// complete type, and its definition is in this file.
InsightSums::InsightSums(InsightSums&&) noexcept = default;
InsightSums& InsightSums::operator=(InsightSums&&) noexcept = default;
InsightSums::~InsightSums() = default;

// The bounds are derived once from `now`, and add sorts tasks by them, so sums made for one day do
// not fit another. `kept` chooses how open tasks with a due are held: ordered sets that allow
// removal, or a plain list for a single answer.
Result<InsightSums> InsightSums::make(const AwareTime& now, IdSet excluded, int first_weekday, bool kept) {
  InsightSums s;
  s.now_ = now;
  s.excluded_ = std::move(excluded);
  s.today_ = Day(now.local_date());
  ORV_ASSIGN(AwareTime week_start, timeutil_start_of_week(now, first_weekday));
  s.week_first_ = Day(week_start.local_date());
  // Both ends are exclusive: a due at this very moment belongs to the next week, just as one at
  // the start of tomorrow is no longer today's.
  ORV_ASSIGN(s.week_end_, timeutil_add_days(week_start, 7));
  ORV_ASSIGN(s.tomorrow_start_, timeutil_add_days(timeutil_start_of_day(now), 1));
  s.kept_ = kept;
  s.local_days_ = std::make_unique<LocalDays>(now.offset_s);
  return s;
}

// A sign of 1 puts the task in and −1 takes it out. To cancel out, the removal needs the task and
// place as they were when added, and `now_` on the same side of its deadline; otherwise other sums
// are reduced and the sets do not find the entry.
Status InsightSums::add(const StatTask& t, const ListPlace& place, std::size_t pos, int sign) {
  const std::int64_t m = stats_clamp_minutes(t.minutes);
  // Exclusion touches the daily done and planned figures alone. The task still counts for lifetime
  // totals, activity, on-time figures, its list's row and the picks.
  const bool is_excluded = excluded_.count(t.genre_id) > 0;
  // Searches with the view and builds a string key only for a new id. A new value starts at zero,
  // so the caller can add to it directly.
  const auto by_id = [](auto& map, std::string_view id) -> auto& {
    auto it = map.find(id);
    if (it == map.end()) it = map.emplace(std::string(id), typename std::decay_t<decltype(map)>::mapped_type{}).first;
    return it->second;
  };
  if (t.completed) {
    lifetime_count_ += sign;
    lifetime_minutes_ += sign * m;
    if (t.completed_at) {
      const Day d = local_days_->day_of(*t.completed_at);
      // A day is active while any task done on it is counted.
      if ((activity_[d] += sign) == 0) activity_.erase(d);
      if (!is_excluded) {
        // A zero may stay behind in these two maps, as an absent day reads as 0 as well. In
        // `activity_` it may not, because streaks test whether the day is present.
        done_minutes_[d] += sign * m;
        done_count_[d] += sign;
      }
      if (d >= week_first_) by_id(list_done_, t.genre_id) += sign * m;
      if (t.due_at) {
        // Completion at the deadline itself is on time. Completed tasks without a completion time
        // or a due are in neither count, so the rate rests on those that have both.
        ORV_ASSIGN(AwareTime deadline, insights_deadline(*t.due_at));
        (*t.completed_at <= deadline ? on_time_ : late_) += sign;
      }
    }
    return Status();
  }
  // Every open task with a due is planned on that day, whichever week it falls in; json picks the
  // days it shows.
  if (t.due_at && !is_excluded) planned_[Day(t.due_at->local_date())] += sign * m;
  Row& row = by_id(rows_, t.genre_id);
  row.open += sign;
  if (!t.due_at) return Status();
  ORV_ASSIGN(AwareTime deadline, insights_deadline(*t.due_at));
  // The deadline itself already counts as overdue, so at midnight a task due by date the day
  // before turns overdue.
  const bool overdue = now_ >= deadline;
  if (overdue) {
    row.overdue += sign;
    // Work to do is what is overdue or due before the week ends. A task due later, or without a
    // due, adds to the open count alone.
    row.todo += sign * m;
  } else if (*t.due_at < week_end_) {
    row.todo += sign * m;
  }
  if (!kept_) {
    // Stores a pointer to the caller's task, so the tasks must stay in place until json has run.
    // The sign is not looked at here: this mode can add but not remove.
    candidates_.push_back({&t, pos});
    return Status();
  }
  const Candidate c{*t.due_at, place, m, pos, t.id, t.title, t.genre_id};
  const bool quick = *t.due_at < tomorrow_start_ || overdue;
  if (sign > 0) {
    by_due_.insert(c);
    if (quick) quick_.insert(c);
  } else {
    by_due_.erase(c);
    if (quick) quick_.erase(c);
  }
  return Status();
}

// Reads the sums without changing them, so it can be called again after further tasks are added or
// removed. How a picked task appears in the answer is left to `chosen`.
Result<Json> InsightSums::json(const std::vector<GenreEntry>& genres, const Chosen& chosen) const {
  const Day today = today_;
  const Day week_first = week_first_;
  const auto& activity = activity_;
  const auto& done_minutes = done_minutes_;
  const auto& done_count = done_count_;
  const auto& planned = planned_;

  Json result = Json::object();
  Json week = Json::array();
  std::int64_t week_done_minutes = 0, week_done_count = 0, best_minutes = 0;
  Json best = nullptr;
  for (int k = 0; k < 7; ++k) {
    const Day d = week_first + date::days(k);
    Json bar{{"day", date_text(d)},
             {"label", day_label(d)},
             {"done_minutes", lookup(done_minutes, d)},
             {"done_count", lookup(done_count, d)},
             {"planned_minutes", lookup(planned, d)},
             {"is_today", d == today},
             {"is_future", d > today}};
    week_done_minutes += lookup(done_minutes, d);
    week_done_count += lookup(done_count, d);
    // Strictly more is needed to replace the best, so the earlier of two equal days stays. A week
    // without done minutes leaves it null.
    if (lookup(done_minutes, d) >= 1 && lookup(done_minutes, d) > best_minutes) {
      best_minutes = lookup(done_minutes, d);
      best = bar;
    }
    week.push_back(std::move(bar));
  }
  std::int64_t last_week = 0;
  // Covers the week before up to the same weekday, that day taken whole. If the week starts on
  // Monday and today is Wednesday, this is 2 and the loop sums last Monday to Wednesday.
  const std::int64_t elapsed = (today - week_first).count();
  for (std::int64_t k = 0; k <= elapsed; ++k)
    last_week += lookup(done_minutes, week_first - date::days(7) + date::days(k));

  std::int64_t streak = 0, longest = 0;
  if (!activity.empty()) {
    // A day still without a finished task does not break the streak: with work done on Monday and
    // Tuesday and none yet on Wednesday, counting starts from Tuesday and gives 2.
    Day d = activity.count(today) ? today : today - date::days(1);
    while (activity.count(d)) {
      ++streak;
      d -= date::days(1);
    }
    std::int64_t run = 0;
    std::optional<Day> previous;
    // Relies on the days coming in ascending order. Active days 3, 4, 5 and 8 give runs of 1, 2, 3
    // and 1, so the longest is 3.
    for (const auto& [day, _] : activity) {
      run = previous && day == *previous + date::days(1) ? run + 1 : 1;
      longest = std::max(longest, run);
      previous = day;
    }
  }
  std::int64_t active14 = 0;
  for (int k = 0; k < 14; ++k) active14 += activity.count(today - date::days(k)) ? 1 : 0;
  Json heat = Json::array();
  // The four weeks before this one and this one, oldest first. Days to come are null, which keeps
  // them apart from past days with nothing done.
  for (int k = 0; k < 35; ++k) {
    const Day d = week_first - date::days(28) + date::days(k);
    heat.push_back(d > today ? Json() : Json(lookup(activity, d)));
  }

  // List rows: looked up by id, so a repeated id shows the later entry's name and colour.
  std::unordered_map<std::string_view, const GenreEntry*> by_id;
  // The keys are views into the ids in `genres`, so that vector must not change while the map is
  // in use.
  for (const auto& g : genres) by_id[g.id] = &g;
  Json by_list = Json::array();
  for (const auto& g : genres) {
    // A list without tasks still gets a row, filled with zeros. Tasks whose list is not in
    // `genres` get none.
    const auto row_it = rows_.find(g.id);
    const Row row = row_it == rows_.end() ? Row{} : row_it->second;
    const GenreEntry& shown = *by_id[g.id];
    auto done_it = list_done_.find(g.id);
    const std::int64_t done = done_it == list_done_.end() ? 0 : done_it->second;
    Json percent = nullptr;
    // Stays null when there is nothing done or to do, which also keeps the divisor above 0. With
    // 60 done and 30 to do it is 67.
    if (done + row.todo > 0) percent = share_half_even(done, done + row.todo);
    by_list.push_back(Json{{"genre_id", shown.id},
                           {"name", shown.name},
                           {"color", shown.color},
                           {"done_minutes", done},
                           {"todo_minutes", row.todo},
                           {"open_count", row.open},
                           {"overdue_count", row.overdue},
                           {"percent", percent}});
  }

  // By due, ties in list order: only the first six and the quick win are needed, so no full sort.
  std::vector<Candidate> first;
  std::optional<Candidate> quick;
  if (kept_) {
    // The sets are already in order, so the first entries are the answer and no deadline is
    // examined here.
    for (auto it = by_due_.begin(); it != by_due_.end() && first.size() < 6; ++it) first.push_back(*it);
    if (!quick_.empty()) quick = *quick_.begin();
  } else {
    // Sized to the smaller of the two numbers. With a fixed six and fewer candidates, entries
    // without a task would remain and be read below.
    std::vector<Due> earliest(std::min<std::size_t>(candidates_.size(), 6));
    std::partial_sort_copy(candidates_.begin(), candidates_.end(), earliest.begin(), earliest.end(),
                           [](const Due& a, const Due& b) { return ByDue()(candidate_of(a), candidate_of(b)); });
    for (const Due& d : earliest) first.push_back(candidate_of(d));
    // The fewest minutes among those due by tomorrow or overdue, the earliest of equals.
    for (const Due& d : candidates_) {
      const Candidate c = candidate_of(d);
      // The same condition by which add fills `quick_` for kept sums; the two must change together
      // or the modes pick different tasks.
      ORV_ASSIGN(AwareTime deadline, insights_deadline(c.due));
      if (!(c.due < tomorrow_start_ || now_ >= deadline)) continue;
      if (!quick || ByQuick()(c, *quick)) quick = c;
    }
  }
  Json upcoming = Json::array();
  for (const Candidate& c : first) {
    ORV_ASSIGN(AwareTime deadline, insights_deadline(c.due));
    // A task whose list is not in `genres` is still shown, with a fixed colour in place of the
    // list's own.
    auto g = by_id.find(c.genre_id);
    ORV_ASSIGN(std::string when, timefmt_format_due(c.due, now_));
    upcoming.push_back(Json{{"task_id", c.id},
                            {"title", c.title},
                            {"color", g == by_id.end() ? std::string("#8E8E93") : g->second->color},
                            {"when", when},
                            {"overdue", now_ >= deadline},
                            {"minutes", c.minutes}});
  }

  result["week"] = std::move(week);
  result["week_done_minutes"] = week_done_minutes;
  result["week_done_count"] = week_done_count;
  result["last_week_to_date_minutes"] = last_week;
  result["best_day"] = std::move(best);
  result["streak"] = streak;
  result["longest_streak"] = longest;
  result["active_days_14"] = active14;
  result["heat"] = std::move(heat);
  result["lifetime_minutes"] = lifetime_minutes_;
  result["lifetime_count"] = lifetime_count_;
  const std::int64_t sample = on_time_ + late_;
  // Null without a sample, so "no data" is not mistaken for a rate of 0. With 3 on time and 1 late
  // it is 0.75.
  result["on_time_rate"] = sample ? Json(static_cast<double>(on_time_) / static_cast<double>(sample)) : Json();
  result["on_time_sample"] = sample;
  // Whole minutes, the fraction dropped: 100 minutes over 3 tasks give 33.
  result["avg_task_minutes"] = lifetime_count_ ? lifetime_minutes_ / lifetime_count_ : 0;
  result["by_list"] = std::move(by_list);
  result["upcoming"] = std::move(upcoming);
  // Without a pick both keys are set to null here; with one, writing the answer is up to `chosen`,
  // which may use other keys.
  const auto pick = [&](const std::optional<Candidate>& c, const char* value_key, const char* index_key) {
    if (c) {
      chosen(result, c->id, c->pos, value_key, index_key);
    } else {
      result[value_key] = nullptr;
      result[index_key] = nullptr;
    }
  };
  pick(quick, "quick_win", "quick_win_index");
  // The next due is the first of the upcoming tasks, so an overdue task can be it.
  pick(first.empty() ? std::nullopt : std::optional<Candidate>(first.front()), "next_due", "next_due_index");
  return result;
}

// One answer from a full set of records. The sums point into `tasks`, which outlives them here, so
// the cheaper mode without kept sets will do.
Result<Json> insights_build(const std::vector<StatTask>& tasks, const TaskSource& source,
                            const std::vector<GenreEntry>& genres, const AwareTime& now, const IdSet& excluded,
                            int first_weekday) {
  ORV_ASSIGN(InsightSums sums, InsightSums::make(now, excluded, first_weekday, false));
  // The position in `tasks` serves as both place and index, so ties follow the order of the vector
  // and the index in the answer refers to it, whatever order the loop takes.
  for (std::size_t i : stats_split_project_indices(tasks)) ORV_TRY(sums.add(tasks[i], position_place(i), i, 1));
  return sums.json(genres, [&](Json& result, std::string_view, std::size_t pos, const char* value_key,
                               const char* index_key) {
    result[value_key] = source.sent(pos);
    result[index_key] = pos;
  });
}

// Looks at both creation and completion times, since a task may carry a completion earlier than
// any creation time. Without either, the result is empty, not an error.
Result<std::optional<date::year_month_day>> insights_first_week_start(const std::vector<StatTask>& tasks,
                                                                      std::int32_t offset_s, int first_weekday) {
  std::optional<AwareTime> earliest;
  for (const auto& t : tasks)
    for (const auto& v : {t.created_at, t.completed_at})
      if (v && (!earliest || *v < *earliest)) earliest = v;
  if (!earliest) return std::optional<date::year_month_day>();
  LocalDays local(offset_s);
  // Uses the zone's offset at that instant, not today's. A time near midnight could otherwise land
  // on another day, and so in another week, when the offset has changed since.
  ORV_ASSIGN(AwareTime there, timeutil_from_unix_offset(earliest->instant, local.offset_at(*earliest)));
  ORV_ASSIGN(AwareTime start, timeutil_start_of_week(there, first_weekday));
  return std::optional<date::year_month_day>(start.local_date());
}

namespace {

// Three of the commands also carry a handler that works from text; first_week_start has the JSON
// one alone.
constexpr CommandSpec kInsightCommands[] = {
    with_text(pure_command("compute_insights", cmd_compute), insights_from_text),
    with_text(pure_command("compute_overview_and_insights", cmd_with_overview), insights_with_overview_from_text),
    with_text(pure_command("week_insights", cmd_week_insights), week_insights_from_text),
    pure_command("first_week_start", cmd_first_week_start),
};

}  // namespace

CommandTable insights_command_table() { return kInsightCommands; }

}  // namespace orvane
