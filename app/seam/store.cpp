#include "seam/store.h"

#include <utility>

#include "system/paths.h"

namespace store {

namespace {

DatabasePathFn& current() {
  static DatabasePathFn fn = [] { return paths::database_path(); };
  return fn;
}

}  // namespace

std::filesystem::path database_path() {
  DatabasePathFn fn = current();  // a copy: the function may replace itself
  return fn();
}

DatabasePathFn set_database_path(DatabasePathFn fn) { return std::exchange(current(), std::move(fn)); }

}  // namespace store
