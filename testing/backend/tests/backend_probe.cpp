// A test program run directly, for the test that kills one: starts its own server (no
// ORVANE_TEST_PG_DIR), prints "<server pid> <folder>" and waits to be killed (60 s at most).
#include <unistd.h>

#include <cstdio>
#include <exception>

#include <backend/pg_server.h>

int main() {
  try {
    test_backend::PgServer& server = test_backend::PgServer::process();
    std::printf("%d %s\n", static_cast<int>(server.postmaster()), server.dir().c_str());
    std::fflush(stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  for (int i = 0; i < 600; ++i) ::usleep(100000);
  return 0;
}
