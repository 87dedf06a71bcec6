// The Store's members as the tests look at them: the held application connection and the
// guarded core handle.
#pragma once

#include "seam/store_core.h"

namespace store_core {

struct StoreTestAccess {
  static corebridge::ConnectionPtr& conn_obj(Store& s) { return s.conn_obj_; }
  static GuardedCore& core(Store& s) { return *s.core_; }
};

}  // namespace store_core
