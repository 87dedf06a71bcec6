// What the application object and the account sheet ask of the cloud controller. The running
// app has none yet (every use is skipped when it is null); tests put a recorder in its place.
// The account members answer as for a signed-out account and do nothing, until the controller
// gives them their own answers.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

#include "cloud/sign_ins.h"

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

 signals:
  // On the UI thread, on every change of sign-in, sync, error or connection state.
  void state_changed();
};

}  // namespace app
