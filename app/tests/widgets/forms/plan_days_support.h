// What the tests of the plan's day fields share: dates written as text, a fixed zone and a
// clock standing on Monday 2 March 2026.
#pragma once

#include <gtest/gtest.h>

#include "rules/projects.h"
#include "tests/look/look_test_support.h"
#include "tests/rules/test_timefmt_support.h"

namespace plan_days_testing {

inline projects::Day day(const char* iso) {
  int y = 0;
  unsigned m = 0, d = 0;
  std::sscanf(iso, "%d-%u-%u", &y, &m, &d);
  return projects::Day{date::year(y), date::month(m), date::day(d)};
}

class PlanDaysTest : public look_test::LookTest {
 protected:
  timefmt_testing::ScopedTz tz{"UTC"};
  timefmt_testing::ScopedClock clock{"2026-03-02T12:00:00+00:00"};
};

}  // namespace plan_days_testing
