/*
 * Tries the analytics, safety and feeds tables in that order and returns the first filled outcome,
 * whether it holds a value or an error.
 */
#include "pure_dispatch.h"

#include "analytics_commands.h"
#include "feeds_pure_commands.h"
#include "safety_commands.h"

namespace orvane {

PureOutcome lib_call_pure_dispatch(std::string_view method, const Json& args) {
  using Table = PureOutcome (*)(std::string_view, const Json&);
  static constexpr Table kTables[] = {analytics_pure_dispatch, safety_pure_dispatch, feeds_pure_dispatch};
  for (Table table : kTables)
    if (auto outcome = table(method, args)) return outcome;
  return std::nullopt;
}

}  // namespace orvane
