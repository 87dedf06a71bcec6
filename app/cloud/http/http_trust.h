// The certificate authorities every TLS connection of the application trusts: the list shipped
// beside the program ("cacert.pem"), else the system's store. Read and parsed once per process
// (some 50 ms) and shared read-only into each new TLS context; nothing else is kept.
#pragma once

#include <QSslConfiguration>
#include <curl/curl.h>
#include <openssl/types.h>

#include <string>
#include <string_view>

namespace cloud::http {

// Makes the handle's TLS contexts take the shared list: no list file is read for it. A store
// of the caller's (a test's or a benchmark's, kept alive past the handle) takes its place when
// given. The first caller reads the list; one whose worker is told to stop meanwhile gives up
// with CloudError("Can't reach the server").
void use_trust(CURL* handle, X509_STORE* store = nullptr);

// A new TLS client configuration for Qt's sockets (the realtime channel, the update
// download): the peer's certificate and name verified against the same list, and only it.
QSslConfiguration _context();

// Adds the certificate authorities of a PEM text to the process's list, for every connection
// made after the call: the test backend's own, made in memory. False when the text holds none.
bool trust_extra(std::string_view pem);

// Where the list came from: the shipped file's path, or "the system store".
std::string trust_source();

}  // namespace cloud::http
