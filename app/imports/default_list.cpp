/*
 * Picks a list id by trying the import's target, then a fixed starter id, then the first list,
 * accepting the first two only while such a list exists.
 */
#include "imports/default_list.h"

#include <algorithm>

#include "shell/seed_data.h"

namespace imports_view {

std::optional<std::string> default_list(const std::vector<models::Genre>& genres,
                                        const std::optional<std::string>& target) {
  if (genres.empty()) return std::nullopt;
  const auto listed = [&](const std::string& id) {
    return !id.empty() && std::any_of(genres.begin(), genres.end(), [&](const models::Genre& g) { return g.id == id; });
  };
  if (target && listed(*target)) return *target;
  // The starter list School keeps the id of its old key.
  if (const std::string school = seed_data::starter_id("Work"); listed(school)) return school;
  // The check for an empty vector above is what makes front() valid here.
  return genres.front().id;
}

}  // namespace imports_view
