#include "rules/insights.h"

#include "library_core.hpp"
#include "rules/stats_lean.h"
#include "seam/corebridge.h"
#include "shell/prefs.h"

namespace insights {

using corebridge::Json;

Insights compute_insights(const std::vector<models::Task>& tasks, const std::vector<models::Genre>& genres,
                          const std::optional<timefmt::AwareDateTime>& now,
                          const std::set<std::string>& exclude_week_genre_ids) {
  Json lists = Json::array();
  for (const auto& g : genres) lists.push_back(Json{{"id", g.id}, {"name", g.name}, {"color", g.color}});
  Json excluded = Json::array();
  for (const auto& id : exclude_week_genre_ids) excluded.push_back(id);
  std::string args = "{\"tasks\": ";
  stats::append_lean_tasks(args, tasks, true);
  args += ", \"genres\": ";
  corebridge::append_json(args, lists);
  args += ", \"now\": ";
  corebridge::append_json_string(args, corebridge::now_arg(now));
  args += ", \"week_start\": ";
  corebridge::append_json(args, Json(prefs::current_week_start()));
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
