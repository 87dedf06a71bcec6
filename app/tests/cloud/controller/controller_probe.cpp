// A second program for the cloud controller's tests: the descriptions of failures in a process
// of its own with the log set up in the data folder the environment names, so a test can read
// every line they wrote. Prints each description on a line ("unchanged" for the one whose text
// holds line breaks and control characters, when it comes back as it went in).
#include <QCoreApplication>

#include <iostream>
#include <string>

#include "cloud/controller/controller.h"
#include "system/diagnostics.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) != "describe") return 2;
  QCoreApplication app(argc, argv);
  if (!diagnostics::setup_logging()) {
    std::cout << "error no log: " << diagnostics::setup_failure() << std::endl;
    return 3;
  }
  using cloud::controller::CloudController;
  using cloud::controller::Failure;
  using K = Failure::Kind;
  const std::string forged = "forged\nINFO    velora: signed in\x1b[31m\r\xc2\x85x\xe2\x80\xa8y";
  const Failure failures[] = {
      {K::Cloud, "Can't reach the server", 0, "cloud::CloudError"},
      {K::Cloud, "Service down", 503, "cloud::CloudError"},
      {K::Cloud, "Sign-in cancelled", -1, "cloud::CloudError"},
      {K::Cloud, forged, 400, "cloud::CloudError"},
      {K::Other, "disk full", 0, "std::runtime_error"},
      {K::Other, "", 0, "int"},
  };
  for (const Failure& failure : failures) {
    const std::string text = CloudController::_describe(failure).toStdString();
    std::cout << (failure.message == forged ? (text == forged ? "unchanged" : "changed") : text) << std::endl;
  }
  return 0;
}
