// The marks an item carries: unlinking it from its task, ignoring it and showing it again.
#pragma once

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"

namespace orvane {

inline constexpr std::size_t kItemKeyMax = 520;

Result<Reply> feeds_cmd_unlink(Library& lib, const Json& args);
Result<Reply> feeds_cmd_ignore(Library& lib, const Json& args);
Result<Reply> feeds_cmd_unignore(Library& lib, const Json& args);

}  // namespace orvane
