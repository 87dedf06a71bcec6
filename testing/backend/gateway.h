// The test backend's HTTP side: our own HTTP/1.1 server on 127.0.0.1 in the test process, on a
// port the kernel picks, with TLS on a second port, one thread per connection. It answers the
// backend's routes from the test database (libpq, values always bound) and, per route, whatever
// a test sets (knobs), and keeps a log of what it was asked.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pg.h"
#include "request_log.h"
#include "tls_identity.h"

namespace test_backend {

namespace wire {
class Stream;
}

// What one route answers in place of its own answer.
struct Override {
  std::string method;  // only requests of this method; empty for any
  int status = 200;
  // Sent as given, after "Date"; a "Content-Type" here replaces the default
  // "application/json".
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool gzip = false;         // the body gzipped, with "Content-Encoding: gzip"
  bool broken_gzip = false;  // "Content-Encoding: gzip" over bytes no gzip reader takes
  // Sent in place of the body's true length: a lie, or a text that is no number.
  std::optional<std::string> content_length;
  std::chrono::milliseconds delay{0};  // before anything is sent
  bool stall_after_headers = false;    // the headers, then the body once released (nothing when reset)
  bool close_without_answer = false;
  bool hold = false;  // nothing until the test calls release() (a reset or the end ends it unanswered)
  // After the delay and the hold, the route answers as it would without this override (the
  // rest of it is not used): a real answer the test lets through when it chooses.
  bool then_route = false;
};

struct GatewayOptions {
  // The "apikey" every request must carry (else 401); empty checks none.
  std::string key;
  // The PostgreSQL socket folder; empty: no database behind the routes.
  std::filesystem::path database_host;
};

class Gateway {
 public:
  static constexpr std::chrono::seconds DEFAULT_TOKEN_LIFETIME{3600};

  explicit Gateway(GatewayOptions options = {});
  ~Gateway();
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;

  // One without PostgreSQL and without a key, setting nothing: as many as a test wants.
  static std::unique_ptr<Gateway> alone();

  std::string url() const;      // "http://127.0.0.1:<port>"
  std::string tls_url() const;  // "https://127.0.0.1:<tls port>"
  int port() const { return port_; }
  int tls_port() const { return tls_port_; }
  const std::string& key() const { return options_.key; }
  // The authority the TLS port's certificates come from, for a client's trust list.
  static const std::string& authority_pem();

  // ---- knobs --------------------------------------------------------------------------
  // What requests to `path` ("*": any path without one of its own) answer from now on.
  void answer(const std::string& path, Override override);
  // The certificate the TLS port shows from the next connection on.
  void set_certificate(Certificate which);
  // The time the answers' "Date" header gives; none: the system clock.
  void set_clock(std::optional<std::chrono::system_clock::time_point> now);
  std::chrono::system_clock::time_point now() const;
  // How long the access tokens the auth service hands out from now on last (3600 s).
  void set_token_lifetime(std::chrono::seconds lifetime);
  std::chrono::seconds token_lifetime() const;
  // Lets the held and stalled answers waiting now go on.
  void release();
  // Clears every knob and the log; what waits ends without going on.
  void reset();

  // ---- the log ------------------------------------------------------------------------
  std::vector<Request> requests() const;
  std::size_t request_count() const;
  // Waits until at least `count` requests have arrived; false when `limit` passes first.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const;
  // Every request in its printed form (keys and tokens as "…").
  std::string printed_log() const;
  // Off: nothing is logged (long benchmark loops).
  void keep_log(bool keep);

  // ---- the database -------------------------------------------------------------------
  // The database the routes read from now on ("" for none); idle connections to the last
  // one are closed.
  void use_database(const std::string& name);
  std::string database() const;
  // Runs `body` on a connection to the current database as its owner. Throws pg::Error.
  void with_connection(const std::function<void(PGconn*)>& body);
  // Runs `body` as one data request: a transaction under the role "authenticated" (no
  // BYPASSRLS), with request.user_id set to `user_id`; rolled back when it throws.
  void as_user(const std::string& user_id, const std::function<void(PGconn*)>& body);

 private:
  struct Connection;
  void accept_loop(int listener, bool tls);
  void serve(Connection* connection, bool tls);
  void respond(wire::Stream& stream, const Request& request);
  // The delay and the hold; false when the answer is not to be sent.
  bool wait_override(const Override& override);
  bool send_override(wire::Stream& stream, const Override& override);
  void send_json(wire::Stream& stream, int status, const std::string& body);
  void send(wire::Stream& stream, int status, const std::vector<std::pair<std::string, std::string>>& headers,
            const std::string& body, const std::optional<std::string>& length);
  std::string head(int status, const std::vector<std::pair<std::string, std::string>>& headers) const;
  // Waits until released, reset or stopped; true only when released.
  bool wait_release(std::chrono::milliseconds limit);
  void health(wire::Stream& stream);
  pg::Connection take_connection();
  void give_back(pg::Connection connection, const std::string& database);

  GatewayOptions options_;
  int listener_ = -1;
  int tls_listener_ = -1;
  int port_ = 0;
  int tls_port_ = 0;
  std::thread accepter_;
  std::thread tls_accepter_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::uint64_t release_count_ = 0;
  std::uint64_t reset_count_ = 0;
  std::map<std::string, Override> overrides_;
  Certificate certificate_ = Certificate::Right;
  std::optional<std::chrono::system_clock::time_point> clock_;
  std::chrono::seconds token_lifetime_ = DEFAULT_TOKEN_LIFETIME;
  bool keep_log_ = true;
  std::vector<Request> log_;
  std::list<std::unique_ptr<Connection>> connections_;
  std::string database_;
  std::vector<pg::Connection> idle_;
};

}  // namespace test_backend
