/*
 * Computes percentages, filters, orders and prints the plain records, keeping no state between
 * calls. The filters read a list and return copies in a new one, so the caller's list is never
 * reordered; share() instead takes its tasks over and hands out pointers into one block. The text
 * forms share a few small formatting helpers, and the overview's form nests those of its slices.
 */
#include "seam/models.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace models {

namespace {

// The text goes between the quotes unchanged, with no escaping, so the result is for reading and
// not for parsing back.
std::string quoted(const std::string& s) { return "'" + s + "'"; }
std::string opt(const std::optional<std::string>& s) { return s ? quoted(*s) : "None"; }
std::string opt(const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : "None"; }
std::string opt(const std::optional<timefmt::AwareDateTime>& t) { return t ? timefmt::to_iso(*t) : "None"; }
std::string flag(bool b) { return b ? "True" : "False"; }

}  // namespace

// For 1 of 8 minutes: 100 + 4 = 104, and 104 / 8 gives 13 for an exact share of 12.5. For 3 of 2
// minutes the result is 301 / 2 = 150.
std::int64_t SliceStats::percent() const {
  // Also keeps the divisor below above zero.
  if (total_minutes <= 0) return 100;
  // C++ division truncates towards zero, so a negative inexact quotient is lowered by one: -7 / 2
  // gives -3, and here -4.
  auto floor_div = [](std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
  };
  return floor_div(completed_minutes * 100 + floor_div(total_minutes, 2), total_minutes);
}

std::vector<TaskPtr> share(std::vector<Task> tasks) {
  auto block = std::make_shared<const std::vector<Task>>(std::move(tasks));
  std::vector<TaskPtr> out;
  out.reserve(block->size());
  // The aliasing constructor: each pointer addresses one task but owns the whole block, which is
  // const and so never reallocates under them.
  for (const Task& t : *block) out.emplace_back(block, &t);
  return out;
}

std::vector<Task> copies_of(const std::vector<TaskPtr>& tasks) {
  std::vector<Task> out;
  out.reserve(tasks.size());
  for (const TaskPtr& t : tasks) out.push_back(*t);
  return out;
}

std::vector<Task> work_sessions_for(const std::vector<Task>& tasks, std::string_view project_id) {
  std::vector<Task> out;
  for (const auto& t : tasks)
    if (t.parent_id && *t.parent_id == project_id) out.push_back(t);
  std::stable_sort(out.begin(), out.end(), session_order_less);
  return out;
}

// A session due at 9:00 with sort order 5 comes before one due at 10:00 with sort order 1, and
// both come before an undated one. Equal sessions give false both ways, as sorting requires.
bool session_order_less(const Task& a, const Task& b) {
  bool au = !a.due_at, bu = !b.due_at;
  // Past this line both have a due date or neither has, which is what makes the dereferences below
  // valid.
  if (au != bu) return !au;
  if (!au && *a.due_at != *b.due_at) return *a.due_at < *b.due_at;
  if (a.sort_order != b.sort_order) return a.sort_order < b.sort_order;
  return a.created_at < b.created_at;
}

std::vector<Task> tasks_for_stats(const std::vector<Task>& tasks) {
  // Gathered in a pass of its own, because a session may stand before its project in the list.
  std::set<std::string> parents;
  for (const auto& t : tasks)
    if (t.is_work_session()) parents.insert(*t.parent_id);
  std::vector<Task> out;
  // A 60-minute project with two 30-minute sessions leaves only the sessions, so 60 minutes are
  // counted and not 120. A project without sessions stays.
  for (const auto& t : tasks)
    if (!(t.is_project && parents.count(t.id))) out.push_back(t);
  return out;
}

std::string to_string(const Genre& g) {
  std::ostringstream os;
  os << "Genre(id=" << quoted(g.id) << ", name=" << quoted(g.name) << ", color=" << quoted(g.color)
     << ", sort_order=" << g.sort_order << ", window_open=" << flag(g.window_open) << ", win_x=" << opt(g.win_x)
     << ", win_y=" << opt(g.win_y) << ", win_w=" << opt(g.win_w) << ", win_h=" << opt(g.win_h) << ")";
  return os.str();
}

std::string to_string(const Task& t) {
  std::ostringstream os;
  os << "Task(id=" << quoted(t.id) << ", genre_id=" << quoted(t.genre_id) << ", title=" << quoted(t.title)
     << ", description=" << quoted(t.description) << ", minutes=" << t.minutes << ", due_at=" << opt(t.due_at)
     << ", completed=" << flag(t.completed) << ", completed_at=" << opt(t.completed_at)
     << ", created_at=" << timefmt::to_iso(t.created_at) << ", sort_order=" << t.sort_order
     << ", notified_1d=" << flag(t.notified_1d) << ", notified_6h=" << flag(t.notified_6h)
     << ", notified_1h=" << flag(t.notified_1h) << ", notified_due_day=" << flag(t.notified_due_day)
     << ", strikes=" << t.strikes << ", is_project=" << flag(t.is_project) << ", parent_id=" << opt(t.parent_id) << ")";
  return os.str();
}

std::string to_string(const SliceStats& s) {
  std::ostringstream os;
  os << "SliceStats(completed_count=" << s.completed_count << ", total_count=" << s.total_count
     << ", completed_minutes=" << s.completed_minutes << ", total_minutes=" << s.total_minutes
     << ", remaining_minutes=" << s.remaining_minutes << ")";
  return os.str();
}

std::string to_string(const OverviewStats& o) {
  std::ostringstream os;
  os << "OverviewStats(today=" << to_string(o.today) << ", week=" << to_string(o.week)
     << ", all_time=" << to_string(o.all_time) << ", planned_today_minutes=" << o.planned_today_minutes
     << ", remaining_today_minutes=" << o.remaining_today_minutes << ", by_genre={";
  bool first = true;
  // Both maps are ordered by key, so equal statistics give the same text.
  for (const auto& [id, counters] : o.by_genre) {
    os << (first ? "" : ", ") << quoted(id) << ": {";
    first = false;
    bool inner = true;
    for (const auto& [name, v] : counters) {
      os << (inner ? "" : ", ") << quoted(name) << ": " << v;
      inner = false;
    }
    os << "}";
  }
  os << "}, open_count=" << o.open_count << ", overdue_count=" << o.overdue_count
     << ", due_today_count=" << o.due_today_count << ", completed_today_count=" << o.completed_today_count
     << ", completed_week_count=" << o.completed_week_count << ", remaining_week_minutes=" << o.remaining_week_minutes
     << ", no_due_count=" << o.no_due_count << ", avg_open_minutes=" << o.avg_open_minutes
     << ", month=" << to_string(o.month) << ")";
  return os.str();
}

}  // namespace models
