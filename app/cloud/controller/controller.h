// The cloud controller: the one object of the running application that holds the account's
// sign-in, keeps its access token fresh, decides when the library syncs and makes every account
// round-trip. It lives on the main thread; every network call runs on a short-lived worker thread
// that touches neither the library nor a widget and hands its answer back through one of the
// private relay signals below, delivered queued to a slot on the main thread.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "cloud/sign_in/auth_session.h"
#include "cloud/controller/cloud_api.h"
#include "cloud/config.h"
#include "cloud/sign_in/session_store.h"
#include "cloud/sign_in/sign_ins.h"
#include "cloud/sync/sync_records.h"
#include "seam/aware_time.h"
#include "seam/corebridge_json.h"
#include "seam/store.h"
#include "shell/scheduler.h"
#include "system/diagnostics.h"
#include "system/worker_threads.h"

namespace cloud::controller {

// ---- Constants (_MS milliseconds, _S seconds) --------------------------------------------

inline constexpr int POLL_MS = 60000;          // the poll while the live channel is down
inline constexpr int LIVE_POLL_MS = 300000;    // the poll while it is live
inline constexpr int REST_AFTER_MS = 600000;   // in the background this long: stop listening live
inline constexpr int REST_POLL_MS = 600000;    // the poll while resting
inline constexpr double FRESH_S = 30.0;        // a sync this recent needs no repeat on activation
inline constexpr int DEBOUNCE_MS = 3500;       // quiet after a local change before the upload
inline constexpr int LIVE_DEBOUNCE_MS = 400;   // from another device's notice to the sync
inline constexpr double PROFILE_EVERY_S = 3600.0;
// Set to "1" by an account's deletion: the next account may take this library once asked.
inline constexpr std::string_view ADOPT_MARKER = "adopt_after_delete";

inline constexpr std::string_view LOGGER_NAME = "velora.cloud.controller";
diagnostics::Logger log();

// This computer's platform as the server's terms-acceptance records name it.
std::string platform_id();

// The saved sign-in is no longer accepted: the person has to sign in again.
class SessionExpired : public std::runtime_error {
 public:
  explicit SessionExpired(const std::string& message) : std::runtime_error(message) {}
};

// A failure of background work as one value that crosses threads.
struct Failure {
  enum class Kind { Cloud, SessionExpired, UnknownProvider, Other };
  Kind kind = Kind::Other;
  std::string message;
  int status = 0;         // a cloud error's status; 0 otherwise
  std::string type_name;  // the failure's own type, for the log
  // Only a cloud error whose server could not be reached.
  bool offline() const { return kind == Kind::Cloud && status == 0; }
};

// The failure being handled now (call it inside a catch block).
Failure current_failure();

using Session = auth::Session;
// Session records are never changed once published: a change is a new record in its place.
using SessionPtr = std::shared_ptr<const Session>;
// The saved sign-in as SessionStore::load answers it.
using SavedPtr = std::shared_ptr<const corebridge::Json>;
using FailurePtr = std::shared_ptr<const Failure>;
using OutboxPtr = std::shared_ptr<engine::Outbox>;
// The text of sync.apply's arguments, as the sync worker wrote it from the exchange's outcome.
using ApplyArgsPtr = std::shared_ptr<const std::string>;
// What a merge left, as the merge worker got it; its listing is handed on once.
using MergedPtr = std::shared_ptr<engine::Merged>;
using SignInsPtr = std::shared_ptr<const SignIns>;
// A worker's answer, or the failure it caught in its place.
using NameAnswer = std::variant<std::string, Failure>;
using TermsAnswer = std::variant<bool, Failure>;
// What one profile load found: the profile row (none when the server could not say, empty when
// the account has no name there yet) and the newest required terms version ("" for none).
struct ProfileResult {
  std::optional<std::map<std::string, std::string>> profile;
  std::string terms;
};

// The realtime listener as the controller drives it.
class LiveListener {
 public:
  virtual ~LiveListener() = default;
  virtual void start(const std::string& access_token) = 0;
  virtual void stop(bool wait) = 0;
};

using TransportFactory = std::function<std::unique_ptr<engine::Transport>(const std::string& access_token)>;
using ListenerFactory = std::function<std::unique_ptr<LiveListener>(
    std::function<void()> on_change, std::function<void(bool)> on_state, const std::string& user_id)>;

// The realtime listener of the account's change channel, as the controller's default.
ListenerFactory realtime_listener_factory();

// The syncs' merges handed to a thread of their own and not yet ended, in this process. A
// merge cannot be cut short from outside, so a controller that goes waits for its merge only
// briefly and lets it go on: the process must then end without its exit's clean-up, which would
// pull the library code from under the merge, and the next sync finishes what it left.
int merges_under_way();

// The eight settings of a controller; an empty one takes its default.
struct ControllerOptions {
  std::shared_ptr<auth::SessionStore> session_store{};  // nothing: made on first use of sessions()
  TransportFactory transport_factory{};                 // empty: the REST transport
  std::function<void(const QString& url)> open_browser{};  // empty: the system's web browser (browser::open)
  // The port a browser sign-in's listener takes on 127.0.0.1: the fixed return port, or one the
  // caller chose (0: one the system picks), so tests never need the fixed one free.
  int sign_in_port = config::LOOPBACK_PORT;
  // Not given: the realtime listener; given as an empty function: no live listening.
  std::optional<ListenerFactory> listener_factory{};
  std::function<bool()> online_check{};  // empty: the auth service's health call
  std::function<bool(const std::string& email)> confirm_adopt{};
  std::function<bool(const Session& session, const std::string& linked_email)> switch_library{};
  QObject* parent = nullptr;
  // What the tests control: the timers and single shots, and the monotonic clock in seconds.
  app::Scheduler* scheduler = nullptr;  // nothing: Qt's
  std::function<double()> monotonic{};  // empty: the steady clock
};

namespace detail {
struct WorkerShare;
}

// What _forget_session hands sign_out: the newest refreshed session known at that moment, and
// the sign-in generation that ended, under which a refresh still running may yet finish.
struct Forgotten {
  SessionPtr refreshed;
  int generation = 0;
};

class CloudController : public app::CloudApi {
  Q_OBJECT

