// The account's name and terms: the kept name made the signed-in account's, the short check the
// sign-in gate waits on, a typed name sent once, a terms acceptance sent when it can be, and the
// profile load that brings the server's name and its newest required terms. Every meta read and
// write happens here on the main thread; the workers only get a token and call the server.
#include <climits>
#include <cmath>

#include "cloud/controller/controller.h"
#include "cloud/controller/controller_share.h"
#include "cloud/sign_in/profile.h"
#include "cloud/sign_in/profile_calls.h"
#include "shell/terms.h"
#include "system/identity.h"

namespace cloud::controller {

namespace {

constexpr const char* NAME_THREAD = "orvane-name";
constexpr const char* TERMS_THREAD = "orvane-terms";
constexpr const char* PROFILE_THREAD = "orvane-profile";

QString q(const std::string& text) { return QString::fromStdString(text); }

// The check's limit in whole milliseconds: the fraction dropped, never below 0, and a huge or
// unreadable value held to what a timer takes.
int check_limit_ms(double timeout_s) {
  const double ms = std::trunc(timeout_s * 1000.0);
  if (!(ms > 0.0)) return 0;
  if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(ms);
}

void log_failure(const char* what, const Failure& failure) {
  log().info(std::string(what) + detail::one_line(failure.message));
}

}  // namespace

QString CloudController::display_name() const { return q(::profile::name(*store_)); }

void CloudController::_claim_profile() {
  if (::profile::claim(*store_, user_id().value_or(""))) emit profile_changed(QString());
}

bool CloudController::fetch_profile_now(double timeout_s) {
  if (!signed_in()) return false;
  _claim_profile();
  if (!::profile::needs_name(*store_)) return false;
  // The waiting check's one answer serves this caller too.
  if (_profile_waiting) return true;
  _profile_waiting = true;
  _profile_limit->set_interval(check_limit_ms(timeout_s));
  _profile_limit->start();
  load_profile();
  return true;
}

void CloudController::_finish_profile_check() {
  // An answered check stops its limit, so an idle program is not woken to find nothing to do.
  _profile_limit->stop();
  if (!_profile_waiting) return;
  _profile_waiting = false;
  emit profile_checked(!::profile::name(*store_).empty());
}

void CloudController::_cancel_profile_check() {
  _profile_waiting = false;
  _profile_limit->stop();
}

std::optional<bool> CloudController::submit_name(const QString& name) {
  const QString cleaned = ::profile::clean_name(name);
  if (cleaned.isEmpty()) return false;
  _claim_profile();
  // The server's name is shown: it never changes from here.
  if (!::profile::needs_name(*store_) && ::profile::pending(*store_).empty()) return false;
  ::profile::set_pending(*store_, cleaned.toStdString());
  emit profile_changed(cleaned);
  _send_name();
  return true;
}

void CloudController::_send_name() {
  const std::string name = ::profile::pending(*store_);
  if (name.empty() || !signed_in() || _name_sending) return;
  _name_sending = true;
  const int generation = share_->generation.load();
  const std::shared_ptr<detail::WorkerShare> share = share_;
  threads_.start(NAME_THREAD, [share, name, generation] {
    NameAnswer answer;
    try {
      answer = cloud::profile::set_display_name(share->live_access_token(), name);
    } catch (...) {
      answer = current_failure();
    }
    share->relay([&](CloudController& owner) { emit owner._name_stored(q(name), answer, generation); });
  });
}

void CloudController::_on_name_stored(const QString& sent, const NameAnswer& stored, int generation) {
  (void)sent;  // a name typed meanwhile is dropped: the server keeps its first one
  _name_sending = false;
  if (generation != share_->generation.load()) return;
  if (const auto* failure = std::get_if<Failure>(&stored)) {
    log_failure("couldn't store the name yet: ", *failure);
    return;
  }
  const std::string& name = std::get<std::string>(stored);
  if (name.empty()) return;  // the server can't take it now: it stays pending
  _apply_server_name(q(name));
}

void CloudController::_apply_server_name(const QString& stored) {
  const std::string shown = ::profile::name(*store_);
  const std::string name = stored.toStdString();
  ::profile::apply_server_name(*store_, name);
  ::profile::claim(*store_, user_id().value_or(""));
  if (name != shown) emit profile_changed(stored);
}

void CloudController::record_terms() {
  const std::string clicked = terms::pending_at(*store_);
  const std::string version = terms::accepted_version(*store_);
  if (clicked.empty() || version.empty() || !signed_in() || _terms_sending) return;
  _terms_sending = true;
  const int generation = share_->generation.load();
  const std::shared_ptr<detail::WorkerShare> share = share_;
  threads_.start(TERMS_THREAD, [share, clicked, version, generation] {
    TermsAnswer answer;
    try {
      answer = cloud::profile::accept_terms(share->live_access_token(), version, std::string(identity::VERSION),
                                            platform_id(), clicked);
    } catch (...) {
      answer = current_failure();
    }
    share->relay([&](CloudController& owner) { emit owner._terms_recorded(q(clicked), answer, generation); });
  });
}

void CloudController::_on_terms_recorded(const QString& clicked, const TermsAnswer& recorded, int generation) {
  _terms_sending = false;
  if (generation != share_->generation.load()) return;
  if (const auto* failure = std::get_if<Failure>(&recorded)) {
    log_failure("couldn't record the terms acceptance yet: ", *failure);
    return;
  }
  const std::string pending = terms::pending_at(*store_);
  if (std::get<bool>(recorded) && pending == clicked.toStdString()) {
    store_->set_meta(std::string(terms::PENDING_KEY), std::nullopt);
    return;
  }
  // Accepted again while this one was on its way: send the newer click now.
  if (!pending.empty() && pending != clicked.toStdString()) record_terms();
}

void CloudController::load_profile() {
  if (!signed_in() || _profile_loading) return;
  _profile_loading = true;
  const int generation = share_->generation.load();
  const std::shared_ptr<detail::WorkerShare> share = share_;
  threads_.start(PROFILE_THREAD, [share, generation] {
    ProfileResult result;
    std::string token;
    try {
      token = share->live_access_token();
    } catch (...) {
      // Offline or signed out: handled as a load in which the server said nothing.
      share->relay([&](CloudController& owner) { emit owner._profile_loaded(result, generation); });
      return;
    }
    try {
      result.profile = cloud::profile::fetch_profile(token);
    } catch (...) {
      log_failure("couldn't load the profile: ", current_failure());
    }
    try {
      result.terms = cloud::profile::fetch_required_terms(token);
    } catch (...) {
      log_failure("couldn't load the required terms: ", current_failure());
    }
    share->relay([&](CloudController& owner) { emit owner._profile_loaded(result, generation); });
  });
}

void CloudController::_on_profile_loaded(const ProfileResult& result, int generation) {
  _profile_loading = false;
  if (generation != share_->generation.load() || !signed_in()) return;
  _profile_at = _monotonic();
  _claim_profile();
  if (result.profile) {
    const auto found = result.profile->find("display_name");
    if (found != result.profile->end()) {
      if (!found->second.empty()) _apply_server_name(q(found->second));
    } else if (result.profile->empty()) {
      // The account has no name on the server yet: the one shown here goes up.
      if (::profile::pending(*store_).empty()) {
        const std::string shown = ::profile::name(*store_);
        if (!shown.empty()) store_->set_meta(std::string(::profile::PENDING_KEY), shown);
      }
      _send_name();
    }
  }
  if (!result.terms.empty()) {
    server_terms_version_ = q(result.terms);
    // Terms newer than this build carries can't be shown, so they ask for nothing.
    if (terms::is_newer(result.terms, terms::accepted_version(*store_)) && result.terms <= terms::TERMS_VERSION)
      emit terms_required();
  }
  record_terms();
  _finish_profile_check();
}

}  // namespace cloud::controller
