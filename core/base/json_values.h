// How a JSON value reads as a number, a truth value, a list of texts or an optional text, and
// a path written as JSON text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_io.h"
#include "core/base/result.h"

namespace orvane {

std::optional<std::int64_t> json_int_lenient(const Json& value);
bool json_truthy(const Json* value);
Result<std::vector<std::string>> json_text_list(const Json& array, std::string_view key);
std::optional<std::string> json_opt_text(const Json& value);
Json json_path_text(std::string_view path);

}  // namespace orvane
