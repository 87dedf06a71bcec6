// Input limits the account pages and the server agree on.
#pragma once

namespace cloud::limits {

// The longest display name, in code points.
inline constexpr int NAME = 60;

}  // namespace cloud::limits
