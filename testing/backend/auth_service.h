// The test backend's auth service on PostgreSQL: accounts with their metadata and sign-in
// methods, sessions with opaque access tokens and refresh tokens that rotate, the refresh,
// log-out and the account's own deletion; the browser's authorize route standing in for the
// provider's consent page, the PKCE code exchange, the user object, its metadata update and the
// linking and unlinking of sign-in methods; and sessions made for tests without a browser.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "request_log.h"

namespace test_backend {

class Gateway;

// An account of a test.
struct TestUser {
  std::string email;
  // The linked sign-in methods; the first is the one the account was made with.
  std::vector<std::string> providers = {"google"};
  nlohmann::json user_metadata = nlohmann::json::object();
  // A uuid; empty: the database makes one.
  std::string id;
};

// Adds the account and its identities to the gateway's database; answers its id.
std::string add_user(Gateway& gateway, const TestUser& user);

// A new session of the account, as a sign-in's token answer gives it.
nlohmann::json issue_session(Gateway& gateway, const std::string& user_id);

// The account of an access token still good, or none. Throws pg::Error without a database.
std::optional<std::string> user_of_access_token(Gateway& gateway, const std::string& token);

namespace auth_service {

struct Reply {
  int status = 200;
  std::string body;  // empty for a 204
  std::vector<std::pair<std::string, std::string>> headers = {};  // a redirect's "Location"
};

// The account of a request's bearer access token, when it is one still good.
std::optional<std::string> bearer_user(Gateway& gateway, const Request& request);

// The answer to an auth route or to the account's deletion; none for a request that is
// neither (the gateway's other routes take it).
std::optional<Reply> route(Gateway& gateway, const Request& request);

}  // namespace auth_service

}  // namespace test_backend
