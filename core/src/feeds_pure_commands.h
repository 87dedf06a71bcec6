// The calendar commands that need no library: address normalisation and parsing a calendar text.
#pragma once

#include <string_view>

#include "json_io.h"
#include "library.h"
#include "reply.h"

namespace orvane {

PureOutcome feeds_pure_dispatch(std::string_view method, const Json& args);

}  // namespace orvane
