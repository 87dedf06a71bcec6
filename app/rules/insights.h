// The numbers behind the Insights page and the header, as the core's database-free command works
// them out from the tasks handed in, and the sentences that put them into words.
#pragma once

#include <functional>
#include <unordered_map>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <date/date.h>

#include "rules/stats.h"
#include "rules/timefmt.h"
#include "seam/models.h"

namespace insights {

// The streak lengths, in days, that count as milestones: the core's own table.
extern const std::array<std::int64_t, 10>& STREAK_MILESTONES;
// The weekday short names the core gives a bar's label, Monday first.
inline constexpr std::array<std::string_view, 7> WEEKDAYS = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// One day of the week chart.
struct DayBar {
  date::year_month_day day{};
  std::string label{};
  std::int64_t done_minutes = 0;
  std::int64_t done_count = 0;
  std::int64_t planned_minutes = 0;
  bool is_today = false;
  bool is_future = false;

  bool operator==(const DayBar&) const = default;
};

// One list's progress in the current week.
struct ListRow {
  std::string genre_id{};
  std::string name{};
  std::string color{};
  std::int64_t done_minutes = 0;
  std::int64_t todo_minutes = 0;
  std::int64_t open_count = 0;
  std::int64_t overdue_count = 0;

  // Done share of done and to-do minutes, half to even; none without minutes. Read afresh.
  std::optional<std::int64_t> percent() const;

  bool operator==(const ListRow&) const = default;
};

// One row of the coming-up list.
struct UpcomingItem {
  std::string task_id{};
  std::string title{};  // a work session's is its project's name
  std::string color{};
  std::string when{};
  bool overdue = false;
  std::int64_t minutes = 0;

  bool operator==(const UpcomingItem&) const = default;
};

// Built with no values it is the valid empty record.
struct Insights {
  std::vector<DayBar> week{};
  std::int64_t week_done_minutes = 0;
  std::int64_t week_done_count = 0;
  std::int64_t last_week_to_date_minutes = 0;
  // The bar of `week` with the most minutes done, by its place: a copy of the record points at
  // its own bar, and a bar changed in place shows through it.
  std::optional<std::size_t> best_day_index{};
  std::int64_t streak = 0;
  std::int64_t longest_streak = 0;
  std::int64_t active_days_14 = 0;
  std::vector<std::optional<std::int64_t>> heat{};  // none for a day still to come
  std::int64_t lifetime_minutes = 0;
  std::int64_t lifetime_count = 0;
  std::optional<double> on_time_rate{};
  std::int64_t on_time_sample = 0;
  std::int64_t avg_task_minutes = 0;
  std::vector<ListRow> by_list{};
  std::vector<UpcomingItem> upcoming{};
  // The caller's own records at the positions the core named, kept when the task list is gone.
  std::optional<models::Task> quick_win{};
  std::optional<models::Task> next_due{};

  const DayBar* best_day() const { return best_day_index && *best_day_index < week.size() ? &week[*best_day_index] : nullptr; }
  DayBar* best_day() { return const_cast<DayBar*>(std::as_const(*this).best_day()); }

