// The main of an application benchmark whose goals print as a table after its runs: the core
// loaded from the build tree unless the environment names one, a Qt core application, Google
// Benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace app_goal_main {

inline int run(int argc, char** argv, void (*print_goals)()) {
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_CORE_LIBRARY_PATH);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_goals();
  return 0;
}

}  // namespace app_goal_main
