/*
 * Runs a small HTTP/1.1 server on two loopback ports, one plain and one TLS, and answers each
 * connection's single request on a thread of its own. An accept loop per port starts serve(),
 * which reads and logs the request and hands it to respond(). There the key is checked first, then
 * a test's override, then the realtime, health, auth, profile and sync routes, with 404 last. The
 * knobs, the log, the connection list and the idle database connections share mutex_, which is not
 * recursive, so code holding it must not call the locking accessors. Waiting answers sleep on
 * changed_ and tell a release from a reset by counters.
 */
#include "gateway.h"

#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "auth_service.h"
#include "profile_service.h"
#include "gzip_bytes.h"
#include "sync_service.h"
#include "wire.h"

using namespace std::chrono_literals;

namespace test_backend {

namespace {

// How long anything waits for a test that forgot to release it: requests stay bounded.
constexpr auto LONGEST_WAIT = 60s;
// The most database connections kept for reuse; one given back beyond these is dropped.
constexpr std::size_t IDLE_CONNECTIONS = 8;

int listen_on_loopback(const std::string& host, int& port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 || (ntohl(address.sin_addr.s_addr) >> 24) != 127) {
    throw std::runtime_error("the gateway listens on a loopback address only: " + host);
  }
  // Port 0 lets the kernel choose a free one; getsockname below writes the choice back into
  // `address`.
  address.sin_port = 0;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    // Taken before close(), which may change errno.
    const std::string why = std::strerror(errno);
    ::close(fd);
    throw std::runtime_error("listening on " + host + ": " + why);
  }
  port = ntohs(address.sin_port);
  return fd;
}

// An ordered object, so the members come out in the order they are written at the call; the plain
// json type would sort them by name.
std::string json_text(std::initializer_list<std::pair<const char*, const char*>> members) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [k, v] : members) out[k] = v;
  return out.dump();
}

// The "apikey" a request carries: its header, else its query parameter.
std::optional<std::string> api_key_of(const Request& request) {
  if (request.has_header("apikey")) return request.header("apikey");
  return request.query("apikey");
}

bool has(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
  for (const auto& h : headers) {
    if (same_name(h.first, name)) return true;
  }
  return false;
}

}  // namespace

// One accepted socket and its thread. The list in the gateway owns it, and serve() works on a bare
// pointer, so it may be removed only after `done` is set and the thread is joined.
struct Gateway::Connection {
  int fd = -1;
  bool open = true;  // under the gateway's mutex: the socket may be shut down from outside
  // Atomic because serve() sets it after it has let go of the mutex.
  std::atomic<bool> done{false};
  std::thread thread;
};

// Both ports are bound before either accept thread starts, so the addresses hold as soon as the
// constructor returns, and a client that connects early waits in the listen queue.
Gateway::Gateway(GatewayOptions options)
    : options_(std::move(options)), realtime_(std::make_unique<RealtimeService>(*this)) {
  listener_ = listen_on_loopback(options_.address, port_);
  tls_listener_ = listen_on_loopback(options_.address, tls_port_);
  tls_identity();  // made before the first handshake waits for it
  accepter_ = std::thread([this] { accept_loop(listener_, false); });
  tls_accepter_ = std::thread([this] { accept_loop(tls_listener_, true); });
}

// The order matters: first everything that waits is woken, then the accept threads are joined so
// the connection list can no longer grow, and then the connection threads are joined.
Gateway::~Gateway() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& c : connections_) {
      // Wakes a thread blocked in a read or write on this socket. A closed one is skipped, since
      // its descriptor number may already belong to something else in the process.
      if (c->open) ::shutdown(c->fd, SHUT_RDWR);
    }
  }
  changed_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  ::shutdown(tls_listener_, SHUT_RDWR);
  accepter_.join();
  tls_accepter_.join();
  ::close(listener_);
  ::close(tls_listener_);
  // The list is moved out so the joins run without the mutex: each serve() needs it once more to
  // close its socket.
  std::list<std::unique_ptr<Connection>> left;
  {
    std::lock_guard lock(mutex_);
    left.swap(connections_);
  }
  for (auto& c : left) c->thread.join();
}

