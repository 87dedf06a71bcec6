// The in-memory cache of parsed calendar texts, per import.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "core/ical/ical.h"

namespace orvane {

struct FeedParseEntry {
  std::string key;  // names the calendar text (and whatever else the parse depended on)
  std::shared_ptr<const ParsedCalendar> parsed;
};

struct FeedParseCache {
  std::unordered_map<std::string, FeedParseEntry> entries;  // by import id
};

}  // namespace orvane