 public:
  explicit CloudController(store::Store& store, ControllerOptions options = {});
  ~CloudController() override;
  CloudController(const CloudController&) = delete;
  CloudController& operator=(const CloudController&) = delete;

  // ---- Public attributes -------------------------------------------------------------------
  store_core::Store* store() const override { return store_; }
  bool live() const { return live_; }
  bool signing_in() const override { return signing_in_; }
  bool deleting() const override { return deleting_; }
  bool syncing() const override { return syncing_; }
  // The last error shown to the person; empty when there is none (has_error tells an empty one).
  QString error() const override { return error_.value_or(QString()); }
  bool has_error() const { return error_.has_value(); }
  bool offline() const { return offline_; }
  bool restored() const { return restored_; }
  bool verifying() const override { return verifying_; }
  QSet<QString> connected() const override { return connected_; }
  QString primary_provider() const override { return primary_provider_; }
  std::optional<SignIns> sign_ins() const override { return sign_ins_; }
  bool changing_sign_ins() const override { return changing_sign_ins_; }
  std::optional<bool> reachable() const { return reachable_; }
  // The log-in page forgets the last answer before it starts a sign-in.
  void set_reachable(std::optional<bool> value) { reachable_ = value; }
  std::optional<timefmt::AwareDateTime> last_sync() const { return last_sync_; }
  bool resting() const { return resting_; }
  QString server_terms_version() const { return server_terms_version_; }

  // ---- Who is signed in, the status line and errors ------------------------------------------
  auth::SessionStore& sessions();
  bool signed_in() const override;
  QString email() const override;
  QString provider_id() const;
  std::optional<std::string> user_id() const;
  // Asks the store for the count of waiting changes past the first four rules; its failure
  // reaches the caller.
  QString status_text() const override;
  void _set_error(std::optional<QString> message, bool offline = false);

  // ---- App activity, resting and the live channel ------------------------------------------
  void start() override;
  void on_app_active() override;
  void on_app_inactive() override;
  void _rest();
  void _ensure_listener(const std::string& access_token);
  void _stop_listener();
  void _on_remote_changed();
  // The live debounce's end: a sync, unless one that started after the last notice has
  // completed since.
  void _sync_if_unheard();
  void _on_live_state(bool connected);

  void dismiss_error();
  void check_online();
  void _on_online_checked(bool reachable);

  void sign_in(const QString& provider_id) override;

  // ---- Tokens for workers (any thread) -----------------------------------------------------
  // A session good for a call now, refreshed under the one refresh lock when it runs out within
  // 90 s; raises CloudError ("Sign in first.", 401) when the sign-in it started under has ended
  // or nothing is left to refresh with, and the refresh's own CloudError.
  SessionPtr _fresh_session(const SessionPtr& current, const SavedPtr& saved, int generation) const;
  std::string _live_access_token() const;
  void _on_session_refreshed(const SessionPtr& session, int generation);

