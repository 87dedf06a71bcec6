#include "rules/insights.h"

#include "library_core.hpp"
#include "seam/corebridge.h"

namespace insights {

using corebridge::Json;

Insights compute_insights(const std::vector<models::Task>& tasks, const std::vector<models::Genre>& genres,
                          const std::optional<timefmt::AwareDateTime>& now,
                          const std::set<std::string>& exclude_week_genre_ids) {
  return compute_insights_from(stats::stats_tasks(tasks), genres, now, exclude_week_genre_ids);
}

Insights compute_insights_from(const stats::StatsTasks& tasks, const std::vector<models::Genre>& genres,
                               const std::optional<timefmt::AwareDateTime>& now,
                               const std::set<std::string>& exclude_week_genre_ids) {
  Json lists = Json::array();
  for (const auto& g : genres) lists.push_back(Json{{"id", g.id}, {"name", g.name}, {"color", g.color}});
  Json excluded = Json::array();
  for (const auto& id : exclude_week_genre_ids) excluded.push_back(id);
  std::string args;
  args.reserve(tasks.json.size() + 256 + 64 * genres.size());
  args += "{\"tasks\": ";
  args += tasks.json;
  args += ", \"genres\": ";
  corebridge::append_json(args, lists);
  args += ", \"now\": ";
  corebridge::append_json_string(args, corebridge::now_arg(now));
  args += ", \"week_start\": ";
  corebridge::append_json_string(args, tasks.week_start);
  args += ", \"exclude_week_genre_ids\": ";
  corebridge::append_json(args, excluded);
  args += '}';
  Insights out;
  out.answer = corebridge::call_pure_text("compute_insights", args);
  const auto streak = out.answer.find("streak");
  if (streak == out.answer.end() || !streak->is_number_integer())
    throw orvane_core::KeyError(ORVANE_ERR_KEY, "'streak'");
  out.streak = streak->get<std::int64_t>();
  return out;
}

}  // namespace insights
