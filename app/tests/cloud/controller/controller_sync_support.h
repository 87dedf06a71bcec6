// The sync and activity tests' stand-ins: a transport that answers from memory (and fails when
// told to), and a live listener that records what the controller asks of it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cloud/cloud_error.h"
#include "cloud/controller/controller.h"

namespace controller_testing {

// What every transport of one test shares; it outlives a worker still running after the test.
struct FakeRemote {
  std::atomic<int> made{0};
  std::mutex mutex;
  std::vector<std::string> tokens;
  std::optional<cloud::CloudError> failure;  // raised by every pull when set

  std::optional<cloud::CloudError> fail() {
    std::lock_guard lock(mutex);
    return failure;
  }
};

class FakeTransport : public cloud::engine::Transport {
 public:
  explicit FakeTransport(std::shared_ptr<FakeRemote> remote) : remote_(std::move(remote)) {}
  bool has_remote_lists() override { return false; }
  void push(const std::string&, std::span<const cloud::engine::Json>) override {}
  std::vector<cloud::engine::Json> pull(const std::string&, const std::optional<std::string>&, int) override {
    if (auto failure = remote_->fail()) throw *failure;
    return {};
  }
  std::vector<cloud::engine::Json> sweep(const std::string&, const std::string&, const std::optional<std::string>&,
                                         int) override {
    return {};
  }

 private:
  std::shared_ptr<FakeRemote> remote_;
};

inline cloud::controller::TransportFactory fake_transports(std::shared_ptr<FakeRemote> remote) {
  return [remote](const std::string& token) -> std::unique_ptr<cloud::engine::Transport> {
    {
      std::lock_guard lock(remote->mutex);
      remote->tokens.push_back(token);
    }
    ++remote->made;
    return std::make_unique<FakeTransport>(remote);
  };
}

// What the controller asked of its listeners (main thread only).
struct ListenerLog {
  int made = 0;
  std::string user_id;
  std::vector<std::string> starts;
  std::vector<bool> stops;  // the `wait` of each stop
  bool connected = false;
  std::function<void()> on_change;
  std::function<void(bool)> on_state;
};

class RecordingListener : public cloud::controller::LiveListener {
 public:
  explicit RecordingListener(std::shared_ptr<ListenerLog> log) : log_(std::move(log)) {}
  void start(const std::string& access_token) override { log_->starts.push_back(access_token); }
  // As the realtime listener does: a connected one reports the drop on the caller's thread.
  void stop(bool wait) override {
    log_->stops.push_back(wait);
    if (std::exchange(log_->connected, false)) log_->on_state(false);
  }

 private:
  std::shared_ptr<ListenerLog> log_;
};

inline cloud::controller::ListenerFactory recording_listeners(std::shared_ptr<ListenerLog> log) {
  return [log](std::function<void()> on_change, std::function<void(bool)> on_state,
               const std::string& user_id) -> std::unique_ptr<cloud::controller::LiveListener> {
    ++log->made;
    log->user_id = user_id;
    log->on_change = std::move(on_change);
    log->on_state = std::move(on_state);
    return std::make_unique<RecordingListener>(log);
  };
}

}  // namespace controller_testing
