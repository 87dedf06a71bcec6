#include "cloud/providers.h"

namespace cloud::providers {

const std::vector<AuthProvider>& all_providers() {
  static const std::vector<AuthProvider> registered{{QStringLiteral("google"), QStringLiteral("Google")},
                                                    {QStringLiteral("apple"), QStringLiteral("Apple")}};
  return registered;
}

std::optional<AuthProvider> get(const QString& id) {
  const QString wanted = id.isEmpty() ? QString::fromLatin1(DEFAULT_ID) : id;
  for (const AuthProvider& provider : all_providers())
    if (provider.id == wanted) return provider;
  return std::nullopt;
}

QString shown_name(const QString& id) {
  const std::optional<AuthProvider> provider = get(id);
  return provider ? provider->name : id;
}

}  // namespace cloud::providers
