// Calendar links that keep a task's due date in step with their calendar item, and the
// decision, when the user moves the due date, whether they still may.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/base/result.h"
#include "core/base/sql.h"
#include "core/rules/timeutil.h"

namespace orvane {

// Due kinds of a calendar value: 0 a date, 1 an instant, 2 a wall clock; 255 no match.
inline constexpr int kDueNoMatch = 255;

bool feeds_due_matches_wall(const AwareTime& o, const AwareTime& a);
bool feeds_due_is_day_end(const AwareTime& o, const AwareTime& a);
bool feeds_due_within_zone_span(const AwareTime& o, const AwareTime& a);
bool feeds_due_matches(const AwareTime& o, const AwareTime& a, int kind);
int feeds_due_relation(const AwareTime& o, const AwareTime& a);
// None for absent or empty text and for text that does not read.
std::optional<AwareTime> timeutil_parse_iso_or_none(const std::optional<std::string>& text,
                                                    std::int32_t default_offset_s);

// Stops the task's following links whose calendar value no longer agrees with the new due
// date; answers how many stopped.
Result<int> feeds_links_following_due(Connection& conn, std::string_view task_id,
                                      const std::optional<AwareTime>& old_due, const std::optional<AwareTime>& new_due,
                                      std::int32_t default_offset_s);

}  // namespace orvane
