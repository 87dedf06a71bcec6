// The listing as the main window's views take it: what a merge's worker prepares of it for them,
// and what a change of it is to each list.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "seam/store_listing.h"
#include "views/view_bases.h"
#include "windows/window_figures.h"

namespace main_window {

// What a merge's worker worked out over the listing it read: every figure the window shows (with
// what they were worked from), and the copy of the tasks the views take over, made there rather
// than on this thread: sorted into their lists when the window showed the board.
struct WorkedListing {
  window_figures::Figures figures;
  std::vector<models::Task> tasks;
  std::optional<views::TasksByList> by_list;
};

// Each list's part of a change that moved anything, as the cache placed it.
std::map<std::string, views::ListChange> list_changes(const store_listing::Change& change);

}  // namespace main_window
