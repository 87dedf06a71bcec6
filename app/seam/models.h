// The records the application hands around: lists, tasks and the overview's numbers, the
// palette offered for new lists, and two filters over task lists.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "seam/aware_time.h"

namespace models {

struct Genre {
  std::string id{};
  std::string name{};
  std::string color{};
  std::int64_t sort_order = 0;
  bool window_open = false;
  std::optional<std::int64_t> win_x{};
  std::optional<std::int64_t> win_y{};
  std::optional<std::int64_t> win_w{};
  std::optional<std::int64_t> win_h{};

  bool operator==(const Genre&) const = default;
};

struct Task {
  std::string id{};
  std::string genre_id{};
  std::string title{};
  std::string description{};
  std::int64_t minutes = 30;
  std::optional<timefmt::AwareDateTime> due_at{};
  bool completed = false;
  std::optional<timefmt::AwareDateTime> completed_at{};
  // A record built without it asks no clock (lists of thousands are built and then filled): the
  // Unix epoch at UTC. The readers at the seam give a task read without one the time it is read.
  timefmt::AwareDateTime created_at{};
  std::int64_t sort_order = 0;
  bool notified_1d = false;
  bool notified_6h = false;
  bool notified_1h = false;
  bool notified_due_day = false;
  std::int64_t strikes = 0;
  bool is_project = false;
  std::optional<std::string> parent_id{};

  // A work session: parent_id holds a non-empty id.
  bool is_work_session() const { return parent_id && !parent_id->empty(); }
  // Neither a project nor a work session.
  bool is_regular() const { return !is_project && !is_work_session(); }

  bool operator==(const Task&) const = default;
};

struct SliceStats {
  std::int64_t completed_count = 0;
  std::int64_t total_count = 0;
  std::int64_t completed_minutes = 0;
  std::int64_t total_minutes = 0;
  std::int64_t remaining_minutes = 0;

  // Completed share of the minutes, rounded half up; 100 for an empty slice; not clamped.
  std::int64_t percent() const;

  bool operator==(const SliceStats&) const = default;
};

struct OverviewStats {
  SliceStats today{};
  SliceStats week{};
  SliceStats all_time{};
  std::int64_t planned_today_minutes = 0;
  std::int64_t remaining_today_minutes = 0;
  // list id -> counter name ("week_remaining", "all_remaining", "today_remaining",
  // "today_planned", "open_count", "overdue_count") -> value
  std::map<std::string, std::map<std::string, std::int64_t>> by_genre{};
  std::int64_t open_count = 0;
  std::int64_t overdue_count = 0;
  std::int64_t due_today_count = 0;
  std::int64_t completed_today_count = 0;
  std::int64_t completed_week_count = 0;
  std::int64_t remaining_week_minutes = 0;
  std::int64_t no_due_count = 0;
  std::int64_t avg_open_minutes = 0;
  SliceStats month{};

  bool operator==(const OverviewStats&) const = default;
};

inline constexpr std::array<std::string_view, 10> GENRE_PALETTE = {
    "#4A9FFF", "#F06292", "#FFB74D", "#81C784", "#BA68C8", "#4DD0E1", "#FF8A65", "#A1887F", "#7986CB", "#AED581"};

// The work sessions of one project: dated first (earliest due first), then undated; ties by
// sort order, then creation time; stable.
std::vector<Task> work_sessions_for(const std::vector<Task>& tasks, std::string_view project_id);

// A task shared between the listing and the views that show it, never copied for them.
using TaskPtr = std::shared_ptr<const Task>;
// The tasks moved whole into one block: each pointer shares the block's count, so no task is
// copied or allocated on its own. The block lives while any of them does.
std::vector<TaskPtr> share(std::vector<Task> tasks);
// A copy of each shared task, in order, for a view that keeps tasks of its own.
std::vector<Task> copies_of(const std::vector<TaskPtr>& tasks);
// The task an element of a list of tasks stands for, held or shared: one rule serves both.
inline const Task& task_of(const Task& t) { return t; }
inline const Task& task_of(const Task* t) { return *t; }
inline const Task& task_of(const TaskPtr& t) { return *t; }
// The address of each task, in order.
template <class T>
std::vector<const Task*> pointers_to(const std::vector<T>& tasks) {
  std::vector<const Task*> out;
  out.reserve(tasks.size());
  for (const auto& t : tasks) out.push_back(&task_of(t));
  return out;
}
// The order of a project's sessions: dated ones first, earliest first, then by sort order and
// creation time (for a stable sort).
bool session_order_less(const Task& a, const Task& b);
// What statistics count: every task except the projects that have work sessions in the list.
std::vector<Task> tasks_for_stats(const std::vector<Task>& tasks);

// Readable text forms.
std::string to_string(const Genre& g);
std::string to_string(const Task& t);
std::string to_string(const SliceStats& s);
std::string to_string(const OverviewStats& o);
inline std::ostream& operator<<(std::ostream& os, const Genre& g) { return os << to_string(g); }
inline std::ostream& operator<<(std::ostream& os, const Task& t) { return os << to_string(t); }
inline std::ostream& operator<<(std::ostream& os, const SliceStats& s) { return os << to_string(s); }
inline std::ostream& operator<<(std::ostream& os, const OverviewStats& o) { return os << to_string(o); }

}  // namespace models
