// A cloud controller for tests: its state is what the test sets, every call is counted or
// written down, and change() sets state and emits state_changed as the controller does.
#pragma once

#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

#include "cloud/controller/cloud_api.h"

namespace app_testing {

class RecordingCloud : public app::CloudApi {
 public:
  void start() override { ++starts; }
  bool verifying() const override { return verifying_now; }
  void on_app_active() override {
    if (on_active) on_active();
    ++actives;
  }
  void on_app_inactive() override { ++inactives; }
  void set_verifying(bool on) {
    verifying_now = on;
    emit state_changed();
  }

  bool signed_in() const override { return signed_in_now; }
  QString email() const override { return email_now; }
  bool signing_in() const override { return signing_in_now; }
  bool deleting() const override { return deleting_now; }
  bool changing_sign_ins() const override { return changing_now; }
  QSet<QString> connected() const override { return connected_now; }
  QString primary_provider() const override { return primary_now; }
  std::optional<cloud::SignIns> sign_ins() const override { return sign_ins_now; }

  void load_connections() override { ++loads; }
  void connect_provider(const QString& id) override { calls << QStringLiteral("connect ") + id; }
  void make_primary(const QString& id) override { calls << QStringLiteral("make_primary ") + id; }
  void unlink_provider(const QString& id) override { calls << QStringLiteral("unlink ") + id; }
  void delete_account() override { calls << QStringLiteral("delete_account"); }

  QString error() const override { return error_now; }
  bool offline() const override { return offline_now; }
  bool restored() const override { return restored_now; }
  std::optional<bool> reachable() const override { return reachable_now; }
  void set_reachable(std::optional<bool> answer) override { reachable_now = answer; }
  QString provider_id() const override { return provider_now; }
  // As the controller: clears both and tells listeners only when either was set.
  void dismiss_error() override {
    calls << QStringLiteral("dismiss_error");
    if (error_now.isEmpty() && !offline_now) return;
    error_now.clear();
    offline_now = false;
    emit state_changed();
  }
  // Forgets the last answer, as the controller does; the test answers through change().
  void check_online() override {
    calls << QStringLiteral("check_online");
    reachable_now = std::nullopt;
  }
  bool syncing() const override { return syncing_now; }
  store_core::Store* store() const override { return store_now; }
  QString status_text() const override { return status_now; }
  // "sign_in" for the default method, else "sign_in <id>".
  void sign_in(const QString& id) override {
    calls << (id.isEmpty() ? QStringLiteral("sign_in") : QStringLiteral("sign_in ") + id);
  }
  void cancel_sign_in() override { calls << QStringLiteral("cancel_sign_in"); }
  void sign_out() override { calls << QStringLiteral("sign_out"); }
  void sync_now() override { calls << QStringLiteral("sync_now"); }

  // The name and terms calls, counted apart from `calls`; each answers or raises as set.
  bool fetch_profile_now(double timeout_s) override {
    ++fetches;
    fetch_limits.push_back(timeout_s);
    if (on_fetch) on_fetch();
    if (fetch_raises) throw std::runtime_error("fetch failed");
    return fetch_answer;
  }
  std::optional<bool> submit_name(const QString& name) override {
    names << name;
    if (on_submit) on_submit(name);
    if (submit_raises) throw std::runtime_error("submit failed");
    return submit_answer;
  }
  void record_terms() override {
    ++terms_records;
    if (record_raises) throw std::runtime_error("record failed");
  }

  // Sets state as `step` says, then tells the listeners.
  void change(const std::function<void(RecordingCloud&)>& step) {
    step(*this);
    emit state_changed();
  }

  int starts = 0, actives = 0, inactives = 0, loads = 0;
  std::function<void()> on_active;
  bool verifying_now = false;
  bool signed_in_now = false, signing_in_now = false, deleting_now = false, changing_now = false;
  bool syncing_now = false;
  bool offline_now = false, restored_now = true;
  std::optional<bool> reachable_now;
  QString provider_now = QString::fromLatin1(cloud::providers::DEFAULT_ID);
  QString email_now, primary_now, error_now, status_now;
  store_core::Store* store_now = nullptr;  // not owned
  QSet<QString> connected_now;
  std::optional<cloud::SignIns> sign_ins_now;
  QStringList calls;  // the account calls, in order
  int fetches = 0, terms_records = 0;
  std::vector<double> fetch_limits;
  bool fetch_answer = false, fetch_raises = false, submit_raises = false, record_raises = false;
  std::optional<bool> submit_answer;  // none: a controller that takes no names
  std::function<void()> on_fetch;
  std::function<void(const QString&)> on_submit;
  QStringList names;  // every name submitted, as given
};

}  // namespace app_testing
