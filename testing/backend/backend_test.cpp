/*
 * Gives each test a database of its own behind one gateway shared by the process. SetUp resets the
 * gateway and then creates the database from a template; TearDown resets it again before the drop.
 * An admin connection under a mutex creates and drops the databases.
 */
#include "backend_test.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "pg_server.h"

namespace test_backend {

namespace {

// The connection that makes and drops the test databases, one per process.
struct Admin {
  std::mutex mutex;
  pg::Connection connection;
};

// Made on first use and not deleted, so it outlasts other static objects.
Admin& admin() {
  static Admin* kept = [] {
    auto* a = new Admin();
    a->connection = pg::connect(PgServer::process().conninfo("postgres"));
    return a;
  }();
  return *kept;
}

}  // namespace

Gateway& backend() {
  static Gateway* kept = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    // A recorded failure doesn't stop the start; the gateway is still made.
    if (settings_read && settings_read()) {
      ADD_FAILURE() << "the cloud settings were read before the test backend started, so they cannot name it: "
                       "start it (test_backend::backend()) before anything reads them";
    }
    PgServer& server = PgServer::process();
    kept = new Gateway(GatewayOptions{TEST_KEY, server.dir()});
    ::setenv("ORVANE_SUPABASE_URL", kept->url().c_str(), 1);
    ::setenv("ORVANE_SUPABASE_KEY", TEST_KEY, 1);
  });
  return *kept;
}

TestDatabase::TestDatabase(Gateway& gateway) : gateway_(gateway) {
  static std::atomic<int> made{0};
  // The process id keeps parallel test processes apart: process 4242's second database is
  // "t_4242_2".
  name_ = "t_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
  Admin& a = admin();
  {
    std::lock_guard lock(a.mutex);
    pg::exec(a.connection.get(), "CREATE DATABASE " + pg::quoted(name_) + " TEMPLATE " + TEMPLATE_DATABASE);
  }
  gateway_.use_database(name_);
}

TestDatabase::~TestDatabase() {
  // The gateway lets go of the name first; FORCE then ends connections still open.
  gateway_.use_database("");
  Admin& a = admin();
  std::lock_guard lock(a.mutex);
  // An exception leaving a destructor would end the process, so it becomes a test failure.
  try {
    pg::exec(a.connection.get(), "DROP DATABASE IF EXISTS " + pg::quoted(name_) + " WITH (FORCE)");
  } catch (const pg::Error& e) {
    ADD_FAILURE() << "dropping " << name_ << ": " << e.what();
  }
}

std::vector<std::vector<std::optional<std::string>>> TestDatabase::query(
    const std::string& sql, const std::vector<std::optional<std::string>>& params) {
  std::vector<std::vector<std::optional<std::string>>> out;
  gateway_.with_connection([&](PGconn* c) { out = rows(pg::exec(c, sql, params).get()); });
  return out;
}

void BackendTest::SetUp() {
  gateway_ = &backend();
  gateway_->reset();
  database_.emplace(*gateway_);
}

void BackendTest::TearDown() {
  gateway_->reset();
  database_.reset();
}

}  // namespace test_backend
