// The application's JSON calls to the account backend's auth and REST interfaces: one blocking
// exchange per call on a worker thread, gzip answers accepted, every byte capped, no redirect
// followed (it would carry the key and the bearer to the host the answer names), and every
// failure a CloudError whose offline() marks an unreachable server.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cloud::http {

// The default cap on one JSON answer (also the update feed's); a sync pull page's cap.
inline constexpr std::size_t MAX_JSON_BYTES = 1048576;
inline constexpr std::size_t MAX_PULL_BYTES = 268435456;
inline constexpr double DEFAULT_TIMEOUT = 25.0;
// Seconds a whole exchange may take, however its bytes trickle: any call, and the sync's pushes
// and pulls, whose bodies may reach MAX_PULL_BYTES.
inline constexpr double DEFAULT_DEADLINE = 120.0;
inline constexpr double SYNC_DEADLINE = 300.0;

// "Orvane/" and the application's version.
const std::string& user_agent();

struct JsonCall {
  // Sent after the three defaults (Accept, Accept-Encoding, User-Agent), replacing one of the
  // same name (compared without case); in this order.
  std::vector<std::pair<std::string, std::string>> headers;
  // Written as JSON in the caller's member order; null sends no body (false, 0, {} and [] are
  // bodies, sent with "Content-Type: application/json").
  nlohmann::ordered_json body;
  // Seconds for the connect and each silence.
  double timeout = DEFAULT_TIMEOUT;
  // Seconds for the whole exchange.
  double deadline = DEFAULT_DEADLINE;
  // The cap on a 2xx answer's body, as received and after unpacking.
  std::size_t max_bytes = MAX_JSON_BYTES;
  // When given, a 2xx answer that is a JSON array of more items than this is refused as soon as
  // the reader passes the count, before the rest of it arrives.
  std::optional<std::size_t> max_items;
  // When given, a 2xx answer's headers are added under lower-case names (the last of a
  // repeated name wins) once its body is in, before it is unpacked and parsed.
  std::map<std::string, std::string>* response_headers = nullptr;
  // Asked while the exchange waits; true ends it as unreachable.
  std::function<bool()> stop;
};

// One exchange: the answer's JSON value as answer_json::decode reads it (members in their
// order), null for an empty body or a JSON null. Raises
// CloudError: "Can't reach the server" (0) for any network failure, a refused plain http host
// and a silence or a whole exchange past its time included; "The server sent more than
// expected" (502) past the cap or `max_items`; "The server sent something unexpected" (502: the
// server answered, and Orvane can't read it) for a body that is not JSON or a broken gzip; for
// an error status
// the server's own text (_message) or "Server said " and the status, with that status. A
// method, header or address the client cannot send raises std::invalid_argument.
nlohmann::ordered_json request_json(std::string_view method, const std::string& url, const JsonCall& call = {});

// The error text of an error answer's body: the first truthy of its top-level
// "error_description", "msg", "message" and "error" (a string as it is, anything else as JSON
// text), else `fallback`.
std::string _message(std::string_view raw, const std::string& fallback);

// One gzip stream (RFC 1952, the largest window, no zlib wrapper and no raw deflate) unpacked
// piece by piece as its bytes arrive, its output limited per step: the one gzip reader of the
// program, so a stream that unpacks to far more than it holds never fills memory.
class Gunzip {
 public:
  enum class State { Open, Ended, Bad };

  Gunzip();
  ~Gunzip();
  Gunzip(const Gunzip&) = delete;
  Gunzip& operator=(const Gunzip&) = delete;

  // Unpacks `in` onto the end of `out`, stopping once `room` more bytes have come out, the
  // stream has ended (what follows its end is ignored) or the input is used up. Input held back
  // at the limit is dropped: the caller refuses a stream that reaches it.
  State feed(std::string_view in, std::string& out, std::size_t room);
  State state() const { return state_; }
  // Whether any input was given: an empty body is no stream at all, not one cut short.
  bool fed() const { return fed_; }

 private:
  struct Stream;
  std::unique_ptr<Stream> z_;
  State state_ = State::Open;
  bool fed_ = false;
};

// The unpacked bytes of one gzip stream (nothing after its end is read; a stream cut short
// gives what came out). Never produces more than limit + 1 bytes: more than `limit` raises
// CloudError("The server sent more than expected", 502); bad data raises
// CloudError("The server sent something unexpected", 502).
std::string _gunzip(std::string_view raw, std::size_t limit);

}  // namespace cloud::http
