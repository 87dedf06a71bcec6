/*
 * Filters the reported ids, then pours them back into the slots those lists held in the full
 * order.
 */
#include "rules/list_order.h"

#include <set>

namespace list_order {

std::vector<std::string> merged(const std::vector<std::string>& current, const std::vector<std::string>& reported) {
  const std::set<std::string> live(current.begin(), current.end());
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const auto& id : reported)
    if (live.count(id) && seen.insert(id).second) ids.push_back(id);
  if (ids.size() == current.size()) return ids;
  std::vector<std::string> order;
  order.reserve(current.size());
  std::size_t next = 0;
  // With current A B C D and reported D B, the result is A D C B.
  for (const auto& id : current) order.push_back(seen.count(id) ? ids[next++] : id);
  return order;
}

}  // namespace list_order
