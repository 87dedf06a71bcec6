// Where the account backend lives and where the browser sign-in comes back to, and what this copy
// offers because of it. Read from the environment once per process; the built-in pair is the
// build's (empty unless the build names one), so a build without it runs locally and connects
// nowhere.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cloud::config {

inline constexpr std::string_view LOOPBACK_HOST = "127.0.0.1";
inline constexpr int LOOPBACK_PORT = 53682;
// The listener's path the browser returns to.
inline constexpr std::string_view CALLBACK_PATH = "/callback";
inline constexpr std::string_view RELEASES_BUCKET = "releases";

// The build's backend address and publishable key (the ORVANE_BACKEND_URL and
// ORVANE_BACKEND_KEY build settings); both empty by default.
std::string_view built_in_url();
std::string_view built_in_key();

struct Settings {
  std::string supabase_url;       // no "/" at its end; every reader appends a path starting with "/"
  std::string supabase_anon_key;  // used as given, blanks included
  std::string loopback_host;
  int loopback_port = 0;
  std::string redirect_uri;
  std::string releases_bucket;
  // The backend's public "releases" bucket and its feed; both empty without a backend.
  std::string releases_base_url;
  std::string update_feed_url;
};

// The value of an environment variable, or none when it is not set (set but empty is "").
using Lookup = std::function<std::optional<std::string>(const char* name)>;

// ORVANE_SUPABASE_URL, else the built-in address, with every trailing "/" removed;
// ORVANE_SUPABASE_KEY, else ORVANE_SUPABASE_ANON_KEY, else the built-in key; the rest derived.
Settings from_environment(const Lookup& env, std::string_view default_url, std::string_view default_key);

// A backend to talk to: its address is not empty. Without one the application stays local.
bool configured(const Settings& settings);

// The process's settings, read from its environment at the first call and kept; any thread.
const Settings& settings();
// Whether settings() has been called in this process (a test backend must be set up before).
bool settings_read();

// What this copy offers. Every place that shows, starts or promises one of them asks here.
// An account service: the process names a backend, so there is sign-in and sync (else the
// application is a local library). Asking reads the settings' address without keeping them.
bool has_account_service();
// The app-reviewer door on the log-in page: the build carries the reviewer's credential.
bool has_reviewer_door();

// Answers tests give in place of the process's own; an empty member keeps the process's. The
// update feed's address is updates::resolve_feed_url's answer ("" for none).
struct Answers {
  std::optional<bool> account_service;
  std::optional<std::string> update_feed;
  std::optional<bool> reviewer_door;
};
// The answers now in force; any thread.
Answers answers();
// Puts `given` in force and returns the answers it replaces. For tests only.
Answers set_answers(Answers given);

}  // namespace cloud::config
