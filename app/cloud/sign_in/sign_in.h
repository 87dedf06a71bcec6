// The two ends of a browser sign-in around the loopback listener: the address the browser opens
// first, and the exchange of the one-time code it brings back, with the PKCE verifier, for a
// session. The exchange blocks for one call and runs on a worker thread; the code and the
// verifier are secrets and never logged.
#pragma once

#include <QString>

#include <string>

#include "cloud/sign_in/auth_session.h"

namespace cloud::auth {

// The registered method's authorize address for `challenge`, returning to the loopback listener
// at `redirect_uri` (empty: the configured address). An empty id is the default method; an id
// never registered raises providers::UnknownProvider ("Unknown sign-in provider: 'id'").
std::string authorize_url(const std::string& challenge,
                          const QString& provider = QString::fromLatin1(providers::DEFAULT_ID),
                          const std::string& redirect_uri = {});

// POST "/auth/v1/token?grant_type=pkce" with the key alone and {"auth_code", "code_verifier"}:
// the session of the answer (its provider the default; the caller sets the one it started with).
// Failures are request_json's and _session_from's, unchanged.
Session exchange_code(const Service& service, const std::string& code, const std::string& verifier);
Session exchange_code(const std::string& code, const std::string& verifier);

}  // namespace cloud::auth
