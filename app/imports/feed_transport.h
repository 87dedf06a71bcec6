// The transport of a calendar download: the one deadline every hop of a download shares, and one
// hop over libcurl (a fresh handle, https and HTTP/1.1 only, nothing reused, no redirect
// followed) that reads the head, and for a 200 the body under a byte cap, gzip unpacked. Every
// failure is a FeedFetchError naming the host only: the address is a credential, so nothing
// here logs, and curl's own error texts are never shown.
#pragma once

#include <openssl/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace feed_fetch {

// Bytes curl asks of the socket per read.
inline constexpr std::size_t CHUNK = 65536;

// The time allowed to one download, redirects included. curl's per-hop limits stop a hop at
// the time left, and the hop's progress check stops it once `expired` is set: by a check that
// finds the time up, or by expire_all() at quit. Nothing but the download's own thread touches
// its connection.
class Deadline {
 public:
  explicit Deadline(double seconds);
  ~Deadline();
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  // Seconds left: `at` minus now, negative once past (never clamped).
  double remaining() const;
  // Sets `expired` when no time is left; whether it is set.
  bool check();
  // Takes the deadline out of expire_all()'s reach; `expired` keeps its value.
  void cancel();
  // Expires every download running now (quitting).
  static void expire_all();

  const std::chrono::steady_clock::time_point at;
  std::atomic<bool> expired{false};

 private:
  bool listed_ = true;  // under the list's lock
};

// What a test puts in the place of the real network; never set by the program.
struct Transport {
  std::vector<std::string> resolve;     // curl RESOLVE entries, "name:port:address[,address]"
  std::vector<std::string> connect_to;  // curl CONNECT_TO entries, "name:port:address:port"
  std::vector<std::string> not_local;   // numeric addresses the connect-time check lets through
  X509_STORE* trust = nullptr;          // in place of the process's trust list
};

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HopRequest {
  std::string host;    // as the address was split: lower case, no brackets
  int port = 443;
  std::string target;  // path and query as written; bytes outside printable ASCII are escaped
  Headers headers;     // sent after Host, in this order
  // Who sent the download here (a redirect), or none for the address the person gave: then
  // every address the name resolves to is judged before its socket opens.
  std::optional<std::string> redirected_by;
  std::size_t max_bytes = 0;
  const Transport* transport = nullptr;
};

struct HopAnswer {
  long status = 0;
  Headers headers;   // the final head's, values trimmed
  std::string body;  // a 200's, unpacked; other answers' bodies are never read

  // The first value of a header by name, compared without case; none when absent.
  std::optional<std::string> header(std::string_view name) const;
};

// One request and its answer: a 200 with its body, any other status with its head alone.
// Raises FeedFetchError naming `request.host`: no time left ("took too long to answer."),
// a cap, content, address or head refusal, a TLS failure, a failure before the head ("Can't
// reach"), or after it ("cut off"). It sets the deadline's `expired` when it finds the time up;
// the caller then shows its own sentence.
HopAnswer run_hop(const HopRequest& request, Deadline& deadline);

// The texts of the sentences the download shows.
std::string _too_slow(std::string_view host);  // "… took too long to send the calendar."
std::string _too_large(std::size_t max_bytes);

}  // namespace feed_fetch
