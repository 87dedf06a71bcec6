// The task snapshot every analytics command reads, the counted-task rule, and the overview numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

// Texts are views into the arguments the task was read from, valid while they live.
struct StatTask {
  std::string_view id;
  std::string_view genre_id;
  std::string_view title;
  std::optional<std::string_view> parent_id;
  std::int64_t minutes = 0;
  std::optional<AwareTime> due_at;        // wall clock kept, labelled with now's offset
  std::optional<AwareTime> completed_at;  // same instant, in now's offset
  std::optional<AwareTime> created_at;    // same instant, in now's offset
  std::int64_t sort_order = 0;
  bool completed = false;
  bool is_project = false;
  std::string_view due_text;  // the due as sent; valid while the arguments live
};

// One task's members as sent, before the times are read: texts empty when absent or not texts.
struct TaskFields {
  std::string_view id, genre_id, title, parent_id, due_at, completed_at, created_at;
  std::int64_t minutes = 0, sort_order = 0;
  bool completed = false, is_project = false;
};
// Fills a fresh record from those members, its times read in `offset_s`.
Status stats_fill_task(StatTask& t, const TaskFields& f, std::int32_t offset_s);

// Where the listing puts a task among the others: by its completed flag, its position, its
// creation time as stored (none before any text, texts byte by byte), then its row id. The text
// views what the caller holds.
struct ListPlace {
  bool completed = false;
  std::int64_t sort_order = 0;
  std::optional<std::string_view> created;
  std::int64_t rowid = 0;
};
bool list_place_before(const ListPlace& a, const ListPlace& b);
// The place of the task at `pos` among tasks sent in the listing's order without their places.
inline ListPlace position_place(std::size_t pos) {
  return ListPlace{false, 0, std::nullopt, static_cast<std::int64_t>(pos)};
}
// What a command says of a `places` member it cannot read.
inline constexpr const char* kPlacesShape =
    "'places' must hold one [position, creation text or null, row id] for each task";

// Where a command's tasks come from: the Json arguments, or a parsed text read straight into records.
class TaskSource {
 public:
  virtual ~TaskSource() = default;
  virtual Result<std::vector<StatTask>> records(std::int32_t offset_s) const = 0;
  // The `places` member, one [position, creation text or null, row id] for each task, without
  // their completed flags (the records hold those); none when it is absent.
  virtual Result<std::optional<std::vector<ListPlace>>> places() const = 0;
  // The task at `pos` as sent, for echoing it back.
  virtual Json sent(std::size_t pos) const = 0;
};

// The `tasks` member of Json arguments.
class JsonTaskSource final : public TaskSource {
 public:
  explicit JsonTaskSource(const Json& args) : args_(args) {}
  Result<std::vector<StatTask>> records(std::int32_t offset_s) const override;
  Result<std::optional<std::vector<ListPlace>>> places() const override;
  Json sent(std::size_t pos) const override;

 private:
  const Json& args_;
};

// A set of ids that views can be looked up in without making a string.
struct IdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using IdSet = std::unordered_set<std::string, IdHash, std::equal_to<>>;

// Minutes as they weigh in every sum: 1 .. 1000000.
std::int64_t stats_clamp_minutes(std::int64_t minutes);
// (done × 100 + ⌊total ÷ 2⌋) ÷ total, or 100 for an empty total.
std::int64_t stats_percent(std::int64_t done, std::int64_t total);

Result<std::vector<StatTask>> args_stat_tasks(const Json& args, std::int32_t offset_s);
// The offset of an optional `now`; 0 without one.
Result<std::int32_t> args_now_opt(const Json& args);
IdSet args_excluded_genre_ids(const Json& args);

// Positions of the tasks the statistics count: a project split into sessions counts through them.
std::vector<std::size_t> stats_split_project_indices(const std::vector<StatTask>& tasks);
std::vector<std::size_t> stats_work_sessions(const std::vector<StatTask>& tasks, const std::string& project_id);
// Open and past its deadline: the day after a whole-day due, else the due itself.
Result<bool> stats_is_overdue(const StatTask& task, const AwareTime& now);

// The bounds of now's day, week and month that the overview's sums are taken against.
struct OverviewFrame {
  AwareTime now, today_start, tomorrow_start, week_start, week_end, month_start, month_end;
};
Result<OverviewFrame> stats_overview_frame(const AwareTime& now, int first_weekday);

// The overview's sums over counted tasks. A task taken back (sign -1) in the frame it was added
// in leaves the sums as if it had never been added.
class OverviewSums {
 public:
  OverviewSums(const OverviewFrame& frame, IdSet excluded) : frame_(frame), excluded_(std::move(excluded)) {}
  Status add(const StatTask& t, int sign);
  // A later moment of the same day, when no task's deadline falls between.
  void move_now(const AwareTime& now) { frame_.now = now; }
  Json json() const;

 private:
  struct Slice {
    std::int64_t completed_count = 0, total_count = 0, completed_minutes = 0, total_minutes = 0,
                 remaining_minutes = 0;
    void add(bool completed, std::int64_t m, int sign);
    Json json() const;
  };
  struct Bucket {
    std::int64_t week_remaining = 0, all_remaining = 0, today_remaining = 0, today_planned = 0, open_count = 0,
                 overdue_count = 0;
    std::int64_t tasks = 0;  // that touched it; shown while any does
  };
  OverviewFrame frame_;
  IdSet excluded_;
  Slice today_, week_, month_, all_;
  std::unordered_map<std::string, Bucket, IdHash, std::equal_to<>> buckets_;
  std::int64_t open_count_ = 0, open_minutes_ = 0, overdue_count_ = 0, due_today_count_ = 0, completed_today_ = 0,
               completed_week_ = 0, no_due_ = 0;
};

Result<Json> stats_overview_command(const Json& args, const TaskSource& source);
Result<Json> stats_compute_overview(const std::vector<StatTask>& tasks, const AwareTime& now, const IdSet& excluded,
                                    int first_weekday);
Result<Json> stats_project_progress(const Json& args);

}  // namespace orvane
