/*
 * Derives its answers from the maps alone, without a request; comes_back is false for a method
 * whose e-mail is missing or empty.
 */
#include "cloud/sign_ins.h"

namespace cloud {

QSet<QString> SignIns::providers() const {
  QSet<QString> ids;
  for (const auto& [id, identity] : identities) ids.insert(id);
  return ids;
}

bool SignIns::comes_back(const QString& provider) const {
  const auto own = emails.find(provider);
  if (own == emails.end() || own->second.isEmpty()) return false;
  for (const auto& [id, email] : emails)
    if (id != provider && email == own->second) return true;
  return false;
}

}  // namespace cloud
