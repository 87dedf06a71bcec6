/*
 * Holds the fixed table of sign-in methods, looks them up by id and builds the address at which
 * the browser starts a sign-in. Lookups go through the one table, and an empty id is replaced by
 * the default before the search.
 */
#include "cloud/providers.h"

#include <algorithm>

#include "cloud/config.h"
#include "cloud/form_encoding.h"
#include "cloud/provider_marks.h"

namespace cloud::providers {

std::string AuthProvider::authorize_url(const std::string& challenge, const std::string& redirect_uri) const {
  const config::Settings& settings = config::settings();
  form_encoding::Pairs query = {{"provider", id.toStdString()},
                                {"redirect_to", redirect_uri.empty() ? settings.redirect_uri : redirect_uri},
                                {"code_challenge", challenge},
                                {"code_challenge_method", "s256"}};
  if (!scopes.isEmpty()) query.emplace_back("scopes", scopes.toStdString());
  for (const auto& [key, value] : extra_params) {
    const std::string k = key.toStdString();
    // The search covers extras already added too, so a key given twice in extra_params keeps its
    // first place and takes its last value.
    auto same = std::find_if(query.begin(), query.end(), [&](const auto& pair) { return pair.first == k; });
    if (same != query.end()) {
      same->second = value.toStdString();
    } else {
      query.emplace_back(k, value.toStdString());
    }
  }
  return settings.supabase_url + "/auth/v1/authorize?" + form_encoding::encode(query);
}

UnknownProvider::UnknownProvider(const std::string& message)
    : orvane_core::KeyError(ORVANE_ERR_KEY, message.empty() ? std::string("unknown provider") : message) {}

const std::vector<AuthProvider>& all_providers() {
  // Built on the first call and kept until exit, so references to it stay valid. Fields not named
  // here keep their defaults: no scopes, no extra parameters, loopback sign-in on.
  static const std::vector<AuthProvider> registered{
      {.id = QStringLiteral("google"),
       .name = QStringLiteral("Google"),
       .button_label = QStringLiteral("Continue with Google"),
       .button_bg = QStringLiteral("#FFFFFF"),
       .button_fg = QStringLiteral("#1F1F1F"),
       .paint_mark = paint_google_mark},
      {.id = QStringLiteral("apple"),
       .name = QStringLiteral("Apple"),
       .button_label = QStringLiteral("Continue with Apple"),
       .button_bg = QStringLiteral("#FFFFFF"),
       .button_fg = QStringLiteral("#000000"),
       .paint_mark = paint_apple_mark}};
  return registered;
}

// Hands back a copy of the record. Ids compare with regard to case: "Google" finds nothing,
// "google" does.
std::optional<AuthProvider> get(const QString& id) {
  const QString wanted = id.isEmpty() ? QString::fromLatin1(DEFAULT_ID) : id;
  for (const AuthProvider& provider : all_providers())
    if (provider.id == wanted) return provider;
  return std::nullopt;
}

// An empty id yields the default method's name, not an empty text, because get() resolves it
// first.
QString shown_name(const QString& id) {
  const std::optional<AuthProvider> provider = get(id);
  return provider ? provider->name : id;
}

}  // namespace cloud::providers
