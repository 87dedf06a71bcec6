// The backdrop's counters as tests read them: how often the floor was built and the picture
// composed, so caching is tested by what was done rather than by timing.
#pragma once

#include "widgets/update/update_backdrop.h"

namespace update_aura {

struct BackdropTestAccess {
  static int floor_builds(const Backdrop& b) { return b._floor_builds; }
  static int compositions(const Backdrop& b) { return b._compositions; }
  static const QPixmap* picture(const Backdrop& b) { return b._picture ? &*b._picture : nullptr; }
};

}  // namespace update_aura