// Default options hold no key and no database folder, so requests are not checked for a key, and
// whatever asks for a database connection gets pg::Error.
std::unique_ptr<Gateway> Gateway::alone(const std::string& address) {
  GatewayOptions options;
  options.address = address;
  return std::make_unique<Gateway>(options);
}

std::string Gateway::url() const { return "http://" + options_.address + ":" + std::to_string(port_); }
std::string Gateway::tls_url() const { return "https://" + options_.address + ":" + std::to_string(tls_port_); }
const std::string& Gateway::authority_pem() { return tls_identity().authority_pem; }

// One override per path: a second call for the same path replaces the first, even when the two
// name different methods.
void Gateway::answer(const std::string& path, Override override) {
  std::lock_guard lock(mutex_);
  overrides_[path] = std::move(override);
}

void Gateway::set_certificate(Certificate which) {
  std::lock_guard lock(mutex_);
  certificate_ = which;
}

void Gateway::set_clock(std::optional<std::chrono::system_clock::time_point> now) {
  std::lock_guard lock(mutex_);
  clock_ = now;
}

// A set clock stands still: each call gives the same time until it is set again or reset.
std::chrono::system_clock::time_point Gateway::now() const {
  std::lock_guard lock(mutex_);
  return clock_.value_or(std::chrono::system_clock::now());
}

void Gateway::set_token_lifetime(std::chrono::seconds lifetime) {
  std::lock_guard lock(mutex_);
  token_lifetime_ = lifetime;
}

std::chrono::seconds Gateway::token_lifetime() const {
  std::lock_guard lock(mutex_);
  return token_lifetime_;
}

void Gateway::set_browser_account(std::optional<std::string> user_id, std::string refusal) {
  std::lock_guard lock(mutex_);
  browser_account_ = {std::move(user_id), std::move(refusal)};
}

// Returned as a copy, so a route on a connection thread can use it after the lock is gone while a
// test sets another.
Gateway::BrowserAccount Gateway::browser_account() const {
  std::lock_guard lock(mutex_);
  return browser_account_;
}

void Gateway::set_link_account(std::optional<std::string> user_id) {
  std::lock_guard lock(mutex_);
  link_account_ = std::move(user_id);
}

std::optional<std::string> Gateway::link_account() const {
  std::lock_guard lock(mutex_);
  return link_account_;
}

void Gateway::set_profile_objects(bool present) {
  std::lock_guard lock(mutex_);
  profile_objects_ = present;
}

bool Gateway::profile_objects() const {
  std::lock_guard lock(mutex_);
  return profile_objects_;
}

void Gateway::fix_stamp(std::optional<std::string> stamp) {
  std::lock_guard lock(mutex_);
  fixed_stamp_ = std::move(stamp);
}

std::optional<std::string> Gateway::fixed_stamp() const {
  std::lock_guard lock(mutex_);
  return fixed_stamp_;
}

void Gateway::set_import_limit(std::optional<int> limit) {
  std::lock_guard lock(mutex_);
  import_limit_ = limit;
}

std::optional<int> Gateway::import_limit() const {
  std::lock_guard lock(mutex_);
  return import_limit_;
}

void Gateway::set_unknown_setting(std::optional<std::string> key) {
  std::lock_guard lock(mutex_);
  unknown_setting_ = std::move(key);
}

std::optional<std::string> Gateway::unknown_setting() const {
  std::lock_guard lock(mutex_);
  return unknown_setting_;
}

void Gateway::remove_import_tables(bool removed) {
  std::lock_guard lock(mutex_);
  import_tables_removed_ = removed;
}

bool Gateway::import_tables_removed() const {
  std::lock_guard lock(mutex_);
  return import_tables_removed_;
}

// Counts up and sets no flag: a request that arrives later notes the new count as its start, so an
// earlier release does not let it through.
void Gateway::release() {
  {
    std::lock_guard lock(mutex_);
    ++release_count_;
  }
  changed_.notify_all();
}

