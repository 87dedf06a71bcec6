#include "seam/log_pruner.h"

#include "library_core.hpp"
#include "seam/corebridge.h"
#include "seam/corebridge_json.h"
#include "system/diagnostics.h"

namespace log_pruner {

namespace {

// A call's batches: the stop is seen within a few of them.
constexpr int kBatchesACall = 4;
// What the core leaves, at most, when it is done: below its own least prune.
constexpr std::int64_t kLeftWhenDone = 2000;

}  // namespace

LogPruner::LogPruner(std::filesystem::path library) : library_(std::move(library)) {}

LogPruner::~LogPruner() { stop(); }

void LogPruner::start() {
  std::lock_guard<std::mutex> lock(mu_);
  if (running_) {
    again_ = true;
    return;
  }
  // The thread of an earlier round has ended its work; it is joined before the next begins.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  again_ = false;
  stop_ = false;
  thread_ = std::thread(diagnostics::worker("orvane-prune", [this] { run(); }));
}

void LogPruner::stop() {
  stop_ = true;
  std::thread ending;
  {
    std::lock_guard<std::mutex> lock(mu_);
    ending = std::move(thread_);
  }
  if (ending.joinable()) ending.join();
}

void LogPruner::wait_idle() {
  std::unique_lock<std::mutex> lock(mu_);
  idle_cv_.wait(lock, [this] { return !running_; });
}

void LogPruner::run() {
  const auto finish = [this] {
    std::lock_guard<std::mutex> lock(mu_);
    running_ = false;
    idle_cv_.notify_all();
  };
  try {
    orvane_core::LibraryCore core = corebridge::attach(library_.string());
    const std::string args = corebridge::Json{{"batches", kBatchesACall}}.dump();
    while (!stop_) {
      const corebridge::Json answer = corebridge::json_loads(core.call("library.prune_log", args).result);
      if (answer.value("removed", std::int64_t{0}) > 0 && answer.value("left", std::int64_t{0}) >= kLeftWhenDone)
        continue;
      std::lock_guard<std::mutex> lock(mu_);
      if (std::exchange(again_, false)) continue;
      running_ = false;
      idle_cv_.notify_all();
      return;
    }
  } catch (...) {
    // The rows stay for the next command's batch and the next round: nothing is lost by it.
    diagnostics::logger("velora.prune").exception("The change log's backlog was not pruned");
  }
  finish();
}

}  // namespace log_pruner