  bool operator==(const Insights&) const = default;
};

// `now` defaults to the local time now; the lists in `exclude_week_genre_ids` are left out of the
// week. Upcoming work sessions are named by their project. A failure of the core, or an answer
// that is no such record, reaches the caller.
Insights compute_insights(const std::vector<models::Task>& tasks, const std::vector<models::Genre>& genres,
                          const std::optional<timefmt::AwareDateTime>& now = std::nullopt,
                          const std::set<std::string>& exclude_week_genre_ids = {});
// The same from `tasks` already written for the statistics (`lean`, titles included).
Insights compute_insights_from(const stats::StatsTasks& lean, const std::vector<models::Task>& tasks,
                               const std::vector<models::Genre>& genres,
                               const std::optional<timefmt::AwareDateTime>& now = std::nullopt,
                               const std::set<std::string>& exclude_week_genre_ids = {});

// The overview (as stats::compute_overview_from) and the insights of the same tasks at the same
// moment, the tasks read once for both.
struct OverviewAndInsights {
  models::OverviewStats overview;
  Insights insights;
};
// The tasks are held or shared (models::Task, models::TaskPtr).
template <class T = models::Task>
OverviewAndInsights compute_overview_and_insights_from(const stats::StatsTasks& lean, const std::vector<T>& tasks,
                                                       const std::vector<models::Genre>& genres,
                                                       const std::optional<timefmt::AwareDateTime>& now = std::nullopt,
                                                       const std::set<std::string>& exclude_week_genre_ids = {});

// The tasks a kept tally looks up by id: the answer names its picks and its upcoming tasks.
using TasksByIds = std::function<std::unordered_map<std::string, const models::Task*>(const std::set<std::string>& ids)>;
// Where the listing puts a task, which orders tasks of the same due: its position, its creation
// time as stored (the text viewed while the change is sent) and its row id.
struct TallyPlace {
  std::int64_t sort_order = 0;
  std::optional<std::string_view> created;
  std::int64_t rowid = 0;
};
// What a kept tally in the core is sent: the tasks written since it was last sent, each with its
// place in the listing (`places`; none for a whole set taken in the order sent, after which every
// change is sent whole), and the ids of those no longer live. No `tally` starts one, which
// `whole` must then be.
struct TallyChange {
  std::optional<std::int64_t> tally;
  bool whole = false;
  std::vector<const models::Task*> written;
  std::optional<std::vector<TallyPlace>> places;
  std::vector<std::string> gone;
};
struct TallyFigures {
  std::int64_t tally = 0;
  OverviewAndInsights figures;
};
TallyFigures tally_figures(const TallyChange& change, const std::vector<models::Genre>& genres,
                           const timefmt::AwareDateTime& now, const std::set<std::string>& exclude_week_genre_ids,
                           const std::string& week_start, const TasksByIds& find);
// Lets the core forget a tally.
void drop_tally(std::int64_t tally);

// An earlier week as it stood at 23:59:59 of its last day (in that day's offset), no bar as
// today: `weeks_back` is the weeks back the core used (clamped to the history: 0 without one),
// `oldest_weeks_back` how far back the first week lies.
struct WeekInsights {
  std::int64_t weeks_back = 0;
  std::int64_t oldest_weeks_back = 0;
  Insights insights{};
};
WeekInsights week_insights(const std::vector<models::Task>& tasks, const std::vector<models::Genre>& genres,
                           std::int64_t weeks_back, const std::set<std::string>& exclude_week_genre_ids = {},
                           const std::optional<timefmt::AwareDateTime>& now = std::nullopt);

// A task's title as the headline names it: a work session by the project name in its own title.
std::string _shown(const models::Task& task);

// ---- Sentences ----------------------------------------------------------------------------

// A sentence and its tone: "up", "down" or "flat".
using Sentence = std::pair<std::string, std::string>;

// The day's headline: (title, body), worded by the core.
std::pair<std::string, std::string> headline(const models::OverviewStats& stats, const Insights& ins);
std::string streak_note(std::int64_t streak, std::int64_t longest);
// This week so far against last week up to the same weekday.
Sentence week_comparison(std::int64_t this_week, std::int64_t last_week_to_date);
// An earlier week against the whole week before it.
Sentence past_week_comparison(std::int64_t that_week, std::int64_t week_before);
// The first day of the earliest week in which a task was created or completed; none without one.
std::optional<date::year_month_day> first_week_start(const std::vector<models::Task>& tasks);
// The earliest moment a task was created or completed; none without tasks.
std::optional<timefmt::AwareDateTime> earliest_activity(const std::vector<models::Task>& tasks);
// The first day of the week that holds `earliest` in the machine's zone; none without it.
std::optional<date::year_month_day> first_week_start_from(const std::optional<timefmt::AwareDateTime>& earliest);

}  // namespace insights