// Puts the knobs back to their defaults, but leaves the database in use, its idle connections and
// release_count_ as they are. Raising reset_count_ is what makes held answers give up instead of
// going on.
void Gateway::reset() {
  realtime_->reset();
  {
    std::lock_guard lock(mutex_);
    overrides_.clear();
    certificate_ = Certificate::Right;
    clock_.reset();
    token_lifetime_ = DEFAULT_TOKEN_LIFETIME;
    browser_account_ = {};
    link_account_.reset();
    profile_objects_ = true;
    fixed_stamp_.reset();
    import_tables_removed_ = false;
    import_limit_.reset();
    unknown_setting_.reset();
    keep_log_ = true;
    log_.clear();
    accepted_ = 0;
    generated_sent_ = 0;
    ++reset_count_;
  }
  changed_.notify_all();
}

std::vector<Request> Gateway::requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::size_t Gateway::accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

std::size_t Gateway::request_count() const {
  std::lock_guard lock(mutex_);
  return log_.size();
}

// Counts what is in the log, so requests that arrive while keep_log is off do not bring it closer,
// and a reset starts the count at zero again.
bool Gateway::wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return log_.size() >= count; });
}

std::string Gateway::printed_log() const {
  std::string out;
  // requests() gives a copy, so the printing runs without the mutex and new requests can still be
  // logged.
  for (const Request& r : requests()) out += printed(r);
  return out;
}

void Gateway::keep_log(bool keep) {
  std::lock_guard lock(mutex_);
  keep_log_ = keep;
}

// Only idle connections are dropped here. One that is in use at this moment is sorted out by the
// name check in give_back().
void Gateway::use_database(const std::string& name) {
  std::lock_guard lock(mutex_);
  database_ = name;
  idle_.clear();
}

std::string Gateway::database() const {
  std::lock_guard lock(mutex_);
  return database_;
}

