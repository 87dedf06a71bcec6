// The app-reviewer credential check and the throttle that slows repeated wrong tries. The build
// holds only a salt and the slow scrypt digest of the credential, never the credential itself.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace reviewer {

// Wrong tries after which every further one must wait.
inline constexpr int MAX_FREE_TRIES = 5;

// scrypt's cost: CPU and memory N, block size r, parallelism p; 32 MiB of work at these values.
struct ScryptCost {
  std::uint64_t n = 32768;
  std::uint64_t r = 8;
  std::uint64_t p = 1;
};
inline constexpr ScryptCost COST{};
// What the derivation may use; OpenSSL's own ceiling (32 MiB) would refuse the cost above.
inline constexpr std::uint64_t MEMORY_CEILING = 134217728;

// A 16-byte salt and the 32-byte digest of the credential.
struct Credential {
  std::vector<unsigned char> salt;
  std::vector<unsigned char> digest;
};

// The credential from its hex texts: 32 and 64 hex digits, else none.
std::optional<Credential> decode_credential(std::string_view salt_hex, std::string_view digest_hex);
// The one the build was configured with; none when the build has none.
const std::optional<Credential>& configured_credential();

// The scrypt key of `secret` (RFC 7914), or none when the derivation fails.
std::optional<std::vector<unsigned char>> scrypt(std::string_view secret, const std::vector<unsigned char>& salt,
                                                 const ScryptCost& cost, std::size_t length);

// True exactly for the configured credential: the user name trimmed of white space, the
// password as typed. Every call costs one derivation, empty input too; without a configured
// credential it is false at once and a warning is logged.
bool accepts(const QString& user, const QString& password);
bool accepts(const QString& user, const QString& password, const std::optional<Credential>& credential,
             const ScryptCost& cost = COST);

// Counts wrong tries; from the fifth on each one blocks further tries for a doubling time,
// 4 s at first, 300 s at most. Kept in memory only.
class Throttle {
 public:
  // Seconds on a monotonic scale.
  using Clock = std::function<double()>;
  explicit Throttle(Clock clock = steady_seconds);

  // Seconds until the next try may reach the check; 0.0 when it may go now, never negative.
  double wait_seconds() const;
  // Records one wrong try.
  void failed();
  int failures() const { return failures_; }

  static double steady_seconds();

 private:
  Clock clock_;
  int failures_ = 0;
  double blocked_until_ = 0.0;
};

// The program's one throttle, on the monotonic clock: every reviewer sheet counts against it,
// so closing and reopening the sheet neither clears the count nor ends a block.
Throttle& shared_throttle();

}  // namespace reviewer
