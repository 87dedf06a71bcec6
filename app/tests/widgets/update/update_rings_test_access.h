// The update rings' private steps as tests drive them: a frame tick at the reading the test set
// on the rings' clock, and the fill geometry's inputs, so no test waits on the frame timer.
#pragma once

#include "widgets/update/update_rings.h"

namespace update_parts {

struct UpdateRingsTestAccess {
  static void tick(UpdateRings& rings) { rings._tick(); }
  static double fill(const UpdateRings& rings, int i) { return rings._fill(i); }
  static double blend(const UpdateRings& rings, double t) { return rings._blend(t); }
  static double dim(const UpdateRings& rings) { return rings._dim; }
  static double target(const UpdateRings& rings) { return rings._target; }
  static void set_shown(UpdateRings& rings, double shown) { rings._shown = shown; }
  // A hand-over taken at t0 with every ring at `head`, `length` and `speed`.
  static void hand_over(UpdateRings& rings, double t0, double head, double length, double speed) {
    UpdateRings::HandOver from{.t0 = t0};
    from.head.fill(head);
    from.length.fill(length);
    from.speed.fill(speed);
    rings._from = from;
  }
  static const UpdateRings::HandOver* record(const UpdateRings& rings) {
    return std::get_if<UpdateRings::HandOver>(&rings._from);
  }
  static void set_clock(UpdateRings& rings, double t) { rings._t = t; }
};

}  // namespace update_parts
