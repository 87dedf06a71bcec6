/*
 * Keeps the list of sign-in methods and builds the address at which the browser starts one. The
 * list lives in a function-local static that is filled on first use; lookups scan it in order, and
 * registering appends to it or swaps an entry. A separate copy of the first two records backs
 * GOOGLE and APPLE, so these stay the same objects whatever is registered later. No lock guards
 * the list after it is filled, so changes must not overlap with readers.
 */
#include "cloud/sign_in/providers.h"

#include <algorithm>
#include <mutex>

#include "cloud/config.h"
#include "cloud/http/form_encoding.h"
#include "cloud/sign_in/provider_marks.h"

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
    // The search covers extras already added, so of two with the same key the later value wins. An
    // extra named "scopes" likewise replaces the record's own scopes instead of sending the key
    // twice.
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

namespace {

// The registry: filled once, with Google then Apple, before its first reader sees it.
std::vector<ProviderPtr>& registry() {
  static std::vector<ProviderPtr> records;
  static std::once_flag filled;
  // Threads that arrive during the filling wait here, so none sees a half-filled list. The order
  // of the two entries matters, because GOOGLE and APPLE pick theirs by position.
  std::call_once(filled, [] {
    records.push_back(std::make_shared<const AuthProvider>(AuthProvider{.id = QStringLiteral("google"),
                                                                        .name = QStringLiteral("Google"),
                                                                        .button_label = QStringLiteral("Continue with Google"),
                                                                        .button_bg = QStringLiteral("#FFFFFF"),
                                                                        .button_fg = QStringLiteral("#1F1F1F"),
                                                                        .paint_mark = paint_google_mark}));
    records.push_back(std::make_shared<const AuthProvider>(AuthProvider{.id = QStringLiteral("apple"),
                                                                        .name = QStringLiteral("Apple"),
                                                                        .button_label = QStringLiteral("Continue with Apple"),
                                                                        .button_bg = QStringLiteral("#FFFFFF"),
                                                                        .button_fg = QStringLiteral("#000000"),
                                                                        .paint_mark = paint_apple_mark}));
  });
  return records;
}

// The two records as registered at start-up, whatever a test registers later.
const std::vector<ProviderPtr>& built_in() {
  // Copies the pointers, not the records, so these are the very objects the registry holds until
  // one is replaced.
  static const std::vector<ProviderPtr> first = registry();
  return first;
}

std::string quoted(const QString& id) { return "'" + id.toStdString() + "'"; }

}  // namespace

const ProviderPtr& GOOGLE() { return built_in().at(0); }
const ProviderPtr& APPLE() { return built_in().at(1); }

ProviderPtr register_provider(ProviderPtr record, RegisterOptions options) {
  // The copy is made on first use, so it has to happen before the list changes; otherwise a
  // replaced "google" would become what GOOGLE names.
  built_in();  // the start-up pair stays the one GOOGLE and APPLE name
  std::vector<ProviderPtr>& records = registry();
  for (ProviderPtr& kept : records) {
    // `record` is dereferenced unchecked, so it must not be null.
    if (kept->id != record->id) continue;
    if (!options.replace) {
      throw orvane_core::ValueError(ORVANE_ERR_VALUE,
                                    "A sign-in provider with id " + quoted(record->id) + " is already registered");
    }
    // Only the registry's pointer changes. Lists handed out by all_providers and pointers from
    // find keep the earlier record alive.
    kept = record;
    return record;
  }
  records.push_back(record);
  return record;
}

std::vector<ProviderPtr> all_providers() { return registry(); }

ProviderPtr find(const QString& id) {
  const QString wanted = id.isEmpty() ? QString::fromLatin1(DEFAULT_ID) : id;
  for (const ProviderPtr& provider : registry())
    if (provider->id == wanted) return provider;
  return nullptr;
}

ProviderPtr get(const QString& id) {
  ProviderPtr found = find(id);
  if (!found) {
    throw UnknownProvider("Unknown sign-in provider: " + quoted(id.isEmpty() ? QString::fromLatin1(DEFAULT_ID) : id));
  }
  return found;
}

QString shown_name(const QString& id) {
  // An empty id finds the default method, so it shows "Google" and not an empty text.
  const ProviderPtr provider = find(id);
  return provider ? provider->name : id;
}

// Copies the list of pointers, so the destructor undoes additions and replacements alike. Nested
// scopes must end in reverse order, or an outer state would be overwritten by an inner one.
RegistryScope::RegistryScope() : saved_(registry()) {}
RegistryScope::~RegistryScope() { registry() = saved_; }

}  // namespace cloud::providers
