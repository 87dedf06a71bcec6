// Input limits the account pages and the server agree on.
#pragma once

namespace cloud::limits {

// The longest display name, in code points.
inline constexpr int NAME = 60;
// The longest task title and task notes, in code points.
inline constexpr int TITLE = 1000;
inline constexpr int DESCRIPTION = 50000;
// The longest list name, in code points (the core refuses a longer one too).
inline constexpr int LIST_NAME = 200;
// The shortest and longest task length, in minutes.
inline constexpr int MINUTES_MIN = 1;
inline constexpr int MINUTES_MAX = 1000000;

}  // namespace cloud::limits
