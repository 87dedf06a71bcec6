// The ctest fixture around the test backend's server: "setup DIR" before the run's first test
// that needs it, "cleanup DIR" after its last.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "pg_server.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "setup") != 0 && std::strcmp(argv[1], "cleanup") != 0)) {
    std::fprintf(stderr, "usage: %s setup|cleanup DIR\n", argv[0]);
    return 2;
  }
  try {
    if (std::strcmp(argv[1], "setup") == 0) {
      test_backend::PgServer::setup(argv[2]);
      std::printf("test backend server %d up in %s\n", static_cast<int>(test_backend::postmaster_of(argv[2])), argv[2]);
    } else {
      test_backend::PgServer::cleanup(argv[2]);
      std::printf("test backend server in %s stopped\n", argv[2]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
