// The Insights page numbers: day bars, streaks, heat grid, lifetime totals, list rows, upcoming.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/base/command_spec.h"
#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/rules/stats.h"

namespace orvane {

struct GenreEntry {
  std::string id, name, color;
};

Result<std::vector<GenreEntry>> args_genres(const Json& args);
// The date an instant falls on by the machine's zone, now's offset standing in when it cannot tell.
date::year_month_day insights_local_day(const AwareTime& instant, std::int32_t fallback_offset_s);
Result<AwareTime> insights_deadline(const AwareTime& due);

class LocalDays;

// The insights' sums over counted tasks, taken against now's day and week. A task taken back
// (sign -1) in the frame it was added in leaves them as if it had never been added. Kept sums
// hold the tasks due in order, so that one can be taken back; plain ones pick once, at the end.
class InsightSums {
 public:
  static Result<InsightSums> make(const AwareTime& now, IdSet excluded, int first_weekday, bool kept);
  InsightSums(InsightSums&&) noexcept;
  InsightSums& operator=(InsightSums&&) noexcept;
  ~InsightSums();

  // `place` puts the task among those of the same due, as the list orders them; `pos` is what
  // a pick of it answers as its index. Kept sums view the task's id, title, list id and place's
  // text until it is taken back.
  Status add(const StatTask& t, const ListPlace& place, std::size_t pos, int sign);
  // A later moment of the same day, when no task's deadline falls between.
  void move_now(const AwareTime& now) { now_ = now; }
  // Writes a pick's value and index members into the result.
  using Chosen = std::function<void(Json& result, std::string_view id, std::size_t pos, const char* value_key,
                                    const char* index_key)>;
  Result<Json> json(const std::vector<GenreEntry>& genres, const Chosen& chosen) const;

 private:
  InsightSums() = default;
  struct Candidate {
    AwareTime due;
    ListPlace place;
    std::int64_t minutes = 0;
    std::size_t pos = 0;
    std::string_view id, title, genre_id;
  };
  struct ByDue {
    bool operator()(const Candidate& a, const Candidate& b) const;
  };
  struct ByQuick {
    bool operator()(const Candidate& a, const Candidate& b) const;
  };
  struct Row {
    std::int64_t todo = 0, open = 0, overdue = 0;
  };
  using Day = date::sys_days;
  struct DayHash {
    std::size_t operator()(Day d) const { return std::hash<long long>()(d.time_since_epoch().count()); }
  };
  template <class V>
  using ById = std::unordered_map<std::string, V, IdHash, std::equal_to<>>;

  AwareTime now_;
  IdSet excluded_;
  Day today_, week_first_;
  AwareTime week_end_, tomorrow_start_;
  bool kept_ = false;
  std::unique_ptr<LocalDays> local_days_;
  std::map<Day, std::int64_t> activity_;
  std::unordered_map<Day, std::int64_t, DayHash> done_minutes_, done_count_, planned_;
  ById<std::int64_t> list_done_;
  ById<Row> rows_;
  std::int64_t lifetime_count_ = 0, lifetime_minutes_ = 0, on_time_ = 0, late_ = 0;
  // Plain sums hold each task due by its place alone: a library's worth of them is megabytes.
  struct Due {
    const StatTask* task;
    std::size_t pos;
  };
  static Candidate candidate_of(const Due& d);
  std::vector<Due> candidates_;                  // plain
  std::set<Candidate, ByDue> by_due_;            // kept
  std::set<Candidate, ByQuick> quick_;           // kept: due by tomorrow or overdue
};

Result<Json> insights_build(const std::vector<StatTask>& tasks, const TaskSource& source,
                            const std::vector<GenreEntry>& genres, const AwareTime& now, const IdSet& excluded,
                            int first_weekday);
Result<std::optional<date::year_month_day>> insights_first_week_start(const std::vector<StatTask>& tasks,
                                                                      std::int32_t offset_s, int first_weekday);

// compute_insights with its tasks from `source`.
Result<Json> insights_command(const Json& args, const TaskSource& source);
// compute_overview and compute_insights of one argument, read once: {"overview": …, "insights": …}.
Result<Json> insights_with_overview_command(const Json& args, const TaskSource& source);
// week_insights with its tasks from `source`, read once unless the week's last moment has
// another offset than now.
Result<Json> insights_week_command(const Json& args, const TaskSource& source);

// The insights commands.
CommandTable insights_command_table();

}  // namespace orvane
