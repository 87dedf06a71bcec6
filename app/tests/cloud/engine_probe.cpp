// A second program for the sync engine's tests: one collect in a process of its own with the
// log set up in the data folder the environment names, so a test can read every line it wrote
// (setting up the log acts on the whole process). It prints one line (the core library comes
// from ORVANE_CORE_LIBRARY).
//   collect LIB USER           "collected" or "error <message>"
//   collect-failing LIB USER   the same, the core failing the command
#include <QCoreApplication>

#include <iostream>
#include <string>

#include "cloud/engine.h"
#include "system/diagnostics.h"
#include "tests/support/fake_core.h"

namespace {

void say(const std::string& line) { std::cout << line << std::endl; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  QCoreApplication app(argc, argv);
  const std::string mode = argv[1];
  if (mode != "collect" && mode != "collect-failing") return 2;
  if (!diagnostics::setup_logging()) {
    say("error no log: " + diagnostics::setup_failure());
    return 3;
  }
  try {
    const bool failing = mode == "collect-failing";
    if (failing) fake_core::install();  // before the store, whose handle keeps the table it opened with
    store::Store s{std::filesystem::path(argv[2])};
    if (failing) fake_core::control().fail_at["call"] = 1;
    cloud::engine::collect(s, argv[3]);
    say("collected");
  } catch (const std::exception& e) {
    say(std::string("error ") + e.what());
  }
  return 0;
}
