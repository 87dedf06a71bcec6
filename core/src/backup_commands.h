// The backup commands: export as JSON and Markdown, and import.
#pragma once

#include <string_view>

#include "json_io.h"
#include "library.h"
#include "reply.h"

namespace orvane {

TableOutcome backup_dispatch(Library& lib, std::string_view method, const Json& args);

}  // namespace orvane
