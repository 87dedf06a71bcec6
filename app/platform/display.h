// Whether the program runs on a real display: Qt's "offscreen" and "minimal" platforms, which
// automated runs use, show nothing a person could answer.
#pragma once

namespace display {

bool interactive();

}  // namespace display
