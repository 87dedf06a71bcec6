#include "tests/screenshots/screenshot_states.h"

#include "look/theme.h"

namespace shots {

Registry all_states() {
  Registry states;
  add_look_states(states);
  add_motion_states(states);
  return states;
}

void Backdrop::paintEvent(QPaintEvent*) { theme::paint_window_background(this); }

}  // namespace shots
