// The preference hook of a test: in place for the test's scope, the previous one back after it.
#pragma once

#include <utility>

#include "system/prefs.h"

namespace prefs_testing {

class ScopedReader {
 public:
  explicit ScopedReader(prefs::Reader reader) : previous_(prefs::set_reader(std::move(reader))) {}
  ~ScopedReader() { prefs::set_reader(std::move(previous_)); }
  ScopedReader(const ScopedReader&) = delete;
  ScopedReader& operator=(const ScopedReader&) = delete;

 private:
  prefs::Reader previous_;
};

}  // namespace prefs_testing
