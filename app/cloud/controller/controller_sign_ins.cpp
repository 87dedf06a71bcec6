// The account's sign-in methods: a load of what is linked, making one primary or unlinking one
// on a worker, and linking one more through the browser, whose second session is ended at once.
// Every answer carries the sign-in generation it started in, so one that comes after a sign-out
// changes nothing but its busy flag.
#include "cloud/sign_in/callback_server.h"
#include "cloud/cloud_error.h"
#include "cloud/controller/controller.h"
#include "cloud/controller/controller_share.h"
#include "cloud/sign_in/pkce.h"
#include "cloud/sign_in/providers.h"
#include "cloud/sign_in/sign_in.h"
#include "cloud/sign_in/sign_ins.h"

namespace cloud::controller {

namespace {

constexpr const char* SIGN_INS_THREAD = "orvane-sign-ins";
constexpr const char* CONNECT_THREAD = "orvane-connect";
// Has to equal the message of the failure a cancelled wait produces, or _on_connect_finished would
// show the cancel as an error.
constexpr const char* CANCELLED = "Sign-in cancelled";

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The token is fetched on the worker because live_access_token may have to refresh the session
// first, and that waits for the refresh lock and the server.
void CloudController::load_connections() {
  if (!signed_in()) return;
  const std::shared_ptr<detail::WorkerShare> share = share_;
  // Read on the calling side, before the worker starts, so a sign-out at any later moment makes
  // the answer's number differ.
  const int generation = share_->generation.load();
  threads_.start(detail::IDENTITIES_THREAD, [share, generation] {
    try {
      auto found = std::make_shared<const SignIns>(auth::account_sign_ins(share->live_access_token()));
      share->relay([&](CloudController& owner) { emit owner._identities_loaded(found, generation); });
    } catch (...) {
      // A failed load is silent: the dialog keeps what it showed.
    }
  });
}

void CloudController::_on_identities_loaded(const SignInsPtr& found, int generation) {
  if (!found || generation != share_->generation.load()) return;  // answered for an ended sign-in
  // All three are replaced together from one answer. _change_sign_ins decides by the last two, so
  // they must not come from different loads.
  sign_ins_ = *found;
  connected_ = found->providers();
  primary_provider_ = found->primary;
  emit state_changed();
}

void CloudController::make_primary(const QString& provider_id) { _change_sign_ins(provider_id, false); }

void CloudController::unlink_provider(const QString& provider_id) { _change_sign_ins(provider_id, true); }

void CloudController::_change_sign_ins(const QString& provider_id, bool unlink) {
  if (!signed_in() || signing_in_ || deleting_ || changing_sign_ins_) return;
  // connected_ is empty until a load has been answered, so no change can start before then.
  if (!connected_.contains(provider_id)) return;
  // With "a" and "b" linked and "a" primary, "b" may be unlinked but "a" may not. With a single
  // method left, the size of 1 refuses any unlinking.
  if (unlink && (provider_id == primary_provider_ || connected_.size() < 2)) return;
  changing_sign_ins_ = true;
  _set_error(std::nullopt);
  const int generation = share_->generation.load();
  const std::shared_ptr<detail::WorkerShare> share = share_;
  threads_.start(SIGN_INS_THREAD, [share, provider_id, unlink, generation] {
    try {
      const std::string token = share->live_access_token();
      SignIns left;
      if (unlink) {
        // Unlinking returns the methods that remain, while making one primary is followed by a
        // separate load. Both branches end with a full list for the same handler.
        left = auth::unlink_provider(token, provider_id);
      } else {
        auth::set_primary_provider(token, provider_id);
        left = auth::account_sign_ins(token);
      }
      auto found = std::make_shared<const SignIns>(std::move(left));
      share->relay([&](CloudController& owner) { emit owner._sign_ins_changed(found, nullptr, provider_id, generation); });
    } catch (...) {
      auto failure = std::make_shared<const Failure>(current_failure());
      share->relay(
          [&](CloudController& owner) { emit owner._sign_ins_changed(nullptr, failure, provider_id, generation); });
    }
  });
  emit state_changed();
}

void CloudController::_on_sign_ins_changed(const SignInsPtr& found, const FailurePtr& exc, const QString& provider_id,
                                           int generation) {
  (void)provider_id;
  // Lowered before the generation check: a return with the flag still up would block each later
  // change, even under a new sign-in.
  changing_sign_ins_ = false;
  if (generation != share_->generation.load()) {
    emit state_changed();
    return;
  }
  if (exc || !found) {
    const Failure failure = exc ? *exc : Failure{};
    _set_error(_describe(failure), failure.offline());
    // The server may have changed although the worker failed, for example when
    // set_primary_provider went through and the load after it threw. Loading again brings the
    // shown list back in line.
    load_connections();
    return;
  }
  _on_identities_loaded(found, generation);
  // The method this computer signed in with is gone: the session names the primary from now on.
  const SessionPtr held = held_session();
  // If the session was made with "b", and "b" was unlinked leaving "a" as primary, the session now
  // names "a". Nothing moves when only a saved record is held or the answer names no primary.
  if (held && !found->primary.isEmpty() && !found->providers().contains(q(held->provider))) {
    // Workers may be reading the held session, so a changed copy replaces it whole. The saved
    // record is passed along unchanged.
    auto moved = std::make_shared<Session>(*held);
    moved->provider = found->primary.toStdString();
    hold(moved, held_saved());
    try {
      sessions().save(*moved);
      _saved_token = moved->refresh_token;
    } catch (...) {
      // Kept in memory with the new method.
    }
  }
}

// Unlike sign_in, this needs a running sign-in: the address to open is requested with the
// account's token. That happens on the worker, so the browser is opened through a relayed signal.
// The provider in the share is left alone, as the account's own session keeps its method.
void CloudController::connect_provider(const QString& provider_id) {
  if (!signed_in() || signing_in_) return;
  providers::ProviderPtr provider;
  std::shared_ptr<auth::CallbackServer> listener;
  // Both failures return before signing_in_ is raised, so another attempt can follow at once.
  try {
    provider = providers::get(provider_id);
    listener = std::make_shared<auth::CallbackServer>(_sign_in_port);
  } catch (const providers::UnknownProvider& e) {
    _set_error(q(e.what()));
    return;
  } catch (const CloudError& e) {
    _set_error(q(e.what()));
    return;
  }
  const auth::Pkce pair = auth::make_pkce();
  // The flag is shared with sign_in, so cancel_sign_in ends this wait as well.
  share_->cancel = false;
  signing_in_ = true;
  _set_error(std::nullopt);
  const int generation = share_->generation.load();
  const std::shared_ptr<detail::WorkerShare> share = share_;
  threads_.start(CONNECT_THREAD, [share, listener, pair, id = provider->id, generation] {
    try {
      // The address is the backend's; identity_authorize_url hands on only a secure one.
      const std::string url =
          auth::identity_authorize_url(share->live_access_token(), pair.challenge, id, listener->redirect_uri());
      // Capturing url by reference is fine because relay runs the lambda before it returns.
      share->relay([&](CloudController& owner) { emit owner._open_url(q(url)); });
      const std::string code = listener->wait(auth::SIGN_IN_TIMEOUT, &share->cancel);
      auto session = std::make_shared<const Session>(auth::exchange_code(code, pair.verifier));
      listener->finish(true);
      share->relay([&](CloudController& owner) { emit owner._connect_finished(session, nullptr, id, generation); });
    } catch (...) {
      listener->finish(false);
      listener->close();
      auto failure = std::make_shared<const Failure>(current_failure());
      share->relay([&](CloudController& owner) { emit owner._connect_finished(nullptr, failure, id, generation); });
    }
  });
  emit state_changed();
}

void CloudController::_on_connect_finished(const SessionPtr& session, const FailurePtr& exc,
                                           const QString& provider_id, int generation) {
  signing_in_ = false;
  // Done before the generation check, so a session that arrives after a sign-out is ended on the
  // server too.
  if (session) _revoke_in_background(*session);  // the second session is never kept
  if (generation != share_->generation.load()) {
    emit state_changed();
    return;
  }
  if (exc || !session) {
    const Failure failure = exc ? *exc : Failure{};
    const bool cancelled = failure.kind == Failure::Kind::Cloud && failure.message == CANCELLED;
    _set_error(cancelled ? std::nullopt : std::optional<QString>(_describe(failure)), failure.offline());
    return;
  }
  // The browser may have been signed in to another account: "u2" coming back while "u1" is signed
  // in here gives the error, and the list is not loaded again. A missing id of our own counts as
  // empty text.
  if (session->user_id != user_id().value_or("")) {
    _set_error(QStringLiteral("That ") + providers::shown_name(provider_id) +
               QStringLiteral(" sign-in belongs to a different Orvane account."));
    return;
  }
  _set_error(std::nullopt);
  load_connections();
}

}  // namespace cloud::controller
