/*
 * Answers zero without reading its arguments or touching the library.
 */
#include "feeds_after_pull.h"

namespace orvane {

Result<int> feeds_after_pull(Library&, const Json&, const PreviousLinks&) { return 0; }

}  // namespace orvane
