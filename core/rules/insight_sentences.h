// The sentences around the numbers: the headline, the streak note, week comparisons and labels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "core/base/command_spec.h"
#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

using Sentence = std::pair<std::string, std::string>;  // text, tone ("up", "down", "flat")

// The streak lengths in days the streak note counts toward, ascending.
inline constexpr std::array<std::int64_t, 10> kStreakMilestones = {3, 5, 7, 14, 21, 30, 60, 100, 200, 365};

std::string insights_plural(std::int64_t n, std::string_view word);
std::string insights_clip(std::string_view text);
std::string insights_streak_note(std::int64_t streak, std::int64_t longest);
Sentence insights_week_comparison(std::int64_t this_week, std::int64_t last_week_to_date);
Sentence insights_past_week_comparison(std::int64_t that_week, std::int64_t week_before);
std::string insights_week_label(const date::year_month_day& first_day);

// The four sentence commands.
CommandTable insight_sentences_command_table();

}  // namespace orvane
