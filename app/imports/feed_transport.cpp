#include "imports/feed_transport.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <new>
#include <set>

#include "cloud/http/http.h"
#include "cloud/http/http_handle.h"
#include "cloud/http/http_trust.h"
#include "imports/address_class.h"
#include "imports/feed_address.h"
#include "system/worker_threads.h"

namespace feed_fetch {

namespace {

using cloud::http::Gunzip;

// A head this long is no calendar server's: the rest is not waited for.
constexpr int MAX_HEAD_LINES = 100;
constexpr std::size_t MAX_HEAD_LINE = 65536;

// ---- the deadlines running now, for expire_all() ------------------------------------------

std::mutex& list_lock() {
  static std::mutex* lock = new std::mutex;  // downloads may still end while the program exits
  return *lock;
}

std::set<Deadline*>& running() {
  static auto* list = new std::set<Deadline*>;
  return *list;
}

// ---- one hop --------------------------------------------------------------------------------

// Why a callback stopped the transfer.
enum class Stop { None, Head, TooLarge, NotCalendar, BadHead };

struct Hop {
  const HopRequest& request;
  Deadline& deadline;
  HopAnswer answer;
  bool head_done = false;
  int head_lines = 0;
  Stop stop = Stop::None;
  bool gzip = false;
  std::optional<Gunzip> unpacker;
  int sockets_opened = 0;
  int addresses_refused = 0;
};

bool has_bad_byte(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos; }

std::string escaped_target(std::string_view target) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(target.size());
  for (const char c : target) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    }
  }
  return out;
}

// Built from the parts alone: user information is never sent.
std::string curl_url(const HopRequest& request) {
  const bool ipv6 = request.host.find(':') != std::string::npos;
  std::string url = "https://";
  url += ipv6 ? "[" + request.host + "]" : request.host;
  url += ":" + std::to_string(request.port);
  url += request.target.empty() || request.target.front() != '/' ? "/" + escaped_target(request.target)
                                                                  : escaped_target(request.target);
  return url;
}

std::size_t on_head_line(char* data, std::size_t size, std::size_t count, void* user) {
  Hop& hop = *static_cast<Hop*>(user);
  const std::size_t bytes = size * count;
  // Trailers of a chunked body come here too: they change nothing.
  if (hop.head_done) return bytes;
  if (++hop.head_lines > MAX_HEAD_LINES || bytes > MAX_HEAD_LINE + 2) {
    hop.stop = Stop::BadHead;
    return 0;
  }
  const cloud::http::HeadLine line = cloud::http::read_head_line(std::string_view(data, bytes));
  HopAnswer& answer = hop.answer;
  switch (line.kind) {
    case cloud::http::HeadLine::Kind::Status:
      answer = HopAnswer{};
      answer.status = line.status;
      return bytes;
    case cloud::http::HeadLine::Kind::Field:
      answer.headers.emplace_back(std::string(line.name), std::string(line.value));
      return bytes;
    case cloud::http::HeadLine::Kind::Continuation:
      if (!answer.headers.empty()) answer.headers.back().second.append(" ").append(line.value);
      return bytes;
    case cloud::http::HeadLine::Kind::Other: return bytes;
    case cloud::http::HeadLine::Kind::End: break;
  }
  // An interim answer ("100 Continue", "103 Early Hints"): the real one follows.
  if (answer.status >= 100 && answer.status <= 199) return bytes;
  hop.head_done = true;
  if (answer.status != 200) {
    // The head is all an answer but 200 gives: its body is never read.
    hop.stop = Stop::Head;
    return 0;
  }
  const std::optional<std::string> length = answer.header("Content-Length");
  if (length && cloud::http::declared_length_exceeds(*length, hop.request.max_bytes)) {
    hop.stop = Stop::TooLarge;
    return 0;
  }
  const std::optional<std::string> coding = answer.header("Content-Encoding");
  // Values come trimmed: " gzip " and "GZIP" are gzip, "gzip, identity" and "x-gzip" are not.
  hop.gzip = coding && cloud::http::lowered(*coding) == "gzip";
  if (hop.gzip) {
    hop.unpacker.emplace();
  } else if (length && !length->empty()) {
    // Room for what is announced: no more than the cap, which a larger length never passes.
    unsigned long long announced = 0;
    std::from_chars(length->data(), length->data() + length->size(), announced);
    answer.body.reserve(static_cast<std::size_t>(std::min<unsigned long long>(announced, hop.request.max_bytes)));
  }
  return bytes;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  Hop& hop = *static_cast<Hop*>(user);
  const std::size_t bytes = size * count;
  std::string& body = hop.answer.body;
  const std::size_t cap = hop.request.max_bytes;
  if (!hop.gzip) {
    if (bytes > cap - body.size()) {
      hop.stop = Stop::TooLarge;
      return 0;
    }
    cloud::http::make_room(body, bytes, cap);
    body.append(data, bytes);
    return bytes;
  }
  // Never more out of one piece than the cap still allows, and one byte to tell it was passed.
  const Gunzip::State state = hop.unpacker->feed(std::string_view(data, bytes), body, cap + 1 - body.size());
  if (body.size() > cap) {
    hop.stop = Stop::TooLarge;
    return 0;
  }
  if (state == Gunzip::State::Bad) {
    hop.stop = Stop::NotCalendar;
    return 0;
  }
  return bytes;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  Hop& hop = *static_cast<Hop*>(user);
  return hop.deadline.check() ? 1 : 0;
}

