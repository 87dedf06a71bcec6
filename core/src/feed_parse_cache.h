// The in-memory cache of parsed calendar texts, per import.
#pragma once

namespace orvane {

struct FeedParseCache {};

}  // namespace orvane
