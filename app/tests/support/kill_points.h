// The kill shim of the core's tests (kill_point_shim.c) as the application's tests use it: the
// environment that preloads it into a probe, and the call counts of a run made to choose the
// points at which later runs are killed.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <kill_points.h>
#include <test_locations.h>

namespace app_testing {

// "NAME=value" items: the shim preloaded, and the AddressSanitizer setting it needs.
inline QStringList kill_shim_environment() {
  return {QStringLiteral("LD_PRELOAD=") + ORVANE_KILL_SHIM,
          QStringLiteral("ASAN_OPTIONS=") + qEnvironmentVariable("ASAN_OPTIONS") +
              QStringLiteral(":verify_asan_link_order=0")};
}

// The "kind count" lines a run given ORVANE_KILL_COUNTS=<file> left there.
using tests_support::read_kill_counts;

}  // namespace app_testing
