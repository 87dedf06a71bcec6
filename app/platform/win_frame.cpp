#include "platform/win_frame.h"

namespace win_frame {

// This build serves Linux and the Mac, whose windows need no squaring: the call does nothing.
bool available() { return false; }

void square_system_corners(QWidget* /*widget*/) {}

}  // namespace win_frame
