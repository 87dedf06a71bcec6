// The wall clock of the account layer: seconds since the Unix epoch, as the backend counts a
// token's expiry. The system clock unless a test puts one of its own in place.
#pragma once

#include <functional>

namespace cloud::wall_clock {

using Source = std::function<double()>;

// Now, from any thread.
double now();

// Puts `source` in place (nullptr: the system clock again) and answers the one before.
Source set_source(Source source);

}  // namespace cloud::wall_clock
