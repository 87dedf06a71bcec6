// Sync tests: a library with short ways to collect, apply and build pulled rows.
#pragma once

#include <string>

#include "store_test_support.h"

namespace orvane::testing {

class SyncTest : public StoreTest {
 protected:
  Json collect(Json args = Json::object());
  Json apply(const Json& args);
  CallOutput apply_call(const Json& args);
  void exec(const std::string& sql);
  // A pulled task of the Personal list with the given stamp and title.
  static Json pulled_task(const std::string& id, const std::string& stamp, const std::string& title);
  // An inbox carrying rows of one table.
  static Json inbox_rows(const std::string& table, Json rows);
  std::int64_t dirty(const std::string& table, const std::string& id);
};

}  // namespace orvane::testing
