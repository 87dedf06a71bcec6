// The readers through which every command takes its arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/json_io.h"
#include "core/base/result.h"

namespace orvane {

// A member of an object argument; null when args is not an object, the key is absent or null.
const Json* json_get_present(const Json& args, std::string_view key);
// The member whatever its value (null included); nullptr when absent.
const Json* json_get_member(const Json& args, std::string_view key);

Result<std::string> args_str(const Json& args, std::string_view key);
std::optional<std::string> args_opt_str(const Json& args, std::string_view key);
std::optional<std::string> args_opt_raw_str(const Json& args, std::string_view key);
Result<Json> args_data(const Json& args);
bool args_flag(const Json& args, std::string_view key);
std::optional<std::int64_t> args_opt_int(const Json& args, std::string_view key);

}  // namespace orvane
