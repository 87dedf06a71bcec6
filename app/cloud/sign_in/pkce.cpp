/*
 * Draws random bytes with OpenSSL and writes them, like SHA-256 digests, as URL-safe Base64.
 * make_pkce combines both steps, while the callback listener uses random_text alone for its state.
 */
#include "cloud/sign_in/pkce.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <QByteArray>

#include <stdexcept>

namespace cloud::auth {

namespace {

// A multiple of 3, so Base64 gives 48 / 3 * 4 = 64 characters with no padding.
constexpr int VERIFIER_BYTES = 48;

std::string url_safe_base64(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

}  // namespace

std::string challenge_of(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  // Hashes the verifier's text, as S256 requires, not the raw bytes it was drawn from.
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return url_safe_base64(QByteArray(reinterpret_cast<const char*>(digest), SHA256_DIGEST_LENGTH));
}

std::string random_text(int bytes) {
  QByteArray raw(bytes, '\0');
  // Without secure random bytes no sign-in may start; the system source does not run dry.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1) {
    throw std::runtime_error("the system's secure random source failed");
  }
  return url_safe_base64(raw);
}

Pkce make_pkce() {
  Pkce pair;
  pair.verifier = random_text(VERIFIER_BYTES);
  pair.challenge = challenge_of(pair.verifier);
  return pair;
}

}  // namespace cloud::auth
