/*
 * Turns the backend's user object into a SignIns and drives the calls that read or change it.
 * account_sign_ins fetches the user and hands the answer to sign_ins_from; list_identities and
 * unlink_provider go through the same path, so ids, e-mails and the primary are derived in one
 * place. set_primary_provider writes the metadata key that sign_ins_from reads back later. No
 * answer is cached here, and the overloads without a Service use configured_service().
 */
#include "cloud/sign_in/sign_ins.h"

#include <algorithm>

#include "cloud/cloud_error.h"
#include "cloud/config.h"
#include "cloud/http/form_encoding.h"
#include "cloud/http/http.h"
#include "cloud/http/http_handle.h"
#include "rules/code_points.h"

namespace cloud {

QSet<QString> SignIns::providers() const {
  QSet<QString> ids;
  for (const auto& [id, identity] : identities) ids.insert(id);
  return ids;
}

bool SignIns::comes_back(const QString& provider) const {
  const auto own = emails.find(provider);
  if (own == emails.end() || own->second.isEmpty()) return false;
  // Plain equality is enough for maps filled by sign_ins_from, which trims and lower-cases each
  // e-mail; the method's own entry is skipped, since it would match itself.
  for (const auto& [id, email] : emails)
    if (id != provider && email == own->second) return true;
  return false;
}

}  // namespace cloud

namespace cloud::auth {

namespace {

using answer_json::Json;
using answer_json::truthy;

constexpr const char* NO_LINK_ADDRESS = "Couldn't start connecting the sign-in.";

// A missing key or a value that is no object gives a reference to one shared null, so lookups can
// be nested without checks between them. A found member is a reference into `object` and lives no
// longer than it.
const Json& member(const Json& object, const char* key) {
  static const Json absent;
  if (!object.is_object()) return absent;
  const auto found = object.find(key);
  return found == object.end() ? absent : *found;
}

// Needs a string value: get throws on another type, so callers test is_string() first.
QString text(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

}  // namespace

SignIns sign_ins_from(const Json& payload) {
  SignIns out;
  const Json& entries = member(payload, "identities");
  if (truthy(entries) && entries.is_array()) {
    for (const Json& entry : entries) {
      const Json& provider_value = member(entry, "provider");
      if (!entry.is_object() || !provider_value.is_string()) continue;
      const QString provider = text(provider_value);
      // "identity_id" wins over "id" when it is truthy. An id that is not text is kept as an empty
      // string: the method still counts as linked, but unlink_provider refuses it.
      const Json& identity_id = truthy(member(entry, "identity_id")) ? member(entry, "identity_id") : member(entry, "id");
      out.identities[provider] = identity_id.is_string() ? text(identity_id) : QString();
      const Json& data = member(entry, "identity_data");
      const Json& email = data.is_object() && truthy(member(data, "email")) ? member(data, "email") : member(entry, "email");
      if (email.is_string()) {
        const QString trimmed = code_points::trimmed(text(email));
        // When a provider appears twice, the later entry sets the identity id, but a blank or
        // absent e-mail leaves the earlier one in place.
        if (!trimmed.isEmpty()) out.emails[provider] = trimmed.toLower();
      }
    }
  }
  const auto linked = [&](const Json& value) {
    return value.is_string() && out.identities.count(text(value)) > 0;
  };
  // With "github" and "google" linked, a chosen "apple" is passed over; a created-with "google"
  // then becomes primary. If that is not linked either, the map's sorted order gives "github".
  const Json& chosen = member(member(payload, "user_metadata"), PRIMARY_KEY);
  const Json& created_with = member(member(payload, "app_metadata"), "provider");
  if (linked(chosen)) {
    out.primary = text(chosen);
  } else if (linked(created_with)) {
    out.primary = text(created_with);
  } else if (!out.identities.empty()) {
    out.primary = out.identities.begin()->first;
  }
  return out;
}

std::string identity_authorize_url(const Service& service, const std::string& access_token,
                                   const std::string& challenge, const QString& provider,
                                   const std::string& redirect_uri) {
  // "skip_http_redirect" asks for the address in a JSON answer rather than a redirect, which is
  // why "url" can be read from the body below.
  const std::string query = form_encoding::encode(
      {{"provider", provider.toStdString()},
       {"redirect_to", redirect_uri.empty() ? config::settings().redirect_uri : redirect_uri},
       {"code_challenge", challenge},
       {"code_challenge_method", "s256"},
       {"skip_http_redirect", "true"}});
  const Json answer = http::request_json("GET", service.url + "/auth/v1/user/identities/authorize?" + query,
                                         {.headers = _api_headers(service, access_token)});
  const Json& url = member(answer, "url");
  // The desktop's opener starts a local program for a file: or unknown scheme.
  if (!url.is_string() || !http::is_web_address(url.get_ref<const std::string&>())) {
    throw CloudError(NO_LINK_ADDRESS, 502);
  }
  return url.get<std::string>();
}

std::string identity_authorize_url(const std::string& access_token, const std::string& challenge,
                                   const QString& provider, const std::string& redirect_uri) {
  return identity_authorize_url(configured_service(), access_token, challenge, provider, redirect_uri);
}

SignIns account_sign_ins(const Service& service, const std::string& access_token) {
  return sign_ins_from(
      http::request_json("GET", service.url + "/auth/v1/user", {.headers = _api_headers(service, access_token)}));
}

SignIns account_sign_ins(const std::string& access_token) {
  return account_sign_ins(configured_service(), access_token);
}

QSet<QString> list_identities(const Service& service, const std::string& access_token) {
  return account_sign_ins(service, access_token).providers();
}

QSet<QString> list_identities(const std::string& access_token) {
  return list_identities(configured_service(), access_token);
}

void set_primary_provider(const Service& service, const std::string& access_token, const QString& provider) {
  // The choice goes under "data", which the backend keeps as the "user_metadata" that
  // sign_ins_from reads. A method that is not linked is ignored there until it is.
  Json data = Json::object();
  data[PRIMARY_KEY] = provider.toStdString();
  Json body = Json::object();
  body["data"] = std::move(data);
  http::request_json("PUT", service.url + "/auth/v1/user",
                     {.headers = _api_headers(service, access_token), .body = std::move(body)});
}

void set_primary_provider(const std::string& access_token, const QString& provider) {
  set_primary_provider(configured_service(), access_token, provider);
}

SignIns unlink_provider(const Service& service, const std::string& access_token, const QString& provider) {
  // Reads first, because the delete needs the identity id and the refusals must rest on the
  // current primary, not on what a caller last saw.
  const SignIns now = account_sign_ins(service, access_token);
  const auto linked = now.identities.find(provider);
  if (linked == now.identities.end()) return now;
  if (provider == now.primary) throw CloudError("Make another sign-in method primary before unlinking this one.", 409);
  if (linked->second.isEmpty()) throw CloudError("Couldn't unlink that sign-in. Please try again.", 502);
  // The id is quoted so that a character such as "/" stays inside its path segment.
  http::request_json("DELETE",
                     service.url + "/auth/v1/user/identities/" + form_encoding::quote(linked->second.toStdString()),
                     {.headers = _api_headers(service, access_token)});
  return account_sign_ins(service, access_token);
}

SignIns unlink_provider(const std::string& access_token, const QString& provider) {
  return unlink_provider(configured_service(), access_token, provider);
}

}  // namespace cloud::auth
