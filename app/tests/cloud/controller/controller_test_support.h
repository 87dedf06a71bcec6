// The cloud controller's tests: its private state as they set and read it, a library of its own,
// a scheduler whose clock the test moves, and a saved-session store over recording places.
#pragma once

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "cloud/controller/controller.h"
#include "cloud/controller/controller_share.h"
#include "seam/store.h"
#include "tests/cloud/sign_in/recording_backend.h"
#include "tests/program/manual_scheduler.h"
#include "tests/support/app_test_support.h"

namespace cloud::controller {

// Accessors that return a plain reference let a test force a field as well as read it, as in
// `Access::syncing(c) = true`. provider_id and refreshed are reached under held_mutex and handed
// out as copies.
struct ControllerTestAccess {
  static void hold(CloudController& c, SessionPtr session, SavedPtr saved) { c.hold(std::move(session), std::move(saved)); }
  static SessionPtr session(const CloudController& c) { return c.held_session(); }
  static SavedPtr saved(const CloudController& c) { return c.held_saved(); }
  static detail::WorkerShare& share(CloudController& c) { return *c.share_; }
  // Shares ownership, so a test can still look at the share after the controller is gone.
  static std::shared_ptr<detail::WorkerShare> share_ptr(CloudController& c) { return c.share_; }
  static int generation(const CloudController& c) { return c.share_->generation.load(); }
  static void set_provider_id(CloudController& c, const std::string& id) {
    std::lock_guard lock(c.share_->held_mutex);
    c.share_->provider_id = id;
  }
  static std::string provider_id_field(CloudController& c) {
    std::lock_guard lock(c.share_->held_mutex);
    return c.share_->provider_id;
  }
  static SessionPtr refreshed(CloudController& c) {
    std::lock_guard lock(c.share_->held_mutex);
    return c.share_->refreshed;
  }
  static std::chrono::milliseconds& quit_wait(CloudController& c) { return c._quit_wait; }
  static bool& signing_in(CloudController& c) { return c.signing_in_; }
  static bool& syncing(CloudController& c) { return c.syncing_; }
  static bool& live(CloudController& c) { return c.live_; }
  static bool& verifying(CloudController& c) { return c.verifying_; }
  static bool& again(CloudController& c) { return c._again; }
  static bool& applying(CloudController& c) { return c._applying; }
  static bool& restored(CloudController& c) { return c.restored_; }
  static bool& resting(CloudController& c) { return c.resting_; }
  static bool& deleting(CloudController& c) { return c.deleting_; }
  static bool& changing_sign_ins(CloudController& c) { return c.changing_sign_ins_; }
  static bool& profile_loading(CloudController& c) { return c._profile_loading; }
  static bool& name_sending(CloudController& c) { return c._name_sending; }
  static bool& terms_sending(CloudController& c) { return c._terms_sending; }
  static bool& profile_waiting(CloudController& c) { return c._profile_waiting; }
  static std::optional<double>& profile_at(CloudController& c) { return c._profile_at; }
  static QSet<QString>& connected(CloudController& c) { return c.connected_; }
  static QString& primary_provider(CloudController& c) { return c.primary_provider_; }
  static std::optional<SignIns>& sign_ins(CloudController& c) { return c.sign_ins_; }
  static std::optional<timefmt::AwareDateTime>& last_sync(CloudController& c) { return c.last_sync_; }
  static bool cancel_set(CloudController& c) { return c.share_->cancel.load(); }
  static bool has_listener(CloudController& c) { return c._listener != nullptr; }
  // A merge's answer came back while an undo group was open and waits for it to close.
  static bool merge_waiting(const CloudController& c) { return c._waiting_result && c._waiting_result->merged; }
  static bool has_session_store(CloudController& c) { return c._sessions != nullptr; }
  static bool has_transport_factory(CloudController& c) { return static_cast<bool>(c.share_->transport_factory); }
  // Two kinds of "none" differ here: no value at all, and a value that holds an empty factory,
  // which ControllerParts::make() passes by default.
  static const std::optional<ListenerFactory>& listener_factory(CloudController& c) { return c._listener_factory; }
};

}  // namespace cloud::controller

