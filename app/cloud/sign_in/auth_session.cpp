/*
 * Reads the auth service's JSON answers into Session values and makes the calls that refresh,
 * probe, end and delete. Each call has a form that takes a Service and one that fills it from
 * configured_service() and forwards. A refresh posts its token and hands the answer to
 * _session_from, whose readers end in no_session() when a needed part is missing or mistyped, so
 * the caller gets a whole Session or an exception. Failures of a refresh or a deletion reach the
 * caller, is_reachable turns a CloudError into a bool, and revoke swallows everything.
 */
#include "cloud/sign_in/auth_session.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "cloud/http/answer_json.h"
#include "cloud/cloud_error.h"
#include "cloud/config.h"
#include "cloud/http/http.h"
#include "cloud/sign_in/wall_clock.h"

namespace cloud::auth {

namespace {

constexpr const char* NO_SESSION = "Sign-in didn't return a session";
constexpr double DEFAULT_LIFETIME = 3600.0;
constexpr double REVOKE_TIMEOUT = 8.0;

[[noreturn]] void no_session() { throw CloudError(NO_SESSION); }

// A member of an object, or null when the object lacks it.
const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  // Static because a reference to it is returned. It is JSON null, so to the callers a missing key
  // and a key set to null look the same.
  static const nlohmann::json absent;
  const auto found = object.find(key);
  return found == object.end() ? absent : *found;
}

// A text that must be set: a non-empty string, else the answer holds no session.
std::string required_text(const nlohmann::json& object, const char* key) {
  const nlohmann::json& value = member(object, key);
  // The type test must come first: get_ref throws the JSON library's own type_error on a
  // non-string, not the CloudError callers are told to expect.
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) no_session();
  return value.get<std::string>();
}

// A text that may be missing: "" unless it is a non-empty string.
std::string optional_text(const nlohmann::json& object, const char* key) {
  // "user_metadata" arrives here unchecked, so null or a list gives "" instead of failing the
  // sign-in.
  if (!object.is_object()) return {};
  const nlohmann::json& value = member(object, key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

// An object that may be missing: unset values count as an empty one; anything else set that is
// no object leaves the answer without a session.
const nlohmann::json& optional_object(const nlohmann::json& value) {
  // Outlives the call because it is returned by reference. An unset "user" passes here and is
  // refused later, when required_text finds no "id" in this object.
  static const nlohmann::json empty = nlohmann::json::object();
  if (!answer_json::truthy(value)) return empty;
  if (!value.is_object()) no_session();
  return value;
}

// A finite number given as a JSON number or as its text (blanks around it allowed).
double number_of(const nlohmann::json& value) {
  double out = 0.0;
  if (value.is_number()) {
    out = value.get<double>();
  } else if (value.is_string()) {
    std::string_view text = value.get_ref<const std::string&>();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // from_chars takes no leading plus, so "+5" is read as "5"; "+-5" and a lone "+" keep theirs
    // and are refused.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars stops at the first character it can't use: "3600s" yields 3600 without an error,
    // and only the end check refuses it.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) no_session();
  } else {
    no_session();
  }
  // from_chars also accepts "inf" and "nan". A NaN expiry would make the comparison in expiring()
  // false forever, so the token would never count as ending.
  if (!std::isfinite(out)) no_session();
  return out;
}

double expiry_of(const nlohmann::json& payload) {
  const nlohmann::json& at = member(payload, "expires_at");
  if (answer_json::truthy(at)) {
    const double given = number_of(at);
    if (given != 0.0) return given;
  }
  const nlohmann::json& in = member(payload, "expires_in");
  // With the clock at 1000, an "expires_in" of "60" gives 1060 and a missing or null one 4600. An
  // explicit 0 is kept, which makes the session count as expiring at once.
  const double lifetime = in.is_null() ? DEFAULT_LIFETIME : number_of(in);
  return wall_clock::now() + lifetime;
}

}  // namespace

// With expires_at 1000 and a margin of 90 this turns true at 910. A default Session, whose
// expires_at is 0, counts as expiring.
bool Session::expiring(double margin) const { return wall_clock::now() >= expires_at - margin; }

Service configured_service() {
  const config::Settings& settings = config::settings();
  return {settings.supabase_url, settings.supabase_anon_key};
}

Headers _api_headers(const Service& service, const std::optional<std::string>& token) {
  Headers headers = {{"apikey", service.key}};
  if (token && !token->empty()) headers.emplace_back("Authorization", "Bearer " + *token);
  return headers;
}

Headers _api_headers(const std::optional<std::string>& token) { return _api_headers(configured_service(), token); }

Session _session_from(const nlohmann::json& payload) {
  if (!payload.is_object()) no_session();
  const nlohmann::json& user = optional_object(member(payload, "user"));
  Session session;
  // The first required text that fails throws, so no partly filled Session gets out. provider
  // keeps its default here.
  session.access_token = required_text(payload, "access_token");
  session.refresh_token = required_text(payload, "refresh_token");
  session.user_id = required_text(user, "id");
  session.expires_at = expiry_of(payload);
  session.email = optional_text(user, "email");
  if (session.email.empty()) {
    const nlohmann::json& metadata = member(user, "user_metadata");
    session.email = optional_text(metadata, "email");
  }
  return session;
}

Session refresh_session(const Service& service, const std::string& refresh_token) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["refresh_token"] = refresh_token;
  // Sent without a bearer: the refresh token in the body is the credential, so this works after
  // the access token has ended.
  const nlohmann::json answer = http::request_json("POST", service.url + "/auth/v1/token?grant_type=refresh_token",
                                                   {.headers = _api_headers(service), .body = std::move(body)});
  return _session_from(answer);
}

Session refresh_session(const std::string& refresh_token) {
  return refresh_session(configured_service(), refresh_token);
}

bool is_reachable(const Service& service, double timeout) {
  try {
    http::request_json("GET", service.url + "/auth/v1/health", {.headers = _api_headers(service), .timeout = timeout, .deadline = timeout});
    return true;
  } catch (const CloudError& e) {
    // Only a CloudError becomes a result; any other exception goes on to the caller.
    return !e.offline();
  }
}

bool is_reachable(double timeout) { return is_reachable(configured_service(), timeout); }

void revoke(const Service& service, const Session& session) {
  try {
    http::request_json("POST", service.url + "/auth/v1/logout?scope=local",
                       {.headers = _api_headers(service, session.access_token),
                        .timeout = REVOKE_TIMEOUT,
                        .deadline = REVOKE_TIMEOUT});
  } catch (...) {
    // Signing out here never depends on the server hearing of it.
  }
}

void revoke(const Session& session) {
  try {
    // configured_service() runs before the other overload enters its own try block, so what it
    // throws has to be caught here.
    revoke(configured_service(), session);
  } catch (...) {
    // No backend settings to read: nothing to tell.
  }
}

void delete_account(const Service& service, const std::string& access_token) {
  // The bearer token alone says which account goes; the body is an empty object. Nothing is
  // caught, so a caller can't take a failed deletion for a finished one.
  http::request_json("POST", service.url + "/rest/v1/rpc/delete_my_account",
                     {.headers = _api_headers(service, access_token), .body = nlohmann::ordered_json::object()});
}

void delete_account(const std::string& access_token) { delete_account(configured_service(), access_token); }

}  // namespace cloud::auth
