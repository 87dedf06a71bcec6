// The test backend as the tests meet it: one per process, a database per test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gateway.h"
#include "pg.h"

namespace test_backend {

// The publishable key the test backend checks, in the backend vendor's form.
inline constexpr const char* TEST_KEY = "sb_publishable_orvane_test_backend_key_0000000";

// Asked when the backend starts: whether the program's cloud settings were already read, which
// would keep them from ever seeing the backend's address. Set by a test program that has them.
inline std::function<bool()> settings_read;

// The process's backend: its server, the template, a gateway with TEST_KEY. The first call
// starts it and sets ORVANE_SUPABASE_URL and ORVANE_SUPABASE_KEY, and fails the running test
// when the settings were read before.
Gateway& backend();

// One test's database, made from the template and used by the gateway until it is dropped.
class TestDatabase {
 public:
  explicit TestDatabase(Gateway& gateway);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const std::string& name() const { return name_; }
  // One statement as the database's owner (a test's own rows and checks), values bound;
  // the rows as text, null as none.
  std::vector<std::vector<std::optional<std::string>>> query(const std::string& sql,
                                                             const std::vector<std::optional<std::string>>& params = {});

 private:
  Gateway& gateway_;
  std::string name_;
};

// A test on the backend: the gateway reset and a fresh database before, both cleared after.
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Gateway& gateway() { return *gateway_; }
  TestDatabase& database() { return *database_; }

 private:
  Gateway* gateway_ = nullptr;
  std::optional<TestDatabase> database_;
};

using pg::rows;

}  // namespace test_backend
