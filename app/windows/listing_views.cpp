#include "windows/listing_views.h"

#include <algorithm>

namespace main_window {

std::map<std::string, views::ListChange> list_changes(const store_listing::Listing& listing,
                                                      const store_listing::Change& change) {
  std::map<std::string, views::ListChange> out;
  const auto before = [&listing](const models::Task& a, const models::Task& b) { return listing.before(a.id, b.id); };
  for (const auto& t : change.before) out[t->genre_id].left.push_back(t->id);
  std::vector<const models::Task*> arrived;
  for (const auto& t : change.after) arrived.push_back(t.get());
  std::sort(arrived.begin(), arrived.end(), [&](const models::Task* a, const models::Task* b) { return before(*a, *b); });
  for (const models::Task* t : arrived) out[t->genre_id].arrived.push_back(*t);
  for (auto& [id, list] : out) list.listing_before = before;
  return out;
}

}  // namespace main_window
