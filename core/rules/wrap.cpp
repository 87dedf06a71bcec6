/*
 * Builds wrap-up reports as JSON: what the finished week or month held, and for a week also what
 * falls due next. The commands first turn "now" into boundaries at the configured hour, through
 * week_moment or month_moment. The two full reports also load tasks and genres with read_input,
 * sort each counted task into half-open time windows, and sum minutes per day and per list. The
 * week report measures its windows in instants from the boundary hour, while the month report
 * compares whole calendar dates. An error from any helper ends the command through ORV_ASSIGN, so
 * no partial report is returned.
 */
#include "core/rules/wrap.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "core/base/args.h"
#include "core/rules/time_args.h"
#include "core/rules/calendar.h"
#include "core/rules/insights.h"
#include "core/rules/stats.h"
#include "core/rules/timefmt.h"

namespace orvane {

namespace {

using Day = date::sys_days;

// The boundaries around now: start <= now < next, seven days apart.
struct WeekMoment {
  AwareTime start, next;
};

// start and next are the boundaries around now, so start falls after the wrapped month, on
// start_day at the configured hour.
struct MonthMoment {
  date::year_month_day wrapped;    // first day of M
  date::year_month_day start_day;  // first day of the month after M
  AwareTime start, next;
};

// The computed instant goes through timeutil_from_unix_offset, so one that it rejects reaches the
// caller as an error.
Result<AwareTime> at_hour(const date::year_month_day& d, int hour, std::int32_t offset_s) {
  const AwareTime t = AwareTime::from_wall(date::local_days(d) + std::chrono::hours(hour), offset_s);
  return timeutil_from_unix_offset(t.instant, offset_s);
}

Result<WeekMoment> week_moment(const AwareTime& now, WeekStart ws) {
  const auto today = now.local_date();
  // Days since the last first_weekday, 0 to 6. The extra + 7 is needed because % keeps the sign in
  // C++: for a Wednesday (2) and a Sunday start (6), -4 % 7 is -4, which becomes 3 days back.
  const int back = ((timeutil_weekday(today) - ws.first_weekday) % 7 + 7) % 7;
  ORV_ASSIGN(auto day, timeutil_date_add_days(today, -back));
  ORV_ASSIGN(AwareTime s, at_hour(day, ws.hour, now.offset_s));
  // On the start day itself before the hour, the new week has not begun, so the boundary is the
  // one a week earlier.
  if (now < s) {
    ORV_ASSIGN(s, timeutil_add_days(s, -7));
  }
  ORV_ASSIGN(AwareTime next, timeutil_add_days(s, 7));
  return WeekMoment{s, next};
}

// The first day of the month that holds d's month start plus the given days. Month lengths are
// left to the day arithmetic.
Result<date::year_month_day> month_first_plus(const date::year_month_day& d, int days) {
  ORV_ASSIGN(auto later, timeutil_date_add_days(d.year() / d.month() / 1, days));
  return later.year() / later.month() / 1;
}

Result<MonthMoment> month_moment(const AwareTime& now, int hour) {
  const auto c = now.local_date();
  date::year_month_day d = c.year() / c.month() / 1;
  const auto wall = now.wall();
  const auto h = date::floor<std::chrono::hours>(wall - date::floor<date::days>(wall)).count();
  // Until the hour on the 1st, the earlier month still counts as current. With hour 9, 1 March at
  // 08:59 gives d = 1 February and wraps January; at 09:00 it gives d = 1 March and wraps
  // February.
  if (c.day() == date::day(1) && h < hour) {
    ORV_ASSIGN(auto before, timeutil_date_add_days(d, -1));
    d = before.year() / before.month() / 1;
  }
  ORV_ASSIGN(auto m_last, timeutil_date_add_days(d, -1));
  // No month has more than 31 days, so 32 days after a 1st is always in the following month: 1
  // January leads to 2 February, and 1 February to 4 or 5 March.
  ORV_ASSIGN(auto next_first, month_first_plus(d, 32));
  ORV_ASSIGN(AwareTime start, at_hour(d, hour, now.offset_s));
  ORV_ASSIGN(AwareTime next, at_hour(next_first, hour, now.offset_s));
  return MonthMoment{m_last.year() / m_last.month() / 1, d, start, next};
}

std::string month_text(const date::year_month_day& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()));
  return buf;
}

std::string date_text(Day d) { return timeutil_date_text(date::year_month_day(d)); }

// The day with the most minutes, or null when no day has more than zero. The map runs in date
// order and the comparison is strict, so the earliest day wins a tie.
Json day_object(const std::map<Day, std::int64_t>& days) {
  std::optional<std::pair<Day, std::int64_t>> best;
  for (const auto& [d, w] : days)
    if (w > 0 && (!best || w > best->second)) best = {d, w};
  if (!best) return nullptr;
  return Json{{"label", std::string(timefmt_weekday_abbr(timeutil_weekday(date::year_month_day(best->first))))},
              {"day", date_text(best->first)},
              {"minutes", best->second}};
}