  // ---- Sign-in methods and deletion ----------------------------------------------------------
  void load_connections() override;
  void _on_identities_loaded(const SignInsPtr& found, int generation);
  void make_primary(const QString& provider_id) override;
  void unlink_provider(const QString& provider_id) override;
  void _change_sign_ins(const QString& provider_id, bool unlink);
  void _on_sign_ins_changed(const SignInsPtr& found, const FailurePtr& exc, const QString& provider_id,
                            int generation);
  void connect_provider(const QString& provider_id) override;
  void _on_connect_finished(const SessionPtr& session, const FailurePtr& exc, const QString& provider_id,
                            int generation);
  void delete_account() override;
  void _on_delete_finished(const FailurePtr& exc);

  void cancel_sign_in() override;
  void _on_sign_in_finished(const SessionPtr& session, const FailurePtr& exc);
  // What a finished browser sign-in does with the open library: from its owner (none for
  // nobody), the account signing in, whether the deletion marker is set, whether a switch is
  // offered, and the adoption question (asked only when it decides; empty: not asked).
  enum class Ownership { Switch, Refuse, DeclineAdoption, Accept };
  static Ownership _ownership(const std::optional<std::string>& owner, const std::string& account, bool marker,
                              bool has_switch, const std::function<bool()>& adopt_agreed);
  // Ends a session on the server from a thread of its own; nothing waits or hears of it.
  void _revoke_in_background(const Session& session);

  // ---- Forgetting the sign-in ----------------------------------------------------------------
  // Ends the sign-in on this computer at once; never waits for a refresh that is running.
  Forgotten _forget_session();
  // Forgets the sign-in and ends it on the server in the background; the library is untouched.
  void sign_out() override;

  // ---- Sync scheduling -------------------------------------------------------------------------
  void _on_store_changed();
  void _sync_if_pending();
  void sync_now() override;
  void _on_exchange_finished(const ApplyArgsPtr& args, const SessionPtr& session, const FailurePtr& exc,
                             int generation = 0);
  // The merge of an exchange's outcome on a worker with a core object of its own, so that the
  // main thread stays free; the answer comes back through _merge_finished. The store's open
  // transaction is committed first.
  void _merge_in_background(const ApplyArgsPtr& args, const SessionPtr& session, int generation);
  // The merged rows are in the library even when the sign-in ended meanwhile: the undo history
  // and the store's signals follow them either way, the rest of a success only for the sign-in
  // it started under.
  void _on_merge_finished(const MergedPtr& merged, const SessionPtr& session, const FailurePtr& exc,
                          int generation);
  // A sync whose sign-in has ended: the state told, and one more sync when asked and signed in.
  void _end_stale_sync();
  // After a merge that failed, in its worker or in its landing: the library is read again.
  void _land_after_failed_merge();
  // Runs the sync asked for while one ran, whatever became of that one.
  void _run_asked_sync();
  // The one more sync a request during a sync asked for, on the next turn of the event loop.
  void _again_next_turn();
  // A result that waited for an open undo group is handled on the next turn.
  void _on_undo_group_closed();

  // ---- The account's name, terms and profile -----------------------------------------------
  QString display_name() const;
  void _claim_profile();
  bool fetch_profile_now(double timeout_s = 3.0) override;
  void _finish_profile_check();
  void _cancel_profile_check();
  // True when the typed name is kept as the pending one; never empty.
  std::optional<bool> submit_name(const QString& name) override;
  void _send_name();
  void _on_name_stored(const QString& sent, const NameAnswer& stored, int generation);
  void _apply_server_name(const QString& stored);
  void record_terms() override;
  void _on_terms_recorded(const QString& clicked, const TermsAnswer& recorded, int generation);
  void load_profile();
  void _on_profile_loaded(const ProfileResult& result, int generation);

  // The short text a failure shows as, logged (control characters made spaces) unless the
  // server was unreachable. Uses no state of a controller.
  static QString _describe(const Failure& exc);

  // At quit: a refresh that has finished, or finishes within 2 s, but whose session the main
  // thread has not saved yet, is saved now, so that the next start holds the rotated token.
  void _keep_refreshed_at_quit();

