// The account's profile and terms at the server: its display name, read and stored once, the
// newest terms version everybody must accept, and the record of an acceptance. One blocking
// call each, on a worker thread. A server that can't be reached, or that lacks these objects
// (404), answers quietly: none, "" or false; any other refusal raises CloudError. Names and
// versions are handed on as text, for plain-text display.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "cloud/sign_in/auth_session.h"
#include "cloud/cloud_error.h"

namespace cloud::profile {

// The backend's REST address of `path` (with its query).
std::string _rest(const auth::Service& service, const std::string& path);

// Whether a failure is one to stay quiet about: no answer, or no such object (404).
bool _unavailable(const CloudError& e);

// The profile row: {"display_name", "set_by"}; empty without a name; none when the server
// can't say. A "set_by" missing, null or "" is "user"; one that is no text gives its JSON text.
// An answer that is no array raises CloudError("The server sent something unexpected", 502).
std::optional<std::map<std::string, std::string>> fetch_profile(const auth::Service& service,
                                                                const std::string& access_token);
std::optional<std::map<std::string, std::string>> fetch_profile(const std::string& access_token);

// Stores `name` when the account has none yet; answers the name the server holds. Anything but
// a non-empty text raises CloudError("The server sent something unexpected", 502).
std::string set_display_name(const auth::Service& service, const std::string& access_token, const std::string& name);
std::string set_display_name(const std::string& access_token, const std::string& name);

// The newest required terms version; "" when none is, or for an answer of another shape.
std::string fetch_required_terms(const auth::Service& service, const std::string& access_token);
std::string fetch_required_terms(const std::string& access_token);

// Records the acceptance; true for any success, false quietly (a version the server doesn't
// know is 404).
bool accept_terms(const auth::Service& service, const std::string& access_token, const std::string& version,
                  const std::string& app_version, const std::string& platform, const std::string& clicked_at_iso);
bool accept_terms(const std::string& access_token, const std::string& version, const std::string& app_version,
                  const std::string& platform, const std::string& clicked_at_iso);

}  // namespace cloud::profile
