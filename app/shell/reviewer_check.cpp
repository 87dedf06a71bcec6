#include "shell/reviewer_check.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "system/diagnostics.h"

// The build's credential settings: hex texts, empty when the build has none.
#ifndef ORVANE_REVIEWER_SALT
#define ORVANE_REVIEWER_SALT ""
#endif
#ifndef ORVANE_REVIEWER_DIGEST
#define ORVANE_REVIEWER_DIGEST ""
#endif

namespace reviewer {

namespace {

std::optional<std::vector<unsigned char>> decode_hex(std::string_view hex, std::size_t bytes) {
  if (hex.size() != 2 * bytes) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<unsigned char> out(bytes);
  for (std::size_t i = 0; i < bytes; ++i) {
    const int high = digit(hex[2 * i]), low = digit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return out;
}

}  // namespace

std::optional<Credential> decode_credential(std::string_view salt_hex, std::string_view digest_hex) {
  auto salt = decode_hex(salt_hex, 16);
  auto digest = decode_hex(digest_hex, 32);
  if (!salt || !digest) return std::nullopt;
  return Credential{std::move(*salt), std::move(*digest)};
}

const std::optional<Credential>& configured_credential() {
  static const std::optional<Credential> credential = decode_credential(ORVANE_REVIEWER_SALT, ORVANE_REVIEWER_DIGEST);
  return credential;
}

std::optional<std::vector<unsigned char>> scrypt(std::string_view secret, const std::vector<unsigned char>& salt,
                                                 const ScryptCost& cost, std::size_t length) {
  std::vector<unsigned char> key(length);
  if (EVP_PBE_scrypt(secret.data(), secret.size(), salt.data(), salt.size(), cost.n, cost.r, cost.p, MEMORY_CEILING,
                     key.data(), key.size()) != 1) {
    OPENSSL_cleanse(key.data(), key.size());
    return std::nullopt;
  }
  return key;
}

bool accepts(const QString& user, const QString& password) { return accepts(user, password, configured_credential()); }

bool accepts(const QString& user, const QString& password, const std::optional<Credential>& credential,
             const ScryptCost& cost) {
  if (!credential) {
    diagnostics::logger("velora.reviewer").warning("no reviewer credential is configured; the demo stays closed");
    return false;
  }
  QByteArray secret = (user.trimmed() + QLatin1Char('\n') + password).toUtf8();
  std::optional<std::vector<unsigned char>> key =
      scrypt(std::string_view(secret.constData(), static_cast<std::size_t>(secret.size())), credential->salt, cost,
             credential->digest.size());
  OPENSSL_cleanse(secret.data(), static_cast<std::size_t>(secret.size()));
  if (!key) return false;
  const bool same = CRYPTO_memcmp(key->data(), credential->digest.data(), key->size()) == 0;
  OPENSSL_cleanse(key->data(), key->size());
  return same;
}

Throttle::Throttle(Clock clock) : clock_(clock ? std::move(clock) : Clock(steady_seconds)) {}

double Throttle::steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Throttle::wait_seconds() const { return std::max(0.0, blocked_until_ - clock_()); }

void Throttle::failed() {
  ++failures_;
  if (failures_ >= MAX_FREE_TRIES)
    blocked_until_ = clock_() + std::min(300.0, std::pow(2.0, failures_ - MAX_FREE_TRIES + 2));
}

Throttle& shared_throttle() {
  static Throttle throttle;
  return throttle;
}

}  // namespace reviewer
