// Deleting the account: the server call on a worker, then this computer signed out and the
// library left without an owner, for the next account to take after a question.
#include "cloud/controller/controller.h"
#include "cloud/controller/controller_share.h"
#include "cloud/sign_in/profile.h"
#include "shell/terms.h"

namespace cloud::controller {

namespace {

constexpr const char* DELETE_THREAD = "orvane-delete";

}  // namespace

void CloudController::delete_account() {
  if (!signed_in() || signing_in_ || deleting_) return;
  deleting_ = true;
  _deleting_account = user_id().value_or("");
  _set_error(std::nullopt);
  const std::shared_ptr<detail::WorkerShare> share = share_;
  threads_.start(DELETE_THREAD, [share] {
    try {
      auth::delete_account(share->live_access_token());
      share->relay([](CloudController& owner) { emit owner._delete_finished(nullptr); });
    } catch (...) {
      auto failure = std::make_shared<const Failure>(current_failure());
      share->relay([&](CloudController& owner) { emit owner._delete_finished(failure); });
    }
  });
  emit state_changed();
}

void CloudController::_on_delete_finished(const FailurePtr& exc) {
  deleting_ = false;
  const std::string deleted = std::exchange(_deleting_account, std::string());
  if (exc) {
    _set_error(_describe(*exc), exc->offline());
    return;
  }
  // Another account signed in while the server deleted this one: its library and sign-in stay.
  if (const std::optional<std::string> now = user_id(); now && !now->empty() && *now != deleted) {
    emit state_changed();
    return;
  }
  sign_out();
  store_->unlink_account();
  store_->set_meta(std::string(ADOPT_MARKER), std::string("1"));
  ::profile::clear(*store_);
  store_->set_meta(std::string(terms::ACCEPTED_KEY), std::nullopt);
  store_->set_meta(std::string(terms::PENDING_KEY), std::nullopt);
  server_terms_version_.clear();
  connected_.clear();
  primary_provider_.clear();
  sign_ins_ = std::nullopt;
  emit profile_changed(QString());
  emit state_changed();
}

}  // namespace cloud::controller
