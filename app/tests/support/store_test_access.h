// The Store's members as the tests look at them: the library path, the held application
// connection and the guarded core handle.
#pragma once

#include <filesystem>

#include "seam/store_core.h"

namespace store_core {

struct StoreTestAccess {
  static const std::filesystem::path& path(const Store& s) { return s.path_; }
  static corebridge::ConnectionPtr& conn_obj(Store& s) { return s.conn_obj_; }
  static GuardedCore& core(Store& s) { return *s.core_; }
};

}  // namespace store_core
