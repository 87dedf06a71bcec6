// The account's session with the backend's auth service: the record of one sign-in, the headers
// and the reader of a token answer every auth call shares, and the calls that refresh a session,
// end it, ask whether the service answers at all and delete the account. The calls block for one
// exchange; they run on worker threads only. Tokens are secrets: nothing here logs one or puts one
// into an error text.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cloud/sign_in/providers.h"

namespace cloud::auth {

// The CloudError status of a failure on this computer rather than at the server.
inline constexpr int LOCAL_FAILURE = -1;

struct Session {
  std::string access_token;
  // Good for one refresh, which hands out the next one.
  std::string refresh_token;
  // Seconds since the Unix epoch when the access token stops being accepted.
  double expires_at = 0.0;
  std::string user_id;
  // "" when the backend gave none.
  std::string email;
  // The sign-in method; the caller, which knows how the person signed in, sets it.
  std::string provider = providers::DEFAULT_ID;

  // Whether the access token ends within `margin` seconds (the boundary included), by the
  // account layer's wall clock.
  bool expiring(double margin = 90.0) const;
};

// Where the calls go: the backend's base address (no "/" at its end) and its publishable key.
struct Service {
  std::string url;
  std::string key;
};

// The process's backend (cloud::config::settings()).
Service configured_service();

using Headers = std::vector<std::pair<std::string, std::string>>;

// "apikey" with the key, and "Authorization: Bearer <token>" when a token is given and not
// empty: the publishable key is never sent as a bearer.
Headers _api_headers(const Service& service, const std::optional<std::string>& token = std::nullopt);
Headers _api_headers(const std::optional<std::string>& token = std::nullopt);

// The session of a token answer of "/auth/v1/token". Its expiry is "expires_at" when that is set
// and not zero, else now + "expires_in" (3600 when absent), either given as a number or as
// numeric text; its e-mail the user's, else the user's metadata's, else "". An answer without an
// access token, a refresh token or a user id, and one whose parts have other types than these,
// raise CloudError("Sign-in didn't return a session") with status 0.
Session _session_from(const nlohmann::json& payload);

// A fresh session for the refresh token, which the backend then refuses: the caller keeps (and
// saves) the session returned. The server's refusal is a CloudError with its status.
Session refresh_session(const Service& service, const std::string& refresh_token);
Session refresh_session(const std::string& refresh_token);

// Whether the auth service answers at all: any answer, an error status or a body Orvane can't
// read too, is true; no connection, or no whole answer within `timeout` seconds, is false.
bool is_reachable(const Service& service, double timeout = 4.0);
bool is_reachable(double timeout = 4.0);

// Ends this computer's session at the server, as a best effort: it never fails.
void revoke(const Service& service, const Session& session);
void revoke(const Session& session);

// Deletes the signed-in account and everything synced to it. A refusal or no connection raises
// CloudError with the server's status, or 0.
void delete_account(const Service& service, const std::string& access_token);
void delete_account(const std::string& access_token);

}  // namespace cloud::auth
