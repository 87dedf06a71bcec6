// The sentences around the numbers: the headline, the streak note, week comparisons and labels.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "json_io.h"
#include "result.h"
#include "timeutil.h"

namespace orvane {

using Sentence = std::pair<std::string, std::string>;  // text, tone ("up", "down", "flat")

std::string insights_plural(std::int64_t n, std::string_view word);
std::string insights_clip(std::string_view text);
std::string insights_streak_note(std::int64_t streak, std::int64_t longest);
Sentence insights_week_comparison(std::int64_t this_week, std::int64_t last_week_to_date);
Sentence insights_past_week_comparison(std::int64_t that_week, std::int64_t week_before);
std::string insights_week_label(const date::year_month_day& first_day);

// Table of the four sentence commands; nullopt for any other name.
std::optional<Result<Json>> insight_sentences_dispatch(std::string_view method, const Json& args);

}  // namespace orvane
