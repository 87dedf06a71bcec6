// The account's linked sign-in methods as the backend last reported them.
#pragma once

#include <QSet>
#include <QString>
#include <map>

namespace cloud {

struct SignIns {
  // Method id to the backend's identity id of that linked method.
  std::map<QString, QString> identities;
  // The primary method's id; empty only when nothing is linked.
  QString primary;
  // Method id to its e-mail, trimmed and lower-cased; methods without one have no entry.
  std::map<QString, QString> emails;

  // The linked methods' ids.
  QSet<QString> providers() const;
  // True when `provider` has an e-mail that another linked method shares: the backend links
  // sign-ins of one verified e-mail to one account, so once unlinked it would come back.
  bool comes_back(const QString& provider) const;
};

}  // namespace cloud
