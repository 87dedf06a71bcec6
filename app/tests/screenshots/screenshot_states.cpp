#include "tests/screenshots/screenshot_states.h"

#include "look/theme.h"

namespace shots {

Registry all_states() {
  Registry states;
  add_look_states(states);
  add_motion_states(states);
  add_widget_states(states);
  add_form_field_states(states);
  add_time_field_states(states);
  add_sheet_states(states);
  add_task_card_states(states);
  add_popup_states(states);
  add_main_window_states(states);
  add_startup_states(states);
  add_task_list_states(states);
  add_board_states(states);
  return states;
}

void Backdrop::paintEvent(QPaintEvent*) { theme::paint_window_background(this); }

LookBackdrop::LookBackdrop(bool tahoe) : saved_(theme::tahoe()) { theme::set_tahoe(tahoe); }
LookBackdrop::~LookBackdrop() { theme::set_tahoe(saved_); }

}  // namespace shots