namespace controller_testing {

using cloud::controller::CloudController;
using cloud::controller::ControllerOptions;
using cloud::controller::ControllerTestAccess;
using cloud::controller::SavedPtr;
using cloud::controller::SessionPtr;
using Access = ControllerTestAccess;

// A session record for the tests, its access token ending `seconds_left` from now.
inline SessionPtr session_ending_in(double seconds_left, const std::string& refresh = "refresh-held",
                                    const std::string& provider = "google") {
  auto s = std::make_shared<cloud::auth::Session>();
  s->access_token = "access-held";
  s->refresh_token = refresh;
  // An absolute wall-clock time in seconds since the epoch: at 1000.0 with 60 left it is 1060.0,
  // and a negative `seconds_left` gives a session that has already ended.
  s->expires_at = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() +
                  seconds_left;
  s->user_id = "4a1f0c2e-0000-4000-8000-000000000001";
  s->email = "ada@example.com";
  s->provider = provider;
  return s;
}

// Moves the record into one shared constant object, so its holders see the same record and none
// can change it through the pointer.
inline SavedPtr saved_record(corebridge::Json record) {
  return std::make_shared<const corebridge::Json>(std::move(record));
}

// What every controller test needs: a library, a scheduler, saved-session places.
class ControllerParts {
 public:
  ControllerParts() {
    // Only the library folder is made here; `data` is not, so there is no session file at the
    // start.
    std::filesystem::create_directories(dir.file("library"));
    // The function keeps `this`, so the destructor has to put the previous one back before this
    // object is gone.
    previous_path_ = store::set_database_path([this] { return library(); });
    keychain = std::make_shared<cloud_testing::Recorder>("keychain");
    sessions = std::make_shared<cloud::auth::SessionStore>(
        keychain, std::make_shared<cloud::auth::FileBackend>(dir.file("data") / "session.json"));
  }
  ~ControllerParts() { store::set_database_path(previous_path_); }

  std::filesystem::path library() const { return dir.file("library") / "velora.db"; }
  std::filesystem::path session_file() const { return dir.file("data") / "session.json"; }

  // A controller on the library (made on first use) with these options over the defaults here.
  std::unique_ptr<CloudController> make(ControllerOptions options = {}) {
    // Made once and kept, so controllers made later share it; a test that needs the store earlier
    // puts its own in `store` beforehand.
    if (!store) store = std::make_unique<store::Store>(library());
    if (!options.session_store) options.session_store = sessions;
    if (!options.scheduler) options.scheduler = &scheduler;
    // An empty factory stands in when the option is missing, so a test that wants a listener
    // passes a factory, such as recording_listeners().
    if (!options.listener_factory) options.listener_factory = cloud::controller::ListenerFactory{};
    // Addresses land in `opened` instead of a browser; the lambda keeps `this`, so the controller
    // must go before these parts.
    if (!options.open_browser) options.open_browser = [this](const QString& url) { opened.push_back(url); };
    return std::make_unique<CloudController>(*store, std::move(options));
  }

  // Declared first and so destroyed last: the store is gone before the folder's own destructor
  // runs.
  app_testing::TempDir dir;
  app_testing::ManualScheduler scheduler;
  std::shared_ptr<cloud_testing::Recorder> keychain;
  std::shared_ptr<cloud::auth::SessionStore> sessions;
  std::unique_ptr<store::Store> store;
  std::vector<QString> opened;

 private:
  store::DatabasePathFn previous_path_;
};

// Counts a controller's state_changed signals.
struct StateCount {
  // The lambda keeps this counter's address, so the count of a copy stands still. With no receiver
  // object it runs directly, in the thread that emits the signal.
  explicit StateCount(CloudController& c) {
    QObject::connect(&c, &CloudController::state_changed, [this] { ++count; });
  }
  int count = 0;
};

// Lets queued signals arrive until `done` holds, for at most `ms`.
template <typename F>
bool settle_until(F done, int ms = 5000) {
  // Handles events while it polls, which a plain sleep would not, so signals queued by workers can
  // arrive. Returns false when the time runs out first, so callers must check the result.
  return QTest::qWaitFor(done, ms);
}

// Lets every queued signal posted so far arrive.
inline void settle() {
  // Repeats the pass for events that the slots of an earlier one post. No pass waits for new
  // events, so an answer a worker has yet to send can be missed; settle_until() is for that.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace controller_testing
