// What the application object, the account sheet and the Settings sheet ask of the cloud
// controller. The running app has none yet (every use is skipped when it is null); tests put a
// recorder in its place. The account members answer as for a signed-out account and do
// nothing, until the controller gives them their own answers.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

#include "cloud/sign_in/providers.h"
#include "cloud/sign_in/sign_ins.h"

namespace store_core {
class Store;
}

namespace app {

class CloudApi : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Picks up a saved sign-in and begins syncing; called once.
  virtual void start() = 0;
  // True while a restored sign-in is being verified with the server.
  virtual bool verifying() const = 0;
  virtual void on_app_active() = 0;
  virtual void on_app_inactive() = 0;

  // A session is held (or a saved sign-in not yet dropped).
  virtual bool signed_in() const { return false; }
  // The session's e-mail, else the saved sign-in's, else empty.
  virtual QString email() const { return {}; }
  // A browser sign-in or a connect is waiting for its answer.
  virtual bool signing_in() const { return false; }
  // An account deletion runs.
  virtual bool deleting() const { return false; }
  // A make-primary or unlink call runs.
  virtual bool changing_sign_ins() const { return false; }
  // The ids of every method linked to the account, also ones this application does not offer.
  virtual QSet<QString> connected() const { return {}; }
  // The primary method's id; empty until loaded.
  virtual QString primary_provider() const { return {}; }
  // The last loaded methods; nothing before the first load.
  virtual std::optional<cloud::SignIns> sign_ins() const { return std::nullopt; }

  // Each returns at once; its outcome arrives through state_changed.
  virtual void load_connections() {}
  virtual void connect_provider(const QString& /*provider_id*/) {}
  virtual void make_primary(const QString& /*provider_id*/) {}
  virtual void unlink_provider(const QString& /*provider_id*/) {}
  virtual void delete_account() {}

  // The last error meant for the person; empty when there is none.
  virtual QString error() const { return {}; }
  // The last failure was that the server could not be reached at all; set with the error.
  virtual bool offline() const { return false; }
  // The saved sign-in was looked for (found or not): the controller has started.
  virtual bool restored() const { return true; }
  // The last connection check's answer; none from each check until it answers.
  virtual std::optional<bool> reachable() const { return std::nullopt; }
  // Forgets an answer without telling anyone: a caller about to start afresh.
  virtual void set_reachable(std::optional<bool> /*answer*/) {}
  // The method of the session, else of the saved sign-in, else the one last started.
  virtual QString provider_id() const { return QString::fromLatin1(cloud::providers::DEFAULT_ID); }
  // A sync runs.
  virtual bool syncing() const { return false; }
  // The library the controller syncs; nullptr without one.
  virtual store_core::Store* store() const { return nullptr; }
  // One line on sign-in and sync ("Waiting for your browser…", "Syncing…", the error, "Not
  // synced yet", "Synced …"); empty while nobody is signed in.
  virtual QString status_text() const { return {}; }

  // Each returns at once; its outcome arrives through state_changed. An empty id is the
  // default method; nothing starts while signing in or signed in.
  virtual void sign_in(const QString& /*provider_id*/) {}
  virtual void cancel_sign_in() {}
  // Clears the error and the offline flag, telling listeners only when either was set.
  virtual void dismiss_error() {}
  // Asks whether the server answers; the answer lands in reachable() through state_changed.
  virtual void check_online() {}
  // Forgets this computer's sign-in; the library keeps its lists and tasks.
  virtual void sign_out() {}
  // Only while signed in and not signing in; during a sync it asks for one more afterwards.
  virtual void sync_now() {}

  // Asks the server for the account's name, giving up after `timeout_s`; true when a check
  // started, and then profile_checked follows exactly once.
  virtual bool fetch_profile_now(double /*timeout_s*/ = 3.0) { return false; }
  // Takes a typed name: true when it is kept to be sent, false when refused; none from a
  // controller that takes no names (the caller keeps it itself).
  virtual std::optional<bool> submit_name(const QString& /*name*/) { return std::nullopt; }
  // Sends the library's terms acceptance to the server when one waits.
  virtual void record_terms() {}

 signals:
  // On the UI thread, on every change of sign-in, sync, error or connection state.
  void state_changed();
  // On the UI thread, when the account's display name changed.
  void profile_changed(const QString& name);
  // The name check that fetch_profile_now started is over; `known`: the library now holds a name.
  void profile_checked(bool known);
  // The server requires newer terms than the library accepted.
  void terms_required();
};

}  // namespace app
