#include "cloud/providers.h"

#include "cloud/provider_marks.h"

namespace cloud::providers {

const std::vector<AuthProvider>& all_providers() {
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
