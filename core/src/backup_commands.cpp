#include "backup_commands.h"

namespace orvane {

TableOutcome backup_dispatch(Library&, std::string_view, const Json&) { return std::nullopt; }

}  // namespace orvane
