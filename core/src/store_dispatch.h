// The store's command table: lists, tasks, strikes, projects and undo.
#pragma once

#include <string_view>

#include "json_io.h"
#include "library.h"
#include "reply.h"

namespace orvane {

TableOutcome store_dispatch(Library& lib, std::string_view method, const Json& args);

}  // namespace orvane
