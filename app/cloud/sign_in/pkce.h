// The proof key of one browser sign-in (RFC 7636, S256): the verifier stays in this process,
// the challenge travels in the browser's address, and the backend exchanges the code the browser
// brings back only together with the verifier. Both are secrets until the exchange: never logged.
#pragma once

#include <string>
#include <string_view>

namespace cloud::auth {

struct Pkce {
  std::string verifier;   // 64 characters of the URL-safe Base64 alphabet
  std::string challenge;  // 43: the verifier's SHA-256 digest in URL-safe Base64, unpadded
};

// A fresh pair from 48 bytes of the system's secure random source.
Pkce make_pkce();

// `bytes` bytes of the system's secure random source in URL-safe Base64, unpadded: a value only
// the process that drew it knows. Raises std::runtime_error when the source fails.
std::string random_text(int bytes);

// The S256 challenge of a verifier.
std::string challenge_of(std::string_view verifier);

}  // namespace cloud::auth
