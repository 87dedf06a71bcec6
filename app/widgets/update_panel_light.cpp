// The panel's light: its one clock, the warmth, the frame step and its repaints, the still
// picture of the window under the panel, the texts' intro, and the record each frame paints from.
#include <algorithm>

#include "widgets/fade_text.h"
#include "widgets/ring_loader.h"
#include "widgets/update_panel.h"
#include "widgets/update_rings.h"

namespace update_panel {

double UpdatePanel::_now() const { return _clock_source() - _t0; }

std::optional<update_aura::Look> UpdatePanel::look() const { return std::nullopt; }

void UpdatePanel::_warm(double to) {
  _warm_to = to;
  _warmth = to;
  _warm_last = _now();
}

void UpdatePanel::_wake_clock() {}
void UpdatePanel::_tick() {}
void UpdatePanel::_on_rings_frame() {}
void UpdatePanel::_start_intro() {}
void UpdatePanel::_drop_under() {}
void UpdatePanel::_intro_step(double) {}

double UpdatePanel::check_seconds() const {
  if (_reduce) return 0.5;
  return std::max(login_parts::RingLoader::TICK_AT + login_parts::RingLoader::TICK + 0.15,
                  update_aura::PULSE_AT + 0.7 * update_aura::PULSE_S);
}

bool UpdatePanel::animating() const {
  return _progress->running() || _status->fading() || _arrival || _clock->isActive();
}

}  // namespace update_panel
