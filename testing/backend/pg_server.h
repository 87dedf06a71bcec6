// The PostgreSQL 15 server of the tests. Under ctest one server serves the whole run: a fixture
// sets it up in a private folder named after the build tree and removes it at the end, and the
// test programs find it through ORVANE_TEST_PG_DIR. A test program run directly starts its own
// server as a child that dies with it. Either listens on a Unix socket in its folder only.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace test_backend {

// The database every test's database is made from; nothing connects to it after set-up.
inline constexpr const char* TEMPLATE_DATABASE = "orvane_template";

class PgServer {
 public:
  // The fixture's set-up: stops a server that a killed run left in `dir` and removes the folder,
  // makes it anew (mode 0700), runs initdb, starts a server that outlives this process and
  // makes the template database from the schema.
  static void setup(const std::filesystem::path& dir);
  // The fixture's clean-up: stops the server in `dir` and removes the folder.
  static void cleanup(const std::filesystem::path& dir);
  // Removes the folders of directly run test programs that have died, with any server left there.
  static void remove_stale();

  // The server of this process's tests: the run's (ORVANE_TEST_PG_DIR), which must be up, else
  // a child started now (and stopped at exit) in a folder of its own. Throws when neither works.
  static PgServer& process();

  // The folder holding the socket.
  const std::filesystem::path& dir() const { return dir_; }
  std::string conninfo(const std::string& database) const;
  // The server's process, read from its pid file; 0 when none is there.
  pid_t postmaster() const;

  ~PgServer();
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

 private:
  struct Child;
  explicit PgServer(std::filesystem::path dir);
  // Runs initdb in the folder and starts the server as a child of a keeper thread.
  void start_child();

  std::filesystem::path dir_;
  Child* child_ = nullptr;  // set when this process started the server
};

// The pid a server's folder names in its pid file; 0 when there is none.
pid_t postmaster_of(const std::filesystem::path& dir);

}  // namespace test_backend
