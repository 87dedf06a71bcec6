/*
 * Produces UUID text: version 4 from random bytes unless a queued id is waiting, version 5 from a
 * SHA-1 hash of a namespace and a name. Both generators stamp the version and variant bits into
 * the raw bytes, then share one formatter.
 */
#include "core/base/uuid.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>

namespace orvane {

namespace {

std::string uuid_bytes_text(const unsigned char* b) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 0xF];
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string uuid_v4_random() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) {
    // The OpenSSL generator seeds itself from the OS; failing that, read the OS source directly.
    FILE* f = std::fopen("/dev/urandom", "rb");
    std::size_t got = f ? std::fread(b, 1, sizeof b, f) : 0;
    if (f) std::fclose(f);
    // Going on would format bytes that were never filled, so the process ends instead.
    if (got != sizeof b) std::abort();
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  // The top two bits become 10, so this byte's first digit is 8, 9, a or b.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  return uuid_bytes_text(b);
}

std::string uuid_v4_text(std::deque<std::string>& id_queue) {
  if (!id_queue.empty()) {
    std::string id = std::move(id_queue.front());
    id_queue.pop_front();
    return id;
  }
  return uuid_v4_random();
}

std::string uuid_v5_text(std::string_view namespace_uuid, std::string_view name) {
  std::string input;
  input.reserve(16 + name.size());
  std::string hex_digits;
  // Dashes are skipped and either letter case is accepted, so differently written forms of one
  // namespace give the same id.
  for (char c : namespace_uuid)
    if (hex_value(c) >= 0) hex_digits += c;
  for (std::size_t i = 0; i + 1 < hex_digits.size() && input.size() < 16; i += 2)
    input += static_cast<char>(hex_value(hex_digits[i]) * 16 + hex_value(hex_digits[i + 1]));
  // Fewer than 32 hex digits are padded with zero bytes.
  input.resize(16, '\0');
  input.append(name);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(input.data(), input.size(), digest, &len, EVP_sha1(), nullptr);
  // SHA-1 yields 20 bytes, of which the first 16 are used.
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x50);
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
  return uuid_bytes_text(digest);
}

}  // namespace orvane
