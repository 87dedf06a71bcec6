// The test backend's certificates, made in memory once per process: an authority the tests
// trust, a server certificate from it for 127.0.0.1 and "localhost", one from it for another
// name, and one from an authority nobody trusts.
#pragma once

#include <openssl/ssl.h>

#include <string>

namespace test_backend {

enum class Certificate {
  Right,      // for 127.0.0.1 and "localhost", from the authority
  WrongName,  // from the authority, for another host's name
  Untrusted,  // for 127.0.0.1, from an authority no list holds
};

struct TlsIdentity {
  std::string authority_pem;  // what a client adds to its trust list
  SSL_CTX* right = nullptr;
  SSL_CTX* wrong_name = nullptr;
  SSL_CTX* untrusted = nullptr;

  SSL_CTX* context(Certificate which) const;
};

// Made at the first call; lives to the end of the process.
const TlsIdentity& tls_identity();

}  // namespace test_backend