// Reuses the connection given back last, else opens a new one. Connecting happens after the lock
// is released, so a slow connect does not stop the other threads.
pg::Connection Gateway::take_connection() {
  std::string name;
  {
    std::lock_guard lock(mutex_);
    if (options_.database_host.empty() || database_.empty()) throw pg::Error("no test database is in use", "");
    if (!idle_.empty()) {
      pg::Connection c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
    name = database_;
  }
  return pg::connect(pg::conninfo(options_.database_host.string(), name));
}

// Keeps the connection only if `database` is still the one in use and there is room; otherwise it
// goes away with the parameter.
void Gateway::give_back(pg::Connection connection, const std::string& database) {
  std::lock_guard lock(mutex_);
  if (database == database_ && idle_.size() < IDLE_CONNECTIONS) idle_.push_back(std::move(connection));
}

void Gateway::with_connection(const std::function<void(PGconn*)>& body) {
  // Read before the connection is taken: if a test switches databases in between or while `body`
  // runs, this older name no longer matches and the connection is not kept for the new database.
  const std::string name = database();
  pg::Connection c = take_connection();
  body(c.get());  // a connection whose statement threw is dropped, not kept
  give_back(std::move(c), name);
}

// The role and the user id are both local to the transaction, so after COMMIT the connection goes
// back to the idle list as the owner's again, with nothing left of this user.
void Gateway::as_user(const std::string& user_id, const std::function<void(PGconn*)>& body) {
  with_connection([&](PGconn* c) {
    pg::exec(c, "BEGIN");
    try {
      pg::exec(c, "SET LOCAL ROLE authenticated");
      // The last argument, true, limits the setting to this transaction, as LOCAL does for the
      // role above.
      pg::exec(c, "SELECT set_config('request.user_id', $1, true)", {user_id});
      body(c);
      pg::exec(c, "COMMIT");
    } catch (...) {
      // Plain PQexec, its result ignored: a failing ROLLBACK must not replace the exception on its
      // way out. That exception also passes through with_connection(), which then drops the
      // connection.
      PQclear(PQexec(c, "ROLLBACK"));
      throw;
    }
  });
}

// Runs once per port until the listener is shut down. On each new connection it also clears away
// finished ones, so the list does not grow with every request of a long test run.
void Gateway::accept_loop(int listener, bool tls) {
  while (true) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // A signal, or a client that left before it was accepted, concerns one call only; the loop
      // goes on.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // shut down
    }
    // A peer that stops reading or sending makes the blocked call fail after 60 seconds, so its
    // thread ends.
    timeval limit{static_cast<time_t>(LONGEST_WAIT.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::list<std::unique_ptr<Connection>> finished;
    std::lock_guard lock(mutex_);
    // The destructor has already walked the list of connections, so one added now would never be
    // shut down by it.
    if (stopping_) {
      ::close(fd);
      return;
    }
    ++accepted_;
    for (auto it = connections_.begin(); it != connections_.end();) {
      if ((*it)->done) {
        finished.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
    // Joined with the mutex held. That cannot deadlock, because serve() sets `done` only after its
    // last use of the mutex.
    for (auto& f : finished) f->thread.join();  // already past their last step
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    Connection* raw = connection.get();
    connections_.push_back(std::move(connection));
    // Still under the lock, so neither the other accept loop nor the destructor can see the entry
    // before its thread is stored.
    raw->thread = std::thread([this, raw, tls] { serve(raw, tls); });
  }
}

// Handles one request from handshake to close. The inner block destroys the stream while the
// descriptor is still open; only then is the socket closed and the entry marked done.
void Gateway::serve(Connection* connection, bool tls) {
  // A peer gone mid-write is an EPIPE for this thread, not a SIGPIPE for the test program
  // (OpenSSL writes with plain write()).
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  SSL_CTX* context = nullptr;
  if (tls) {
    std::lock_guard lock(mutex_);
    // Chosen per connection, so a changed certificate shows from the next one and leaves those
    // already under way alone.
    context = tls_identity().context(certificate_);
  }
  {
    std::unique_ptr<wire::Stream> stream =
        tls ? wire::Stream::tls(connection->fd, context) : wire::Stream::plain(connection->fd);
    if (stream) {
      Request request;
      switch (wire::read_request(*stream, request)) {
        case wire::Read::Request: {
          ReleaseMark mark;
          {
            std::lock_guard lock(mutex_);
            if (keep_log_) log_.push_back(request);
            // Noted in the same locked step as the log entry. A test that sees the request in the
            // log and then calls release() is sure to count as later: with the mark at 2, that
            // release makes it 3, and the wait passes even if it begins afterwards.
            mark = {release_count_, reset_count_};
          }
          changed_.notify_all();
          try {
            // An exception from a route turns into a 500 with its text, so it reaches the client
            // and does not end the test process.
            respond(*stream, request, mark);
          } catch (const std::exception& e) {
            send_json(*stream, 500, json_text({{"message", e.what()}}));
          }
          break;
        }
        case wire::Read::Malformed: send_json(*stream, 400, json_text({{"message", "malformed request"}})); break;
        case wire::Read::TooLarge: send_json(*stream, 413, json_text({{"message", "request too large"}})); break;
        case wire::Read::End: break;
      }
    }
  }
  {
    // Closing and clearing `open` are one step for the destructor, which therefore does not shut
    // down a number that has been reused.
    std::lock_guard lock(mutex_);
    connection->open = false;
    ::close(connection->fd);
  }
  connection->done = true;
}

// The key check comes before the overrides, so a request with a wrong key gets 401 even on a path
// a test has set.
void Gateway::respond(wire::Stream& stream, const Request& request, ReleaseMark& mark) {
  // The browser opens the authorize address itself, without the key.
  if (!options_.key.empty() && request.path() != "/auth/v1/authorize") {
    const auto given = api_key_of(request);
    if (!given) {
      send_json(stream, 401,
                json_text({{"message", "No API key found in request"},
                            {"hint", "No `apikey` request header or url param was found."}}));
      return;
    }
    if (*given != options_.key) {
      send_json(stream, 401,
                json_text({{"message", "Invalid API key"},
                            {"hint", "Double check your Supabase `anon` or `service_role` API key."}}));
      return;
    }
  }
  // Copied out of the map: sending or holding an answer can take a minute, and the test must be
  // able to change knobs meanwhile.
  std::optional<Override> chosen;
  {
    std::lock_guard lock(mutex_);
    const auto matches = [&](const std::string& key) {
      const auto it = overrides_.find(key);
      return it != overrides_.end() && (it->second.method.empty() || it->second.method == request.method) ? it
                                                                                                           : overrides_.end();
    };
    // The path's own override counts only if its method fits. With one for POST alone, a GET on
    // that path falls through to "*" and, without that, to the real route.
    auto it = matches(request.path());
    if (it == overrides_.end()) it = matches("*");
    if (it != overrides_.end()) chosen = it->second;
  }
  if (chosen && chosen->then_route) {
    // False means reset, stopped or never released; returning without writing ends the connection
    // unanswered.
    if (!wait_override(*chosen, mark)) return;
  } else if (chosen) {
    send_override(stream, *chosen, mark);
    return;
  }
  // Comes after the overrides, so a test can refuse or delay a WebSocket upgrade like any other
  // request.
  if (RealtimeService::is_upgrade(request)) {
    realtime_->serve(stream, request);
    return;
  }
  if (request.method == "GET" && request.path() == "/auth/v1/health") {
    health(stream);
    return;
  }
  if (auto reply = auth_service::route(*this, request)) {
    send(stream, reply->status, reply->headers, reply->body, std::nullopt);
    return;
  }
  if (auto reply = profile_service::route(*this, request)) {
    send(stream, reply->status, reply->headers, reply->body, std::nullopt);
    return;
  }
  if (auto reply = sync_service::route(*this, request)) {
    send(stream, reply->status, reply->headers, reply->body, std::nullopt);
    return;
  }
  send_json(stream, 404, json_text({{"message", "no Route matched with those values"}}));
}

// Asks the database for real, so a gateway with none in use answers 503 here.
void Gateway::health(wire::Stream& stream) {
  try {
    with_connection([](PGconn* c) { pg::exec(c, "SELECT 1"); });
  } catch (const pg::Error& e) {
    send_json(stream, 503, json_text({{"msg", e.what()}}));
    return;
  }
  send_json(stream, 200,
            json_text({{"version", "v2.170.0"},
                        {"name", "GoTrue"},
                        {"description", "GoTrue is a user registration and authentication API"}}));
}

// Compares the counters with the mark. A timeout leaves them equal and gives false; a reset gives
// false even if a release came as well. Only mark.released moves on: after a head let go at count
// 5, the body waits for 6, while a reset stays visible to later waits.
bool Gateway::wait_release(std::chrono::milliseconds limit, ReleaseMark& mark) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit,
                    [&] { return stopping_ || release_count_ != mark.released || reset_count_ != mark.resets; });
  const bool released = !stopping_ && reset_count_ == mark.resets && release_count_ != mark.released;
  // A later wait of the same answer (the body after a held head) waits for a later release.
  mark.released = release_count_;
  return released;
}

// Sleeps for `length` but ends early, with false, when the gateway stops. A release or reset wakes
// it only to go on waiting.
bool Gateway::pause(std::chrono::milliseconds length) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, length, [&] { return stopping_; });
}

