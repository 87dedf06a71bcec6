// The other process of the saved session's tests: writes a record to the session file, so a
// test can kill it at any step or run two of it against one file.
//   session_probe set PATH VALUE [TIMES]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "cloud/sign_in/session_store.h"

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[1], "set") != 0) {
    std::fprintf(stderr, "usage: %s set PATH VALUE [TIMES]\n", argv[0]);
    return 2;
  }
  const int times = argc > 4 ? std::atoi(argv[4]) : 1;
  try {
    cloud::auth::FileBackend file(argv[2]);
    for (int i = 0; i < times; ++i) file.set(argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::puts("set");
  return 0;
}
