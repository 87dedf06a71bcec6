// The marks an item carries: unlinking it from its task, ignoring it and showing it again.
#pragma once

#include "json_io.h"
#include "library.h"
#include "reply.h"
#include "result.h"

namespace orvane {

inline constexpr std::size_t kItemKeyMax = 520;

Result<Reply> feeds_cmd_unlink(Library& lib, const Json& args);
Result<Reply> feeds_cmd_ignore(Library& lib, const Json& args);
Result<Reply> feeds_cmd_unignore(Library& lib, const Json& args);

}  // namespace orvane
