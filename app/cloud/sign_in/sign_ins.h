// The account's linked sign-in methods as the backend last reported them, and the auth calls
// that read them, link one more through the browser, make one primary and unlink one. The calls
// block for one to three exchanges with the signed-in user's access token; worker threads only.
#pragma once

#include <QSet>
#include <QString>
#include <map>
#include <string>

#include "cloud/http/answer_json.h"
#include "cloud/sign_in/auth_session.h"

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

namespace cloud::auth {

// The key of the backend user's own metadata that holds the primary method chosen here.
inline constexpr const char* PRIMARY_KEY = "orvane_primary_provider";

// The methods of a user object of GET "/auth/v1/user". Raises nothing: what is not of the
// expected shape counts as absent. The primary is the chosen one, else the one the account
// was made with, when linked; else the smallest linked id; "" with nothing linked.
SignIns sign_ins_from(const answer_json::Json& payload);

// The browser address that links `provider` to the signed-in account, returning to the
// loopback listener at `redirect_uri` (empty: the configured address). Only an https address
// (plain http to a loopback host) is handed on: any other answer raises CloudError("Couldn't
// start connecting the sign-in.", 502).
std::string identity_authorize_url(const Service& service, const std::string& access_token,
                                   const std::string& challenge, const QString& provider,
                                   const std::string& redirect_uri = {});
std::string identity_authorize_url(const std::string& access_token, const std::string& challenge,
                                   const QString& provider, const std::string& redirect_uri = {});

// The methods as the backend reports them now.
SignIns account_sign_ins(const Service& service, const std::string& access_token);
SignIns account_sign_ins(const std::string& access_token);
QSet<QString> list_identities(const Service& service, const std::string& access_token);
QSet<QString> list_identities(const std::string& access_token);

// Stores `provider` as the chosen primary, linked or not.
void set_primary_provider(const Service& service, const std::string& access_token, const QString& provider);
void set_primary_provider(const std::string& access_token, const QString& provider);

// Unlinks `provider` and answers the methods read afresh afterwards; a method not linked
// deletes nothing and answers the fresh read. Refused before any delete: the primary (a lone
// method always is) with "Make another sign-in method primary before unlinking this one." (409),
// a method without an identity id with "Couldn't unlink that sign-in. Please try again." (502).
SignIns unlink_provider(const Service& service, const std::string& access_token, const QString& provider);
SignIns unlink_provider(const std::string& access_token, const QString& provider);

}  // namespace cloud::auth
