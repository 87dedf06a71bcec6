// The sign-in methods this application offers, in the order the log-in page and the account
// sheet show them.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace cloud::providers {

// One sign-in method: `id` is the backend's name for it, `name` what the user reads.
struct AuthProvider {
  QString id;
  QString name;
};

// The method an empty id stands for.
inline constexpr const char* DEFAULT_ID = "google";

// Google, then Apple.
const std::vector<AuthProvider>& all_providers();

// The registered method of `id`; an empty id gives the default one. An id never registered
// answers nothing: the backend may hold methods this application does not offer.
std::optional<AuthProvider> get(const QString& id);

// The display name of `id`, or the id itself for a method this application does not offer.
QString shown_name(const QString& id);

}  // namespace cloud::providers
