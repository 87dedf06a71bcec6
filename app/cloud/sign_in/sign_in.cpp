/*
 * Both ends go through shared helpers: the provider registry builds the address, and request_json
 * posts the code while _session_from reads the answer.
 */
#include "cloud/sign_in/sign_in.h"

#include "cloud/config.h"
#include "cloud/http/http.h"
#include "cloud/sign_in/providers.h"

namespace cloud::auth {

std::string authorize_url(const std::string& challenge, const QString& provider, const std::string& redirect_uri) {
  // An empty `redirect_uri` is replaced here, so the registered method receives the configured
  // address instead of an empty string.
  return providers::get(provider)->authorize_url(challenge,
                                                 redirect_uri.empty() ? config::settings().redirect_uri : redirect_uri);
}

Session exchange_code(const Service& service, const std::string& code, const std::string& verifier) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["auth_code"] = code;
  body["code_verifier"] = verifier;
  // The verifier must belong to the challenge sent through authorize_url, or the PKCE exchange is
  // refused.
  const nlohmann::json answer = http::request_json("POST", service.url + "/auth/v1/token?grant_type=pkce",
                                                   {.headers = _api_headers(service), .body = std::move(body)});
  return _session_from(answer);
}

Session exchange_code(const std::string& code, const std::string& verifier) {
  return exchange_code(configured_service(), code, verifier);
}

}  // namespace cloud::auth
