// The way every command travels: argument text in, its entry in the registry, result text and
// events out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"

namespace orvane {

struct CallOutput {
  std::string result;
  std::vector<std::string> events;
};

Result<Reply> lib_call_dispatch(Library& lib, std::string_view method, const Json& args);
// A pure command by name, or nullopt when there is none.
PureOutcome lib_call_pure_dispatch(std::string_view method, const Json& args);
Result<CallOutput> lib_call(Library& lib, std::string_view method, std::string_view args_json);
Result<std::string> lib_call_pure(std::string_view method, std::string_view args_json);

}  // namespace orvane
