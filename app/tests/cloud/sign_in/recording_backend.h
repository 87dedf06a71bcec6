// A place for the saved session that records its calls and fails when told to.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cloud/sign_in/session_store.h"

namespace cloud_testing {

class Refused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A storage place that records its calls and fails when told to.
class Recorder : public cloud::auth::Backend {
 public:
  explicit Recorder(std::string name, std::optional<std::string> stored = std::nullopt)
      : name_(std::move(name)), stored(std::move(stored)) {}

  std::optional<std::string> get() override {
    calls.push_back("get");
    if (fail_get) throw Refused(name_ + " get");
    return stored;
  }
  void set(const std::string& value) override {
    calls.push_back("set");
    if (fail_set) throw Refused(name_ + " set");
    stored = value;
  }
  void clear() override {
    calls.push_back("clear");
    if (fail_clear) throw Refused(name_ + " clear");
    stored.reset();
  }

 private:
  std::string name_;

 public:
  std::optional<std::string> stored;
  bool fail_get = false;
  bool fail_set = false;
  bool fail_clear = false;
  std::vector<std::string> calls;
};

}  // namespace cloud_testing
