// The sets of list ids a library keeps under a meta key ("hidden_board_lists",
// "week_excluded_lists"), read alike by the main window and every list window.
#pragma once

#include <set>
#include <string>

#include "seam/store.h"

namespace id_sets {

using IdSet = std::set<std::string>;

inline constexpr const char* WEEK_EXCLUDED_KEY = "week_excluded_lists";

// The meta value of `key` read as a JSON list of ids; anything else gives an empty set.
IdSet read(store::Store& store, const std::string& key);

}  // namespace id_sets