 signals:
  // The relays of the workers' results.
  void _sign_in_finished(cloud::controller::SessionPtr session, cloud::controller::FailurePtr exc);
  void _exchange_finished(cloud::controller::ApplyArgsPtr args, cloud::controller::SessionPtr session,
                          cloud::controller::FailurePtr exc, int generation);
  void _merge_finished(cloud::controller::MergedPtr merged, cloud::controller::SessionPtr session,
                       cloud::controller::FailurePtr exc, int generation);
  void _remote_changed();
  void _live_state(bool connected);
  void _online_checked(bool reachable);
  void _connect_finished(cloud::controller::SessionPtr session, cloud::controller::FailurePtr exc,
                         QString provider_id, int generation);
  void _open_url(QString url);
  void _identities_loaded(cloud::controller::SignInsPtr found, int generation);
  void _sign_ins_changed(cloud::controller::SignInsPtr found, cloud::controller::FailurePtr exc,
                         QString provider_id, int generation);
  void _delete_finished(cloud::controller::FailurePtr exc);
  void _session_refreshed(cloud::controller::SessionPtr session, int generation);
  void _name_stored(QString sent, cloud::controller::NameAnswer stored, int generation);
  void _terms_recorded(QString clicked, cloud::controller::TermsAnswer recorded, int generation);
  void _profile_loaded(cloud::controller::ProfileResult result, int generation);

 private:
  friend struct ControllerTestAccess;

  // The held sign-in, read on the main thread.
  SessionPtr held_session() const;
  SavedPtr held_saved() const;
  // Replaces the held sign-in (main thread only).
  void hold(SessionPtr session, SavedPtr saved);

  store::Store* store_;
  std::shared_ptr<auth::SessionStore> _sessions;
  std::function<void(const QString&)> _open_browser;
  int _sign_in_port = config::LOOPBACK_PORT;
  std::optional<ListenerFactory> _listener_factory;
  std::unique_ptr<LiveListener> _listener;
  std::function<bool(const std::string&)> _confirm_adopt;
  std::function<bool(const Session&, const std::string&)> _switch_library;
  std::function<double()> _monotonic;

  // What the workers share with the controller: the held sign-in, the generation, the refresh
  // lock, the cancel flag and the factories, and the controller itself while it lives.
  std::shared_ptr<detail::WorkerShare> share_;
  // The workers' threads, stopped and waited for when the controller goes.
  workers::ThreadGroup threads_;
  // The merge's, waited for only briefly then (see merges_under_way).
  workers::ThreadGroup merge_threads_;
  // Opened when the running merge has landed (or the controller goes): its worker keeps the
  // object that ran it until then.
  std::shared_ptr<workers::Gate> merge_landing_;

  bool live_ = false;
  bool _applying = false;
  bool _again = false;
  bool signing_in_ = false;
  bool deleting_ = false;
  bool syncing_ = false;
  std::optional<QString> error_;
  bool offline_ = false;
  bool restored_ = false;
  bool verifying_ = false;
  QSet<QString> connected_;
  QString primary_provider_;
  std::optional<SignIns> sign_ins_;
  bool changing_sign_ins_ = false;
  std::optional<bool> reachable_;
  std::optional<timefmt::AwareDateTime> last_sync_;
  bool resting_ = false;
  std::optional<double> _profile_at;
  bool _profile_loading = false;
  bool _name_sending = false;
  bool _terms_sending = false;
  QString server_terms_version_;
  bool _profile_waiting = false;
  // The live channel's notices (another device's ping, a rejoin after a drop), counted; the
  // count when the running sync started; and the count the last completed sync started after.
  std::uint64_t _notices = 0;
  std::uint64_t _notices_at_start = 0;
  std::uint64_t _notices_heard = 0;
  // The account a running deletion is for.
  std::string _deleting_account;
  // The refresh token last written to the saved sign-in by this controller.
  std::string _saved_token;
  // How long the quit waits for a refresh in flight before it lets it go unsaved.
  std::chrono::milliseconds _quit_wait{2000};

  // A successful result that arrived while an undo group was open: an exchange's outcome still
  // to merge, or a merge whose signals are still to fire.
  struct WaitingResult {
    ApplyArgsPtr args;
    MergedPtr merged;
    SessionPtr session;
    int generation = 0;
  };
  std::optional<WaitingResult> _waiting_result;
  // The store's command count when the running merge was handed over.

  std::unique_ptr<app::Scheduler> own_scheduler_;
  app::Scheduler* scheduler_ = nullptr;
  std::unique_ptr<app::Timer> _poll;
  std::unique_ptr<app::Timer> _debounce;
  std::unique_ptr<app::Timer> _live_debounce;
  std::unique_ptr<app::Timer> _rest_timer;
  // The name check's time limit, stopped as soon as the check ends.
  std::unique_ptr<app::Timer> _profile_limit;
};

}  // namespace cloud::controller
