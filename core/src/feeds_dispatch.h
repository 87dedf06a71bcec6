// The "feeds." commands of calendar imports.
#pragma once

#include <string_view>

#include "json_io.h"
#include "library.h"
#include "reply.h"

namespace orvane {

TableOutcome feeds_dispatch(Library& lib, std::string_view method, const Json& args);

}  // namespace orvane
