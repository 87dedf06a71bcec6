// The task-list commands read straight from the argument text, without a Json tree of the tasks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace orvane {

// The result text of a task-list command, or nullopt when the text is outside the plain shape
// read here; the ordinary path then decides, with the same outcome.
std::optional<Result<std::string>> overview_from_text(std::string_view text);
std::optional<Result<std::string>> insights_from_text(std::string_view text);
std::optional<Result<std::string>> insights_with_overview_from_text(std::string_view text);
std::optional<Result<std::string>> week_insights_from_text(std::string_view text);
std::optional<Result<std::string>> figures_tally_from_text(std::string_view text);
std::optional<Result<std::string>> calendar_week_from_text(std::string_view text);
std::optional<Result<std::string>> calendar_month_from_text(std::string_view text);
// The positions sort_by_due answers, read the same way.
std::optional<Result<std::vector<std::size_t>>> sort_by_due_positions_from_text(std::string_view text);

}  // namespace orvane
