// The way every command travels: argument text in, the command tables in a fixed order,
// result text and events out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "json_io.h"
#include "library.h"
#include "reply.h"

namespace orvane {

struct CallOutput {
  std::string result;
  std::vector<std::string> events;
};

Result<Reply> lib_call_dispatch(Library& lib, std::string_view method, const Json& args);
Result<CallOutput> lib_call(Library& lib, std::string_view method, std::string_view args_json);
Result<std::string> lib_call_pure(std::string_view method, std::string_view args_json);

}  // namespace orvane
