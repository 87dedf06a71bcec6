// The order of lists after a drag: the sidebar reports every list, the board only those it
// shows, and a list may have gone while the drag ran.
#pragma once

#include <string>
#include <vector>

namespace list_order {

// The whole new order from `current` (every list, in order) and `reported` (the dragged view's
// order). Ids not among `current` and repeats are dropped first; when the rest is every list,
// it is the order; otherwise the reported lists take, in their new order, the places they held
// and every other list keeps its place.
std::vector<std::string> merged(const std::vector<std::string>& current, const std::vector<std::string>& reported);

}  // namespace list_order
