// An import's page data read from the core's answer to "feeds.items" with only the members the
// page, its rows and its sheets read. The page asks for the brief answer, which holds no more;
// the whole answer (every item with its description, link and task records) is cut the same
// way, so either reads as the same page data.
#pragma once

#include <string_view>

#include "seam/corebridge_json.h"

namespace imports {

// The answer's members as they stand, with each section's items (new, linked, elsewhere,
// ignored) cut to the members the page reads, less those that are null or false. A text the
// fast reader is unsure of is read whole by the careful reader and cut the same way.
corebridge::Json read_page_data(std::string_view text);

}  // namespace imports