bool counted_local(const sockaddr* address, const Transport* transport) {
  if (transport != nullptr && !transport->not_local.empty()) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (address->sa_family == AF_INET) raw = &reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
    if (address->sa_family == AF_INET6) raw = &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (raw != nullptr && inet_ntop(address->sa_family, raw, text, sizeof text) != nullptr &&
        std::find(transport->not_local.begin(), transport->not_local.end(), text) != transport->not_local.end()) {
      return false;
    }
  }
  return is_local_address(address);
}

// Judges each address curl is about to connect to, after its own name lookup: a name that
// resolves here (a rebinding name among them) gets no socket, and curl tries its next address.
curl_socket_t on_open_socket(void* user, curlsocktype purpose, curl_sockaddr* address) {
  Hop& hop = *static_cast<Hop*>(user);
  if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
  if (hop.request.redirected_by && counted_local(&address->addr, hop.request.transport)) {
    ++hop.addresses_refused;
    return CURL_SOCKET_BAD;
  }
  const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd >= 0) ++hop.sockets_opened;
  return fd < 0 ? CURL_SOCKET_BAD : fd;
}

bool is_tls_failure(CURLcode code) {
  switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED: return true;
    default: return false;
  }
}

struct CurlFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

void add_lines(cloud::http::Slist& list, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) cloud::http::append(list, line);
}

}  // namespace

// ---- Deadline -------------------------------------------------------------------------------

Deadline::Deadline(double seconds) : at(cloud::http::time_up_after(seconds)) {
  std::lock_guard lock(list_lock());
  running().insert(this);
}

Deadline::~Deadline() { cancel(); }

double Deadline::remaining() const {
  return std::chrono::duration<double>(at - std::chrono::steady_clock::now()).count();
}

bool Deadline::check() {
  // An owner that stops its download thread ends the download as if its time were up.
  if (!expired.load() && (remaining() <= 0 || workers::stop_requested())) expired.store(true);
  return expired.load();
}

void Deadline::cancel() {
  std::lock_guard lock(list_lock());
  if (listed_) running().erase(this);
  listed_ = false;
}

void Deadline::expire_all() {
  std::lock_guard lock(list_lock());
  for (Deadline* deadline : running()) deadline->expired.store(true);
}

// ---- the hop --------------------------------------------------------------------------------

std::optional<std::string> HopAnswer::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (cloud::http::same_name(key, name)) return value;
  }
  return std::nullopt;
}

std::string _too_slow(std::string_view host) { return std::string(host) + " took too long to send the calendar."; }

std::string _too_large(std::size_t max_bytes) {
  return "This calendar is larger than " + std::to_string(max_bytes / 1048576) +
         " MB, which is more than Orvane can import.";
}

HopAnswer run_hop(const HopRequest& request, Deadline& deadline) {
  const std::string& host = request.host;
  // The expired sentence is the caller's; this one is for a hop that starts with no time left.
  if (deadline.expired.load() || deadline.remaining() <= 0) throw FeedFetchError(host + " took too long to answer.");

  cloud::http::global_init();
  const std::unique_ptr<CURL, CurlFree> owned(curl_easy_init());
  if (!owned) throw std::bad_alloc();
  CURL* c = owned.get();
  Hop hop{request, deadline};

  const std::string url = curl_url(request);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
  // No proxy from the environment: the connect-time check judges the server itself.
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  cloud::http::use_trust(c, request.transport != nullptr ? request.transport->trust : nullptr);
  // The encoding is the download's to undo, under its cap.
  curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(CHUNK));

  const long limit_ms = cloud::http::limit_ms(deadline.at);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limit_ms);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limit_ms);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &hop);
  curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &on_open_socket);
  curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &hop);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &on_head_line);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &hop);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &hop);

  cloud::http::Slist headers;
  for (const auto& [name, value] : request.headers) {
    if (!has_bad_byte(name) && !has_bad_byte(value)) cloud::http::append(headers, name + ": " + value);
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  cloud::http::Slist resolve;
  cloud::http::Slist connect_to;
  if (request.transport != nullptr) {
    add_lines(resolve, request.transport->resolve);
    add_lines(connect_to, request.transport->connect_to);
    curl_easy_setopt(c, CURLOPT_RESOLVE, resolve.get());
    curl_easy_setopt(c, CURLOPT_CONNECT_TO, connect_to.get());
  }

  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OPERATION_TIMEDOUT) deadline.expired.store(true);
  // A body whose last byte came late is late too.
  if (deadline.check()) throw FeedFetchError(_too_slow(host));
  switch (hop.stop) {
    case Stop::Head: return std::move(hop.answer);
    case Stop::TooLarge: throw FeedFetchError(_too_large(request.max_bytes));
    case Stop::NotCalendar: throw FeedFetchError(host + " sent something that isn't a calendar.");
    case Stop::BadHead: throw FeedFetchError("Can't reach " + host + ". Check your connection and try again.");
    case Stop::None: break;
  }
  if (hop.addresses_refused > 0 && hop.sockets_opened == 0) throw FeedFetchError(_local_refusal(*request.redirected_by));
  if (code == CURLE_OK && hop.head_done) {
    // A gzip stream that stops before its end would hand on a calendar with events missing.
    if (hop.unpacker && hop.unpacker->fed() && hop.unpacker->state() != Gunzip::State::Ended) {
      throw FeedFetchError("The download from " + host + " was cut off. Try again.");
    }
    return std::move(hop.answer);
  }
  if (is_tls_failure(code)) throw FeedFetchError("Couldn't make a secure connection to " + host + ".");
  if (!hop.head_done) throw FeedFetchError("Can't reach " + host + ". Check your connection and try again.");
  throw FeedFetchError("The download from " + host + " was cut off. Try again.");
}

}  // namespace feed_fetch
