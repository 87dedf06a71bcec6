// The task-list commands read straight from the argument text, without a Json tree of the tasks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace orvane {

// The result text of a task-list command, or nullopt when the method is not one of them or the
// text is outside the plain shape read here; the ordinary path then decides, with the same outcome.
std::optional<Result<std::string>> analytics_text_from_text(std::string_view method, std::string_view text);

}  // namespace orvane
