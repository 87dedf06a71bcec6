/*
 * Works out the backend's address, key and derived addresses, and what the application offers
 * because of them. from_environment() does the deriving; settings() runs it once and keeps the
 * result, while has_account_service() may run it afresh without keeping anything. Answers given
 * through set_answers() are asked first.
 */
#include "cloud/config.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "shell/reviewer_check.h"

namespace cloud::config {

namespace {

std::atomic<bool> read_once{false};

std::mutex answers_mutex;
// Callers hold answers_mutex while they use the returned reference.
Answers& given_answers() {
  static Answers given;
  return given;
}

std::optional<std::string> process_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::string_view built_in_url() { return ORVANE_BACKEND_URL; }
std::string_view built_in_key() { return ORVANE_BACKEND_KEY; }

Settings from_environment(const Lookup& env, std::string_view default_url, std::string_view default_key) {
  Settings s;
  // A variable that is set but empty still replaces the default, which turns the backend off.
  s.supabase_url = env("ORVANE_SUPABASE_URL").value_or(std::string(default_url));
  while (!s.supabase_url.empty() && s.supabase_url.back() == '/') s.supabase_url.pop_back();
  if (auto key = env("ORVANE_SUPABASE_KEY")) {
    s.supabase_anon_key = std::move(*key);
  } else {
    s.supabase_anon_key = env("ORVANE_SUPABASE_ANON_KEY").value_or(std::string(default_key));
  }
  s.loopback_host = std::string(LOOPBACK_HOST);
  s.loopback_port = LOOPBACK_PORT;
  // CallbackServer::answer() compares with its own "/callback" text, so CALLBACK_PATH and that
  // text must change together.
  s.redirect_uri = "http://" + s.loopback_host + ":" + std::to_string(s.loopback_port) + std::string(CALLBACK_PATH);
  s.releases_bucket = std::string(RELEASES_BUCKET);
  // Without a backend there is no bucket: a path alone would be an address of nothing.
  if (s.supabase_url.empty()) return s;
  s.releases_base_url = s.supabase_url + "/storage/v1/object/public/" + s.releases_bucket;
  s.update_feed_url = s.releases_base_url + "/latest.json";
  return s;
}

bool configured(const Settings& settings) { return !settings.supabase_url.empty(); }

const Settings& settings() {
  // Set before the settings are built: a thread that already sees true and calls settings() waits
  // for that same initialisation.
  read_once.store(true);
  static const Settings kept = from_environment(process_environment, built_in_url(), built_in_key());
  return kept;
}

bool settings_read() { return read_once.load(); }

Answers answers() {
  std::lock_guard lock(answers_mutex);
  return given_answers();
}

Answers set_answers(Answers given) {
  std::lock_guard lock(answers_mutex);
  // After the swap `given` holds the former answers, which a test can pass back to restore them.
  std::swap(given_answers(), given);
  return given;
}

bool has_account_service() {
  if (const std::optional<bool> given = answers().account_service) return *given;
  // The question alone keeps nothing: the settings are kept once something uses them, and a test
  // backend set up after a sheet asked still finds them unread.
  if (settings_read()) return configured(settings());
  return configured(from_environment(process_environment, built_in_url(), built_in_key()));
}

bool has_reviewer_door() {
  if (const std::optional<bool> given = answers().reviewer_door) return *given;
  return reviewer::configured_credential().has_value();
}

}  // namespace cloud::config
