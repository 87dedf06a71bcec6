// The rule for a test that needs a tool of the machine (a program, a service): where it is
// missing the test skips, but under the test command (ORVANE_REQUIRE_ALL=1) it fails, since the
// package list should have brought it. A skip for another reason (no permission) stays a skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace tests_support {

inline bool require_all() {
  const char* v = std::getenv("ORVANE_REQUIRE_ALL");
  return v != nullptr && std::string_view(v) == "1";
}

}  // namespace tests_support

// In a test body (it returns from it): TESTS_REQUIRE(found, "dbus-daemon");
#define TESTS_REQUIRE(available, what)                                                   \
  do {                                                                                   \
    if (!(available)) {                                                                  \
      if (::tests_support::require_all())                                                \
        GTEST_FAIL() << "no " << (what) << " here, though packages.txt should bring it"; \
      GTEST_SKIP() << "no " << (what) << " here";                                        \
    }                                                                                    \
  } while (false)
