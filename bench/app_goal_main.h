// The main of an application benchmark whose goals print as a table after its runs: the core
// loaded from the build tree unless the environment names one, a Qt application, Google
// Benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>

#include <type_traits>

namespace app_goal_main {

template <class Application>
int run_in(int argc, char** argv, void (*print_goals)()) {
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_CORE_LIBRARY_PATH);
  // A window's launch check must not reach the real update feed.
  qputenv("ORVANE_UPDATE_FEED", "file:///nonexistent/orvane-bench-feed.json");
  Application app(argc, argv);
  if constexpr (std::is_same_v<Application, QApplication>) QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_goals();
  return 0;
}

inline int run(int argc, char** argv, void (*print_goals)()) { return run_in<QCoreApplication>(argc, argv, print_goals); }

// For benchmarks that build widgets: offscreen, with the pinned font, so figures compare across
// machines and runs.
inline int run_with_widgets(int argc, char** argv, void (*print_goals)()) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return run_in<QApplication>(argc, argv, print_goals);
}

}  // namespace app_goal_main