// List id -> weight, in first-met order.
class Tally {
 public:
  void add(std::string_view id, std::int64_t w) {
    auto it = index_.find(id);
    if (it == index_.end()) {
      // The stored index is the position the next push_back fills, so both containers must grow
      // together.
      it = index_.emplace(std::string(id), entries_.size()).first;
      entries_.push_back({std::string(id), 0});
    }
    entries_[it->second].second += w;
  }
  Json top3(const std::unordered_map<std::string, const Json*>& genres) const {
    auto sorted = entries_;
    // A stable sort on a copy keeps lists with equal minutes in first-met order, so the same input
    // gives the same three.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    Json out = Json::array();
    for (std::size_t k = 0; k < sorted.size() && k < 3; ++k) {
      // Both stay empty when the id has no genre entry or the member is not a string; the list is
      // still reported.
      std::string name, color;
      if (auto g = genres.find(sorted[k].first); g != genres.end()) {
        const Json* n = json_get_member(*g->second, "name");
        const Json* c = json_get_member(*g->second, "color");
        if (n && n->is_string()) name = n->get<std::string>();
        if (c && c->is_string()) color = c->get<std::string>();
      }
      out.push_back(
          Json{{"genre_id", sorted[k].first}, {"name", name}, {"color", color}, {"minutes", sorted[k].second}});
    }
    return out;
  }

 private:
  std::vector<std::pair<std::string, std::int64_t>> entries_;
  std::unordered_map<std::string, std::size_t, IdHash, std::equal_to<>> index_;
};

struct WrapInput {
  AwareTime now;
  WeekStart ws;
  std::vector<StatTask> tasks;
  // Positions in tasks, not pointers, so they remain valid when the struct is moved.
  std::vector<std::size_t> counted;
  // Points into the args JSON, which must outlive this struct and stay unmodified.
  std::unordered_map<std::string, const Json*> genres;
};

Result<WrapInput> read_input(const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(auto tasks, args_stat_tasks(args, now.offset_s));
  const Json* genres = json_get_member(args, "genres");
  if (!genres || !genres->is_array()) return core_error_bad_arguments("missing array argument 'genres'");
  WrapInput in{now, args_week_start(args), std::move(tasks), {}, {}};
  in.counted = stats_split_project_indices(in.tasks);
  for (const Json& g : *genres) {
    const Json* id = json_get_member(g, "id");
    // Entries without a string id are skipped, and a later duplicate id replaces the earlier one.
    if (g.is_object() && id && id->is_string()) in.genres[id->get<std::string>()] = &g;
  }
  return in;
}

Result<Json> cmd_wrap_times(const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(WeekMoment m, week_moment(now, args_week_start(args)));
  ORV_ASSIGN(std::string label, timefmt_strftime(m.start, "%Y-%m-%dT%H"));
  return Json{{"start", timeutil_isoformat(m.start)}, {"next_start", timeutil_isoformat(m.next)}, {"week", label}};
}

Result<Json> cmd_month_times(const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(MonthMoment m, month_moment(now, args_week_start(args).hour));
  return Json{{"month", month_text(m.wrapped)},
              {"start", timeutil_isoformat(m.start)},
              {"next_start", timeutil_isoformat(m.next)}};
}

Result<Json> cmd_week_wrap(const Json& args) {
  ORV_ASSIGN(WrapInput in, read_input(args));
  ORV_ASSIGN(WeekMoment m, week_moment(in.now, in.ws));
  const AwareTime& s = m.start;
  ORV_ASSIGN(AwareTime s7, timeutil_add_days(s, -7));
  ORV_ASSIGN(AwareTime s14, timeutil_add_days(s, -14));
  const AwareTime& n = m.next;
  std::map<Day, std::int64_t> done_days, next_days;
  Tally tally;
  std::int64_t done_count = 0, done_minutes = 0, previous = 0, missed = 0, overdue = 0, due_count = 0, due_minutes = 0,
               undated = 0;
  for (std::size_t i : in.counted) {
    const StatTask& t = in.tasks[i];
    const std::int64_t w = stats_clamp_minutes(t.minutes);
    if (t.completed) {
      if (!t.completed_at) continue;
      const AwareTime& c = *t.completed_at;
      // Windows include their start and exclude their end, so a task done exactly at s7 counts in
      // the last week and not in the previous one. Work done since s is in neither.
      if (s7 <= c && c < s) {
        // Keyed by calendar date, while the window begins at the boundary hour. A full window can
        // therefore touch eight dates, the first and last only in part.
        done_days[Day(c.local_date())] += w;
        ++done_count;
        done_minutes += w;
        tally.add(t.genre_id, w);
      } else if (s14 <= c && c < s7) {
        previous += w;
      }
      continue;
    }
    if (!t.due_at) {
      ++undated;
      continue;
    }
    const AwareTime& u = *t.due_at;
    AwareTime p = u;
    if (timefmt_is_date_only(u)) {
      // A date-only due time is placed at the boundary hour of its day. In the same offset, a task
      // due on the start day then equals s and belongs to the coming week; left at an earlier hour
      // it would count as missed.
      ORV_ASSIGN(p, at_hour(u.local_date(), in.ws.hour, u.offset_s));
    }
    ORV_ASSIGN(AwareTime deadline, insights_deadline(u));
    // Independent of the test below: one task can be both missed and overdue. The window uses p,
    // but being overdue depends on the deadline taken from the original due time.
    if (s7 <= p && p < s) ++missed;
    if (deadline < in.now) {
      ++overdue;
    } else if (s <= p && p < n) {
      next_days[Day(p.local_date())] += w;
      ++due_count;
      due_minutes += w;
    }
  }
  std::int64_t active = 0;
  // A day whose finished tasks add up to zero minutes is in the map but is not active.
  for (const auto& [d, w] : done_days) active += w > 0 ? 1 : 0;
  ORV_ASSIGN(std::string label, timefmt_strftime(s, "%Y-%m-%dT%H"));
  const Day s_day(s.local_date());
  return Json{{"start", timeutil_isoformat(s)},
              {"next_start", timeutil_isoformat(n)},
              {"week", label},
              {"last", Json{{"from", date_text(Day(s7.local_date()))},
                            {"to", date_text(s_day)},
                            {"done_count", done_count},
                            {"done_minutes", done_minutes},
                            {"active_days", active},
                            {"missed_count", missed},
                            {"best_day", day_object(done_days)},
                            {"by_list", tally.top3(in.genres)},
                            {"previous_minutes", previous}}},
              {"next", Json{{"from", date_text(s_day)},
                            {"to", date_text(Day(n.local_date()))},
                            {"due_count", due_count},
                            {"due_minutes", due_minutes},
                            {"busiest_day", day_object(next_days)},
                            {"overdue_count", overdue},
                            {"undated_count", undated}}}};
}

