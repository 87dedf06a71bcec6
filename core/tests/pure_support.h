// Calling the database-free commands in tests: the answer, or the error it fails with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/base/json_io.h"
#include "core/commands/command_frame.h"

namespace orvane::testing {

inline Result<Json> pure_call(std::string_view method, const Json& args) {
  auto outcome = lib_call_pure_dispatch(method, args);
  // No outcome becomes an ordinary error, so pure_ok and pure_error treat an unknown method like a
  // failed command.
  if (!outcome) return core_error_unknown_method(std::string(method));
  // The outcome holds a Result itself, so a command's own error passes through unchanged.
  return std::move(*outcome);
}

inline Json pure_ok(std::string_view method, const Json& args) {
  auto r = pure_call(method, args);
  EXPECT_TRUE(r.ok()) << method << ": " << (r.ok() ? "" : r.error().text);
  return r.ok() ? *r : Json();
}

inline CoreError pure_error(std::string_view method, const Json& args) {
  auto r = pure_call(method, args);
  EXPECT_FALSE(r.ok()) << method << " answered " << (r.ok() ? json_write(*r) : "");
  return r.ok() ? CoreError{ErrorKind::Json, "no error"} : r.error();
}

}  // namespace orvane::testing
