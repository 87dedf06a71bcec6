#include "windows/listing_views.h"

namespace main_window {

std::map<std::string, views::ListChange> list_changes(const store_listing::Listing& listing,
                                                      const store_listing::Change& change) {
  std::map<std::string, views::ListChange> out;
  for (const auto& [id, splice] : change.lists) {
    if (splice.removed.empty() && splice.inserted.empty()) continue;
    views::ListChange& list = out[id];
    for (const auto& [at, task_id] : splice.removed) {
      list.left.push_back(task_id);
      list.left_at.push_back(at);
    }
    for (const auto& [at, task] : splice.inserted) {
      list.arrived.push_back(task);
      list.arrived_at.push_back(at);
    }
    list.count_after = listing.of_list(id).size();
  }
  return out;
}

}  // namespace main_window
