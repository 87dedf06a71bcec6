// The browser sign-in and whose library this is: the listener bound and the browser opened on
// the main thread, the wait and the code exchange on a worker, and the answer accepted for the
// open library, sent to the account's own library, or turned away and ended on the server.
#include "cloud/sign_in/callback_server.h"
#include "cloud/cloud_error.h"
#include "cloud/controller/controller.h"
#include "cloud/controller/controller_share.h"
#include "cloud/sign_in/pkce.h"
#include "cloud/sign_in/providers.h"
#include "cloud/sign_in/sign_in.h"

namespace cloud::controller {

namespace {

constexpr const char* SIGN_IN_THREAD = "orvane-sign-in";
// Compared word for word with the message of a Cloud failure in _on_sign_in_finished. A failure
// with any other text is shown as an error.
constexpr const char* CANCELLED = "Sign-in cancelled";

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The lambda captures the session by value, so the caller may drop its own at once, and the worker
// needs nothing from the controller.
void CloudController::_revoke_in_background(const Session& session) {
  // Best effort and never reported: a failed logout changes nothing here.
  threads_.start("", [session] { auth::revoke(session); });
}

// Everything that can fail early is tried before signing_in_ is set, so those early returns have
// nothing to undo. From then on the flag stays up until the worker's answer reaches
// _on_sign_in_finished.
void CloudController::sign_in(const QString& provider_id) {
  // connect_provider sets the same flag, so the two browser flows never run together and cannot
  // compete for the port or the cancel flag.
  if (signing_in_ || signed_in()) return;
  providers::ProviderPtr provider;
  try {
    provider = providers::get(provider_id);
  } catch (const providers::UnknownProvider& e) {
    _set_error(q(e.what()));
    return;
  }
  if (!provider->uses_pkce_loopback) {
    _set_error(provider->name + QStringLiteral(" sign-in isn't supported in this version."));
    return;
  }
  // Bound before the browser opens, so the redirect never finds nobody listening.
  std::shared_ptr<auth::CallbackServer> listener;
  try {
    listener = std::make_shared<auth::CallbackServer>(_sign_in_port);
  } catch (const CloudError& e) {
    _set_error(q(e.what()));
    return;
  }
  const auth::Pkce pair = auth::make_pkce();
  // A cancel left over from an earlier attempt would otherwise end the new wait, so the flag is
  // lowered before the worker starts.
  share_->cancel = false;
  {
    std::lock_guard lock(share_->held_mutex);
    // Kept in the share because the finished session gets its provider from here, and a refresh
    // falls back on it. Workers read it too, hence the lock.
    share_->provider_id = provider->id.toStdString();
  }
  signing_in_ = true;
  _set_error(std::nullopt);
  const std::shared_ptr<detail::WorkerShare> share = share_;
  // The worker keeps the listener and the share alive by itself. Only the verifier goes with it;
  // the challenge made from the same pair goes into the browser's address.
  threads_.start(SIGN_IN_THREAD, [share, listener, verifier = pair.verifier] {
    try {
      const std::string code = listener->wait(auth::SIGN_IN_TIMEOUT, &share->cancel);
      auto session = std::make_shared<const Session>(auth::exchange_code(code, verifier));
      // Reached only after the exchange succeeded: a refused code ends in finish(false) below,
      // just as a failed wait does.
      listener->finish(true);
      share->relay([&](CloudController& owner) { emit owner._sign_in_finished(session, nullptr); });
    } catch (...) {
      listener->finish(false);
      listener->close();
      auto failure = std::make_shared<const Failure>(current_failure());
      share->relay([&](CloudController& owner) { emit owner._sign_in_finished(nullptr, failure); });
    }
  });
  _open_browser(q(auth::authorize_url(pair.challenge, provider->id, listener->redirect_uri())));
}

// Only raises the flag. signing_in_ is still true afterwards and falls when the worker's answer is
// handled.
void CloudController::cancel_sign_in() { share_->cancel = true; }

// An owner that differs is settled first: owner "a" with account "b" gives Switch, or Refuse
// without a switch callback. The question is put only for a library with no owner and a marker;
// with no callback to ask, that case is accepted. Owner "a" with account "a" is accepted unasked.
CloudController::Ownership CloudController::_ownership(const std::optional<std::string>& owner,
                                                       const std::string& account, bool marker, bool has_switch,
                                                       const std::function<bool()>& adopt_agreed) {
  if (owner && *owner != account) return has_switch ? Ownership::Switch : Ownership::Refuse;
  if (!owner && marker && adopt_agreed && !adopt_agreed()) return Ownership::DeclineAdoption;
  return Ownership::Accept;
}

void CloudController::_on_sign_in_finished(const SessionPtr& session, const FailurePtr& exc) {
  signing_in_ = false;
  if (exc || !session) {
    const Failure failure = exc ? *exc : Failure{};
    const bool cancelled = failure.kind == Failure::Kind::Cloud && failure.message == CANCELLED;
    _set_error(cancelled ? std::nullopt : std::optional<QString>(_describe(failure)), failure.offline());
    return;
  }
  // The shared session is const, so the provider is filled in on a copy.
  Session made = *session;
  {
    std::lock_guard lock(share_->held_mutex);
    made.provider = share_->provider_id;
  }
  // These two record how far the sign-in got, so the outer catch undoes just the steps that were
  // done.
  bool saved_here = false;
  bool held_here = false;
  try {
    const std::optional<std::string> owner = store_->library_owner();
    const bool marker = !owner && !store_->get_meta(std::string(ADOPT_MARKER)).value_or("").empty();
    std::function<bool()> adopt_agreed;
    if (_confirm_adopt) adopt_agreed = [&] { return _confirm_adopt(made.email); };
    switch (_ownership(owner, made.user_id, marker, static_cast<bool>(_switch_library), adopt_agreed)) {
      case Ownership::Switch: {
        const std::string linked = store_->get_meta("sync_user_email").value_or("");
        std::optional<std::string> failed;
        bool switching = false;
        try {
          // Saved before the switch, because a successful one returns without holding the session
          // here: the stored copy is what this method leaves behind.
          sessions().save(made);
          saved_here = true;
          switching = _switch_library(made, linked);
        } catch (...) {
          log().exception("couldn't open the library for the account signing in");
          failed = current_failure().message;
        }
        if (switching) {
          _set_error(std::nullopt);
          return;
        }
        sessions().clear();
        saved_here = false;
        _revoke_in_background(made);
        // Set only when the save or the switch threw. A plain false from _switch_library ends
        // without an error text.
        if (failed) {
          _set_error(QStringLiteral("Couldn't open a library for ") +
                     (made.email.empty() ? QStringLiteral("that account") : q(made.email)) + QStringLiteral(": ") +
                     q(*failed));
        } else {
          _set_error(std::nullopt);
        }
        return;
      }
      case Ownership::Refuse: {
        const std::string linked = store_->get_meta("sync_user_email").value_or("");
        _revoke_in_background(made);
        _set_error(QStringLiteral("This library is already linked to a different account (") +
                   (linked.empty() ? QStringLiteral("another Google account") : q(linked)) +
                   QStringLiteral("). Sign in with that account instead."));
        return;
      }
      case Ownership::DeclineAdoption:
        _revoke_in_background(made);
        _set_error(std::nullopt);
        return;
      case Ownership::Accept:
        break;
    }
    store_->set_meta(std::string(ADOPT_MARKER), std::nullopt);
    const auto accepted = std::make_shared<const Session>(made);
    // Passing nullptr drops the saved record: from here the full session stands for the sign-in.
    hold(accepted, nullptr);
    held_here = true;
    store_->set_meta("sync_user_email", made.email);
    store_->claim_library(made.user_id);
    _claim_profile();
  } catch (...) {
    // A library that could not be read or written: nothing of this sign-in is kept.
    const Failure failure = current_failure();
    if (held_here) hold(nullptr, nullptr);
    if (saved_here) sessions().clear();
    _revoke_in_background(made);
    _set_error(_describe(failure));
    return;
  }
  // A try of its own, since a failed save must not undo an accepted sign-in. _saved_token moves
  // only after the save went through, as later refreshes compare against it to decide whether to
  // write.
  try {
    sessions().save(made);
    _saved_token = made.refresh_token;
  } catch (...) {
    // Signed in for this run only.
  }
  _set_error(std::nullopt);
  sync_now();
}

}  // namespace cloud::controller
