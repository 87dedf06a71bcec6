// A second program for the in-place update's tests: one check in a process of its own with the
// log set up in the data folder the environment names, so a test can read the lines it wrote.
// "verify <app> <version>", "archive <zip>" or "tree <folder>"; prints the refusal, or "passed".
#include <QCoreApplication>

#include <iostream>
#include <string>

#include "system/diagnostics.h"
#include "updates/self_update.h"
#include "updates/update_archive.h"

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (!((command == "verify" && argc == 4) || ((command == "archive" || command == "tree") && argc == 3))) return 2;
  QCoreApplication app(argc, argv);
  if (!diagnostics::setup_logging()) {
    std::cout << "error no log: " << diagnostics::setup_failure() << std::endl;
    return 3;
  }
  try {
    if (command == "verify") self_update::verify(argv[2], argv[3]);
    else if (command == "archive") self_update::check_archive(argv[2]);
    else self_update::check_tree(argv[2]);
    std::cout << "passed" << std::endl;
  } catch (const self_update::UpdateError& e) {
    std::cout << e.what() << std::endl;
  }
  return 0;
}
