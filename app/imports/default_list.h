// Which list new tasks from an import go to: the import's chosen list while it exists, else the
// starter list School (by its fixed id, whatever it is called now), else the first list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "seam/models.h"

namespace imports_view {

// The id, or none when there are no lists. An empty `target` counts as none.
std::optional<std::string> default_list(const std::vector<models::Genre>& genres,
                                        const std::optional<std::string>& target);

}  // namespace imports_view
