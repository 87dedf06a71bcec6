#include "feeds_pure_commands.h"

namespace orvane {

PureOutcome feeds_pure_dispatch(std::string_view, const Json&) { return std::nullopt; }

}  // namespace orvane
