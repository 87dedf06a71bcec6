/*
 * Keeps only the lists whose splice is not empty, so lists a change left alone are absent.
 */
#include "windows/listing_views.h"

namespace main_window {

std::map<std::string, views::ListChange> list_changes(const store_listing::Change& change) {
  std::map<std::string, views::ListChange> out;
  for (const auto& [id, splice] : change.lists)
    if (!splice.empty()) out.emplace(id, splice);
  return out;
}

}  // namespace main_window
