// The Store's members as the tests look at them: the held application connection and the
// guarded core handle, and whether a listing work's answer waits to be taken.
#pragma once

#include "seam/store_core.h"

namespace store_core {

struct StoreTestAccess {
  static corebridge::ConnectionPtr& conn_obj(Store& s) { return s.conn_obj_; }
  static GuardedCore& core(Store& s) { return *s.core_; }
  static bool work_primed(const Store& s) { return s.primed_.worked.has_value(); }
  // How many times the store read the whole listing.
  static std::uint64_t whole_reads(const Store& s) { return s.listing_.whole_reads(); }
  // The listing as the file holds it now, read whole by a core object of its own, so that the
  // store's reader goes on as it stood.
  static store_listing::Listing fresh_listing(Store& s) {
    s._flush_app_transaction();
    orvane_core::LibraryCore core = corebridge::attach(s.path().string());
    return store_listing::read_whole_listing([&core](std::string_view method, std::string_view args) {
      return std::move(core.call_text(method, args).result);
    });
  }
};

}  // namespace store_core
