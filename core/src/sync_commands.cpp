/*
 * Answers nullopt to every method name, whatever the arguments.
 */
#include "sync_commands.h"

namespace orvane {

TableOutcome sync_dispatch(Library&, std::string_view, const Json&) { return std::nullopt; }

}  // namespace orvane
