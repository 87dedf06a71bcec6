// The cloud tests' backend: a gateway of the suite's own without PostgreSQL, whose TLS
// authority the process trusts, reset before each test.
#pragma once

#include <gtest/gtest.h>

#include <backend/backend_test.h>
#include <backend/gateway.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "cloud/cloud_error.h"
#include "cloud/http/http_trust.h"

namespace cloud_testing {

// Adds the test backend's authority to the process's trust list, once per process whichever
// suite asks first.
inline bool trust_test_authority() {
  static const bool trusted = cloud::http::trust_extra(test_backend::Gateway::authority_pem());
  return trusted;
}

class AloneGatewayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(trust_test_authority());
    gateway_ = test_backend::Gateway::alone();
  }
  static void TearDownTestSuite() { gateway_.reset(); }
  void SetUp() override { gateway_->reset(); }

  static test_backend::Gateway& gateway() { return *gateway_; }
  static std::string at(const std::string& path) { return gateway_->url() + path; }
  static std::string tls_at(const std::string& path) { return gateway_->tls_url() + path; }

 private:
  static inline std::unique_ptr<test_backend::Gateway> gateway_;
};

// The CloudError `call` raises; fails the test (and answers an empty one) when it raises none.
inline cloud::CloudError cloud_error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const cloud::CloudError& e) {
    return e;
  }
  ADD_FAILURE() << "no CloudError raised";
  return cloud::CloudError("", -999);
}

// The CloudError `call` raises and the seconds it took to.
inline std::pair<cloud::CloudError, double> timed_cloud_error_of(const std::function<void()>& call) {
  const auto start = std::chrono::steady_clock::now();
  cloud::CloudError e = cloud_error_of(call);
  return {e, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

}  // namespace cloud_testing