// Drip comes first and sends byte by byte with a pause after each one. Otherwise a last-byte delay
// splits the bytes: "abc" goes out as "ab", a pause, then "c".
bool Gateway::write_as(wire::Stream& stream, const Override& o, std::string_view bytes) {
  if (o.drip.count() > 0) {
    for (const char c : bytes) {
      if (!stream.write(std::string_view(&c, 1)) || !pause(o.drip)) return false;
    }
    return true;
  }
  if (o.last_byte_delay.count() > 0 && !bytes.empty()) {
    return stream.write(bytes.substr(0, bytes.size() - 1)) && pause(o.last_byte_delay) &&
           stream.write(bytes.substr(bytes.size() - 1));
  }
  return stream.write(bytes);
}

// The delay runs first, then the hold, which gives up after LONGEST_WAIT.
bool Gateway::wait_override(const Override& o, ReleaseMark& mark) {
  if (o.delay.count() > 0 && !pause(o.delay)) return false;
  return !o.hold || wait_release(LONGEST_WAIT, mark);
}

// The first matching case wins: close, generated data, stall, broken or endless chunks, chunks,
// reset, body drip, plain. Knobs of a later case have no effect once an earlier one has returned.
bool Gateway::send_override(wire::Stream& stream, const Override& o, ReleaseMark& mark) {
  if (!wait_override(o, mark)) return false;
  if (o.close_without_answer) return true;
  if (o.generated_bytes > 0 || o.generated_rows > 0) return send_generated(stream, o);
  std::string body = o.gzip || o.broken_gzip ? gzip(o.body) : o.body;
  // A wrong magic byte: no gzip reader gets past the header.
  if (o.broken_gzip) body[0] = '\x00';
  std::vector<std::pair<std::string, std::string>> headers = o.headers;
  if (o.gzip || o.broken_gzip) headers.emplace_back("Content-Encoding", "gzip");
  if (o.stall_after_headers) {
    // The head goes out complete, with its length and blank line, so the client knows a body is
    // due and waits for it. If the answer was also held, the body needs a second release.
    std::string out = head(o.status, headers, o.date);
    out += "Content-Length: " + o.content_length.value_or(std::to_string(body.size())) + "\r\n\r\n";
    if (!stream.write(out)) return false;
    // Released: the body follows; reset or stopped: the connection just ends.
    if (wait_release(LONGEST_WAIT, mark)) stream.write(body);
    return true;
  }
  const bool chunked = o.chunked > 0 || o.broken_chunked || o.endless_chunked;
  // HTTP gives these statuses no body, so neither a body nor a Content-Length is sent.
  const bool bodiless = o.status == 204 || o.status == 304 || o.status < 200;
  if (bodiless) body.clear();
  std::string out = head(o.status, headers, o.date);
  if (chunked) {
    out += "Transfer-Encoding: chunked\r\n";
  } else if (!o.close_delimited && !bodiless) {
    out += "Content-Length: " + o.content_length.value_or(std::to_string(body.size())) + "\r\n";
  }
  out += "\r\n";
  // A chunk begins with its size in hexadecimal, which "zz" is not.
  if (o.broken_chunked) return write_as(stream, o, out + "zz\r\nnot a chunk\r\n");
  if (o.endless_chunked) {
    if (!write_as(stream, o, out)) return false;
    // Chunk sizes are hexadecimal: 1000 is 4096, the number of bytes that follow. The closing zero
    // chunk is never sent, so the loop runs until a write fails or the gateway stops.
    const std::string piece = "1000\r\n" + std::string(4096, 'x') + "\r\n";
    while (stream.write(piece)) {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    return true;
  }
  if (o.chunked > 0) {
    // A body of 10 bytes with `chunked` at 4 becomes chunks of 4, 4 and 2, then the zero chunk
    // that ends the body.
    for (std::size_t at = 0; at < body.size(); at += o.chunked) {
      const std::size_t take = std::min(o.chunked, body.size() - at);
      char size[24];
      std::snprintf(size, sizeof size, "%zx\r\n", take);
      out += size;
      out.append(body, at, take);
      out += "\r\n";
    }
    out += "0\r\n\r\n";
    return write_as(stream, o, out);
  }
  if (o.reset_after) {
    // Content-Length already promised more than is sent here when the cut falls inside the body; a
    // cut past its end sends all of it.
    out.append(body, 0, std::min(*o.reset_after, body.size()));
    const bool sent = write_as(stream, o, out);
    // Time for the client to read what came before the reset, which would drop it unread.
    pause(std::chrono::milliseconds(100));
    stream.abort_on_close();
    return sent;
  }
  // Unlike `drip`, which slows the head too, this sends the head at once and only the body byte by
  // byte.
  if (o.body_drip.count() > 0) {
    if (!stream.write(out)) return false;
    for (const char c : body) {
      if (!stream.write(std::string_view(&c, 1)) || !pause(o.body_drip)) return false;
    }
    return true;
  }
  return write_as(stream, o, out + body);
}

// Streams a body too large to hold in memory, in pieces of about 1 MiB, either as a JSON array of
// rows or as patterned bytes. Rows win when both are set.
bool Gateway::send_generated(wire::Stream& stream, const Override& o) {
  // Rows of one width, so the length is known ahead.
  const auto row = [](std::uint64_t n) {
    char text[96];
    std::snprintf(text, sizeof text,
                  R"({"id":"row-%012llu","name":"x","server_updated_at":"2025-03-01T09:05:07.123456+00:00"})",
                  static_cast<unsigned long long>(n));
    return std::string(text);
  };
  const std::uint64_t rows = o.generated_rows;
  // Two brackets, the rows and the commas between them. A row is 91 characters, so 3 rows make 2 +
  // 273 + 2 = 277. This holds while row numbers fit their 12 padded digits.
  const std::uint64_t length =
      rows > 0 ? 2 + rows * row(0).size() + (rows - 1) : o.generated_bytes;
  std::string out = head(o.status, o.headers, o.date);
  out += "Content-Length: " + o.content_length.value_or(std::to_string(length)) + "\r\n\r\n";
  if (!stream.write(out)) return false;
  // Counts a piece only once it is written, and takes the mutex after the write, so a slow client
  // does not block the test's own calls.
  const auto take = [&](std::string_view piece) {
    if (!stream.write(piece)) return false;
    std::lock_guard lock(mutex_);
    generated_sent_ += piece.size();
    return true;
  };
  constexpr std::size_t PIECE = 1 << 20;
  if (rows > 0) {
    std::string piece = "[";
    for (std::uint64_t n = 0; n < rows; ++n) {
      if (n > 0) piece += ',';
      piece += row(n);
      // exchange() hands over the full piece and leaves an empty one to fill, which keeps memory
      // near one piece however many rows there are.
      if (piece.size() >= PIECE && !take(std::exchange(piece, std::string()))) return false;
    }
    return take(piece + "]");
  }
  std::string piece(PIECE, '\0');
  // The pattern starts again with each piece: the byte at position 1048576 is 0, not 149 as an
  // unbroken count modulo 251 would give.
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i % 251);
  for (std::uint64_t at = 0; at < length; at += piece.size()) {
    // The last piece is cut to what is left: 2500000 bytes go out as 1048576, 1048576 and 402848.
    if (!take(std::string_view(piece.data(), static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), length - at))))) {
      return false;
    }
  }
  return true;
}