Result<Json> cmd_month_wrap(const Json& args) {
  ORV_ASSIGN(WrapInput in, read_input(args));
  ORV_ASSIGN(MonthMoment m, month_moment(in.now, in.ws.hour));
  // The report covers the dates from a up to but excluding b. The hour only decides which month is
  // wrapped; it does not shift these limits.
  const Day a(m.wrapped), b(m.start_day);
  ORV_ASSIGN(auto q_last, timeutil_date_add_days(m.wrapped, -1));
  // First day of the month before the wrapped one, the start of the comparison period.
  const Day q(q_last.year() / q_last.month() / 1);
  std::map<Day, std::int64_t> done_days;
  Tally tally;
  std::int64_t missed = 0, done_count = 0, done_minutes = 0, previous_count = 0, previous_minutes = 0;
  for (std::size_t i : in.counted) {
    const StatTask& t = in.tasks[i];
    if (!t.completed) {
      if (t.due_at) {
        const Day d(t.due_at->local_date());
        if (a <= d && d < b) ++missed;
      }
      continue;
    }
    if (!t.completed_at) continue;
    const std::int64_t w = stats_clamp_minutes(t.minutes);
    const Day d(t.completed_at->local_date());
    if (a <= d && d < b) {
      done_days[d] += w;
      ++done_count;
      done_minutes += w;
      tally.add(t.genre_id, w);
    } else if (q <= d && d < a) {
      ++previous_count;
      previous_minutes += w;
    }
  }
  Json daily = Json::array();
  std::int64_t active = 0, longest = 0, run = 0;
  // Walks every date, not just the map's entries, so daily has one number per day of the month and
  // gaps break a streak. Minutes of 30, 10, 0, 20 give three active days and a longest streak of
  // 2.
  for (Day d = a; d < b; d += date::days(1)) {
    auto it = done_days.find(d);
    const std::int64_t w = it == done_days.end() ? 0 : it->second;
    daily.push_back(w);
    if (w > 0) {
      ++active;
      longest = std::max(longest, ++run);
    } else {
      run = 0;
    }
  }
  const unsigned month = static_cast<unsigned>(m.wrapped.month());
  return Json{
      {"month", month_text(m.wrapped)},
      {"label", std::string(timefmt_month_name(month)) + " " + std::to_string(static_cast<int>(m.wrapped.year()))},
      {"start", timeutil_isoformat(m.start)},
      {"next_start", timeutil_isoformat(m.next)},
      {"from", date_text(a)},
      {"to", date_text(b)},
      {"days", (b - a).count()},
      {"done_count", done_count},
      {"done_minutes", done_minutes},
      {"active_days", active},
      {"longest_streak", longest},
      {"best_day", day_object(done_days)},
      {"by_list", tally.top3(in.genres)},
      {"daily", std::move(daily)},
      {"missed_count", missed},
      {"previous_count", previous_count},
      {"previous_minutes", previous_minutes}};
}

}  // namespace

namespace {

// The wrap commands need tasks and a genres array; the times commands read only now and the week
// start.
constexpr CommandSpec kWrapCommands[] = {
    pure_command("week_wrap", cmd_week_wrap),
    pure_command("month_wrap", cmd_month_wrap),
    pure_command("wrap_times", cmd_wrap_times),
    pure_command("month_times", cmd_month_times),
};

}  // namespace

CommandTable wrap_command_table() { return kWrapCommands; }

}  // namespace orvane
