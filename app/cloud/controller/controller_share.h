// What the cloud controller's worker threads share with it. A worker holds this block, never the
// controller: the controller detaches itself from it when it goes, so a late answer is dropped
// instead of reaching a freed object.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "cloud/controller/controller.h"

namespace cloud::controller::detail {

struct WorkerShare {
  // ---- The controller while it lives ----
  std::mutex owner_mutex;
  CloudController* owner = nullptr;
  // Runs `emit_to` with the controller, unless it is gone; the relay it emits is queued to the
  // main thread, so nothing waits here.
  template <typename F>
  void relay(F&& emit_to) {
    std::lock_guard lock(owner_mutex);
    if (owner) std::forward<F>(emit_to)(*owner);
  }

  // ---- The sign-in the workers read ----
  // Grows by one each time the sign-in is forgotten.
  std::atomic<int> generation{0};
  // Serialises the refreshes; held across the refresh call.
  std::timed_mutex refresh_lock;
  // Guards the four values below: each is replaced whole, never changed in place.
  mutable std::mutex held_mutex;
  SessionPtr session;
  SavedPtr saved;
  std::string provider_id = providers::DEFAULT_ID;
  // The newest session a refresh made, and the generation it was made under.
  SessionPtr refreshed;
  int refreshed_generation = -1;

  // Set to end a wait for the browser.
  std::atomic<bool> cancel{false};

  // ---- What workers call ----
  std::function<bool()> online_check;
  TransportFactory transport_factory;

  SessionPtr fresh_session(const SessionPtr& current, const SavedPtr& saved_record, int for_generation);
  std::string live_access_token();
  // The refreshed session of `of_generation`, taken out of the block; none when there is none.
  SessionPtr take_refreshed(int of_generation);
};

// One line for the log: every control character (C0, DEL, C1) and the Unicode line and paragraph
// separators become spaces, so an outside text cannot start a log line of its own.
std::string one_line(std::string_view text);

// Thread names, cut to the 15 bytes a thread name holds.
inline constexpr const char* ONLINE_THREAD = "orvane-online";
inline constexpr const char* IDENTITIES_THREAD = "orvane-identity";
inline constexpr const char* SYNC_THREAD = "orvane-sync";
inline constexpr const char* MERGE_THREAD = "orvane-merge";

}  // namespace cloud::controller::detail
