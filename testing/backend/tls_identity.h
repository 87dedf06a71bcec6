// The test backend's certificates, made in memory once per process: an authority the tests
// trust, a server certificate from it for the loopback addresses and the test names, one from
// it for another name, one from it that has expired, one from an authority nobody trusts, and
// one that signed itself.
#pragma once

#include <openssl/ssl.h>

#include <string>

namespace test_backend {

enum class Certificate {
  Right,       // for 127.0.0.1, 127.0.0.2, "localhost" and the names of TEST_NAMES, from the authority
  WrongName,   // from the authority, for another host's name
  Untrusted,   // for 127.0.0.1, from an authority no list holds
  Expired,     // for 127.0.0.1, from the authority, past its end
  SelfSigned,  // for 127.0.0.1, signed by its own key
};

// The names under ".test" the right certificate holds, for tests that resolve them to the
// gateway themselves.
inline constexpr const char* TEST_NAMES = "feeds.test,inside.test,other.test,mixed.test";

struct TlsIdentity {
  std::string authority_pem;  // what a client adds to its trust list
  SSL_CTX* right = nullptr;
  SSL_CTX* wrong_name = nullptr;
  SSL_CTX* untrusted = nullptr;
  SSL_CTX* expired = nullptr;
  SSL_CTX* self_signed = nullptr;

  SSL_CTX* context(Certificate which) const;
};

// Made at the first call; lives to the end of the process.
const TlsIdentity& tls_identity();

}  // namespace test_backend
