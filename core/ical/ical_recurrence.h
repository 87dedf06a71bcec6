// Recurrence rules of calendar series: reading an RRULE value and expanding it over a
// window of wall clocks, within fixed work limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/ical/ical_time.h"

namespace orvane {

enum class RuleFreq : std::uint8_t { Daily, Weekly, Monthly, Yearly };

struct RuleByDay {
  std::optional<int> ordinal;  // 1 <= |n| <= 53
  int weekday = 0;             // Monday 0 .. Sunday 6
};

struct RuleUntil {
  bool is_date = false;
  bool utc = false;
  IcalSeconds wall = 0;  // midnight for a date
};

struct RecurrenceRule {
  RuleFreq freq = RuleFreq::Daily;
  std::uint32_t interval = 1;
  std::optional<std::uint64_t> count;
  std::optional<RuleUntil> until;
  std::vector<RuleByDay> by_day;
  std::vector<int> by_month_day;
  std::vector<int> by_month;
  int week_start = 0;
};

// Shared by all series of one parse.
inline constexpr std::uint64_t kIcalExpansionBudget = 3000000;
// Candidate dates one expansion may look at.
inline constexpr std::uint64_t kIcalExpansionCandidates = 200000;

std::optional<int> ical_weekday_code(std::string_view two_letters);
// None when the rule uses a part or a combination that is not supported.
std::optional<RecurrenceRule> ical_parse_rrule(std::string_view value);

// Occurrences of the rule from `start` that lie in [from, to] (and not after `until`),
// ascending, at most max_results. None when the expansion fails (date range, candidate
// limit, or the shared budget runs out).
std::optional<std::vector<IcalSeconds>> ical_expand_rule(const RecurrenceRule& rule, IcalSeconds start,
                                                         std::optional<IcalSeconds> until, IcalSeconds from,
                                                         IcalSeconds to, std::size_t max_results,
                                                         std::uint64_t& budget);

}  // namespace orvane
