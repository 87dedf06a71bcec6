#include "store_dispatch.h"

namespace orvane {

TableOutcome store_dispatch(Library&, std::string_view, const Json&) { return std::nullopt; }

}  // namespace orvane
