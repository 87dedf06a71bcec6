// Lengths of time in whole minutes as people type them ("90", "1h 30m", "1,5h", "1:30"), the
// ladder of 5 and 15 minutes that steps them, and the words a screen reader speaks for them.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace typed_duration {

// The largest plain number that reads as hours when bare hours are on.
inline constexpr int HOURS_UP_TO = 24;

struct ParseOptions {
  // A plain number above 0 and up to HOURS_UP_TO means hours ("3" is 180).
  bool bare_hours = false;
};

// The length in minutes, or nothing when the text does not read as one. Any Unicode decimal
// digit counts by its value; a comma is a decimal point. Digit runs too long for 64 bits give
// the largest value, which callers clamp.
std::optional<std::int64_t> parse_minutes(const QString& text, ParseOptions options = {});

// The next point of the ladder 0, 5, ..., 55, 60, 75, 90, ... strictly above / below m.
std::int64_t step_up(std::int64_t m);
std::int64_t step_down(std::int64_t m);

// "0 minutes", "1 hour 1 minute", "2 hours": fixed English; a negative length is 0.
QString spoken(std::int64_t minutes);

}  // namespace typed_duration
