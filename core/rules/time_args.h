// The time arguments of commands: "now" (the local clock when absent) and optional ISO texts.
#pragma once

#include <optional>
#include <string_view>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

Result<AwareTime> args_now(const Json& args);
Result<AwareTime> args_now_required(const Json& args);
Result<std::optional<AwareTime>> args_opt_iso(const Json& args, std::string_view key, int offset_s);

}  // namespace orvane
