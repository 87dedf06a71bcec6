// Tokens for the workers, refreshed once at a time under the one refresh lock, and forgetting
// the sign-in: at once on this computer, in the background on the server.
#include <chrono>

#include "cloud/cloud_error.h"
#include "cloud/controller/controller.h"
#include "cloud/controller/controller_share.h"

namespace cloud::controller {

namespace {

constexpr const char* SIGN_IN_FIRST = "Sign in first.";
constexpr int SIGN_IN_FIRST_STATUS = 401;

std::string saved_text(const SavedPtr& saved, const char* key) {
  if (!saved) return {};
  const auto found = saved->find(key);
  return found != saved->end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Ends a remembered sign-in on the server: it has no access token, so a refresh comes first.
void revoke_saved(const std::string& refresh_token) {
  try {
    auth::revoke(auth::refresh_session(refresh_token));
  } catch (const CloudError&) {
    // Best effort: a refused or unreachable server changes nothing here.
  }
}

}  // namespace

namespace detail {

SessionPtr WorkerShare::fresh_session(const SessionPtr& current, const SavedPtr& saved_record, int for_generation) {
  if (current && !current->expiring()) return current;
  SessionPtr made;
  {
    std::lock_guard refreshing(refresh_lock);
    if (for_generation != generation.load()) throw CloudError(SIGN_IN_FIRST, SIGN_IN_FIRST_STATUS);
    SessionPtr newest;
    std::string fallback_provider;
    {
      std::lock_guard lock(held_mutex);
      if (refreshed_generation == for_generation) newest = refreshed;
      fallback_provider = provider_id;
    }
    if (newest && !newest->expiring()) return newest;
    const SessionPtr base = newest ? newest : current;
    const std::string token = base ? base->refresh_token : saved_text(saved_record, "refresh_token");
    if (token.empty()) throw CloudError(SIGN_IN_FIRST, SIGN_IN_FIRST_STATUS);
    Session next = auth::refresh_session(token);
    // The answer names no method: the one the sign-in was made with.
    std::string provider = base ? base->provider : std::string();
    if (provider.empty()) provider = saved_text(saved_record, "provider");
    if (provider.empty()) provider = fallback_provider;
    next.provider = provider;
    made = std::make_shared<const Session>(std::move(next));
    std::lock_guard lock(held_mutex);
    refreshed = made;
    refreshed_generation = for_generation;
  }
  relay([&](CloudController& owner) { emit owner._session_refreshed(made, for_generation); });
  return made;
}

std::string WorkerShare::live_access_token() {
  SessionPtr current;
  SavedPtr saved_record;
  {
    std::lock_guard lock(held_mutex);
    current = session;
    saved_record = saved;
  }
  return fresh_session(current, saved_record, generation.load())->access_token;
}

SessionPtr WorkerShare::take_refreshed(int of_generation) {
  std::lock_guard lock(held_mutex);
  if (refreshed_generation != of_generation) return nullptr;
  SessionPtr taken = std::move(refreshed);
  refreshed = nullptr;
  refreshed_generation = -1;
  return taken;
}

}  // namespace detail

SessionPtr CloudController::_fresh_session(const SessionPtr& current, const SavedPtr& saved, int generation) const {
  return share_->fresh_session(current, saved, generation);
}

std::string CloudController::_live_access_token() const { return share_->live_access_token(); }

void CloudController::_on_session_refreshed(const SessionPtr& session, int generation) {
  if (!session || generation != share_->generation.load() || !signed_in()) return;
  if (const SessionPtr held = held_session(); held && held->refresh_token == session->refresh_token) return;
  hold(session, nullptr);
  // Already written at quit, or by a refresh handled before.
  if (session->refresh_token == _saved_token) return;
  try {
    sessions().save(*session);
    _saved_token = session->refresh_token;
  } catch (...) {
    // Kept in memory; the quit and the next refresh try again.
  }
}

Forgotten CloudController::_forget_session() {
  // From here no worker starts a refresh for this sign-in. One already past that check may
  // still finish: the revoke worker waits for it, the main thread does not.
  Forgotten out;
  out.generation = share_->generation.fetch_add(1);
  out.refreshed = share_->take_refreshed(out.generation);
  hold(nullptr, nullptr);
  verifying_ = false;
  _again = false;
  _profile_at = std::nullopt;
  connected_.clear();
  primary_provider_.clear();
  sign_ins_ = std::nullopt;
  _cancel_profile_check();
  _stop_listener();
  sessions().clear();
  _saved_token.clear();
  return out;
}

void CloudController::sign_out() {
  const SessionPtr session = held_session();
  const SavedPtr saved = held_saved();
  const Forgotten forgotten = _forget_session();
  reachable_ = std::nullopt;
  const std::string refresh_token = saved_text(saved, "refresh_token");
  const SessionPtr known = forgotten.refreshed ? forgotten.refreshed : session;
  if (known || !refresh_token.empty()) {
    const std::shared_ptr<detail::WorkerShare> share = share_;
    const int generation = forgotten.generation;
    threads_.start("", [share, known, refresh_token, generation] {
      SessionPtr newest;
      {
        // A refresh of the ended sign-in that was running at the sign-out has finished by now.
        std::lock_guard refreshing(share->refresh_lock);
        newest = share->take_refreshed(generation);
      }
      if (!newest) newest = known;
      if (newest) {
        auth::revoke(*newest);
      } else {
        revoke_saved(refresh_token);
      }
    });
  }
  _set_error(std::nullopt);
}

void CloudController::_keep_refreshed_at_quit() {
  std::unique_lock refreshing(share_->refresh_lock, std::defer_lock);
  // A refresh still running after this has not been answered: nothing of it is lost.
  if (!refreshing.try_lock_for(_quit_wait)) return;
  SessionPtr newest;
  {
    std::lock_guard lock(share_->held_mutex);
    if (share_->refreshed_generation == share_->generation.load()) newest = share_->refreshed;
  }
  refreshing.unlock();
  if (!newest || !signed_in() || newest->refresh_token == _saved_token) return;
  try {
    sessions().save(*newest);
    _saved_token = newest->refresh_token;
  } catch (...) {
    // Nowhere to keep it: the next start asks the person to sign in again.
  }
}

}  // namespace cloud::controller
