/*
 * Reads and writes the account's profile and terms through the backend's REST interface. Each
 * request goes through call(), which builds the address and headers, sends it and turns a quiet
 * failure into no value. The function that asked then maps that to its own quiet answer, or checks
 * the shape of a real one. The overloads without a service look up the configured one each time
 * and pass it on. Nothing is cached here, so a repeated call is a new request.
 */
#include "cloud/sign_in/profile_calls.h"

#include "cloud/http/answer_json.h"
#include "cloud/http/http.h"

namespace cloud::profile {

namespace {

using answer_json::Json;

constexpr const char* UNEXPECTED = "The server sent something unexpected";

// The answer of one call, or none when the failure is a quiet one.
std::optional<Json> call(const auth::Service& service, const char* method, const std::string& access_token,
                         const std::string& path, Json body = nullptr) {
  try {
    return http::request_json(method, _rest(service, path),
                              {.headers = auth::_api_headers(service, access_token), .body = std::move(body)});
  } catch (const CloudError& e) {
    // A quiet failure ends here as no value; any other, such as a 401, travels on as the same
    // exception.
    if (_unavailable(e)) return std::nullopt;
    throw;
  }
}

}  // namespace

std::string _rest(const auth::Service& service, const std::string& path) { return service.url + "/rest/v1/" + path; }

bool _unavailable(const CloudError& e) { return e.offline() || e.status() == 404; }

std::optional<std::map<std::string, std::string>> fetch_profile(const auth::Service& service,
                                                                const std::string& access_token) {
  const std::optional<Json> answer = call(service, "GET", access_token, "profiles?select=display_name,set_by&limit=1");
  if (!answer) return std::nullopt;
  // Thrown after call() has returned, so its quiet filter doesn't apply and the caller sees the
  // failure.
  if (!answer->is_array()) throw CloudError(UNEXPECTED, 502);
  std::map<std::string, std::string> row;
  // The empty map means that the server answered without a name, while nullopt means it couldn't
  // say. Nothing is put in the row until a name is found, so "set_by" never comes alone.
  if (answer->empty() || !answer->front().is_object()) return row;
  const Json& first = answer->front();
  const auto name = first.find("display_name");
  if (name == first.end() || !name->is_string()) return row;
  row["display_name"] = name->get<std::string>();
  const auto by = first.find("set_by");
  std::string set_by;
  if (by != first.end() && !by->is_null()) {
    // A number 7 becomes "7". The replace handler keeps dump() from throwing when nested text
    // isn't valid UTF-8.
    set_by = by->is_string() ? by->get<std::string>()
                             : by->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  row["set_by"] = set_by.empty() ? "user" : set_by;
  return row;
}

std::optional<std::map<std::string, std::string>> fetch_profile(const std::string& access_token) {
  return fetch_profile(auth::configured_service(), access_token);
}

std::string set_display_name(const auth::Service& service, const std::string& access_token, const std::string& name) {
  Json body = Json::object();
  body["p_name"] = name;
  const std::optional<Json> answer = call(service, "POST", access_token, "rpc/set_display_name", std::move(body));
  if (!answer) return {};
  // Empty text is refused as well, so "" from this function can only mean that the server was
  // unavailable.
  if (!answer->is_string() || answer->get_ref<const std::string&>().empty()) throw CloudError(UNEXPECTED, 502);
  return answer->get<std::string>();
}

std::string set_display_name(const std::string& access_token, const std::string& name) {
  return set_display_name(auth::configured_service(), access_token, name);
}

std::string fetch_required_terms(const auth::Service& service, const std::string& access_token) {
  const std::optional<Json> answer =
      call(service, "GET", access_token, "terms_versions?select=version&required=eq.true&order=version.desc&limit=1");
  // Unlike the profile, an odd shape is no error here: the caller gets the same "" as for no
  // required version or no connection.
  if (!answer || !answer->is_array() || answer->empty() || !answer->front().is_object()) return {};
  const auto version = answer->front().find("version");
  return version != answer->front().end() && version->is_string() ? version->get<std::string>() : std::string();
}

std::string fetch_required_terms(const std::string& access_token) {
  return fetch_required_terms(auth::configured_service(), access_token);
}

bool accept_terms(const auth::Service& service, const std::string& access_token, const std::string& version,
                  const std::string& app_version, const std::string& platform, const std::string& clicked_at_iso) {
  Json body = Json::object();
  body["p_version"] = version;
  body["p_app_version"] = app_version;
  body["p_platform"] = platform;
  body["p_clicked_at"] = clicked_at_iso;
  // Only the call's success counts; the content of the answer isn't looked at.
  return call(service, "POST", access_token, "rpc/accept_terms", std::move(body)).has_value();
}

bool accept_terms(const std::string& access_token, const std::string& version, const std::string& app_version,
                  const std::string& platform, const std::string& clicked_at_iso) {
  return accept_terms(auth::configured_service(), access_token, version, app_version, platform, clicked_at_iso);
}

}  // namespace cloud::profile
