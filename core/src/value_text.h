// The text forms of numbers and values that files and messages shared with the application use.
#pragma once

#include <string>

namespace orvane {

// Shortest round-trip text of a double in the application's own style:
// 1.0, 1e+16, 1.5e-05, -0.0, nan, inf, -inf.
std::string float_text(double x);

}  // namespace orvane
