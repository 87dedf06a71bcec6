// The Store's members as the tests look at them: the held application connection and the
// guarded core handle, and whether a listing work's answer waits to be taken.
#pragma once

#include "seam/store_core.h"

namespace store_core {

struct StoreTestAccess {
  static corebridge::ConnectionPtr& conn_obj(Store& s) { return s.conn_obj_; }
  static GuardedCore& core(Store& s) { return *s.core_; }
  static bool work_primed(const Store& s) { return s.primed_work_.has_value(); }
  // How many times the store read the whole listing.
  static std::uint64_t whole_reads(const Store& s) { return s.listing_.whole_reads(); }
  // The listing as the core gives it whole now, past the store's own.
  static store_listing::Listing fresh_listing(Store& s) {
    return store_listing::read_whole_listing([&s](std::string_view method, std::string_view args) {
      return s.core_->call_text(method, corebridge::json_loads(args));
    });
  }
};

}  // namespace store_core