std::uint64_t Gateway::generated_sent() const {
  std::lock_guard lock(mutex_);
  return generated_sent_;
}

void Gateway::send_json(wire::Stream& stream, int status, const std::string& body) {
  send(stream, status, {}, body, std::nullopt);
}

// Leaves the head open, without the blank line, so the caller can add its length or encoding and
// must then end it. With `date` set it calls now(), which locks the mutex, so it must not be
// called with that held.
std::string Gateway::head(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                          bool date) const {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(wire::reason(status)) + "\r\n";
  if (date) {
    out += "Date: " +
           wire::http_date(std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count()) + "\r\n";
  }
  if (!has(headers, "Content-Type")) out += "Content-Type: application/json\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  // True for each answer: serve() reads one request per connection.
  out += "Connection: close\r\n";
  return out;
}

// Writes head and body in one go. `length` replaces the body's true size in Content-Length but
// does not change what is sent.
void Gateway::send(wire::Stream& stream, int status, const std::vector<std::pair<std::string, std::string>>& headers,
                   const std::string& body, const std::optional<std::string>& length, bool date) {
  std::string out = head(status, headers, date);
  const bool bodiless = status == 204 || status == 304 || status < 200;
  if (!bodiless) out += "Content-Length: " + length.value_or(std::to_string(body.size())) + "\r\n";
  out += "\r\n";
  if (!bodiless) out += body;
  stream.write(out);
}

}  // namespace test_backend
