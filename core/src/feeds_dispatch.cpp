#include "feeds_dispatch.h"

namespace orvane {

TableOutcome feeds_dispatch(Library&, std::string_view, const Json&) { return std::nullopt; }

}  // namespace orvane
