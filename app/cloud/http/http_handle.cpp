/*
 * Runs one libcurl transfer under limits of address, time and size. Handle's constructor parses
 * and vets the address before any curl transfer handle exists, then sets the options that stay the
 * same for each run. read_capped points curl's header and body callbacks at a Sink on its own
 * stack and calls perform, during which curl also polls Handle::progress for the deadline, silence
 * and stop requests. A callback that ends the transfer first sets a flag, because curl's result
 * code alone can't tell these endings apart; read_capped and why read the flags afterwards.
 */
#include "cloud/http/http_handle.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "cloud/cloud_error.h"
#include "cloud/http/http_trust.h"
#include "system/diagnostics.h"
#include "system/worker_threads.h"

namespace cloud::http {

namespace {

constexpr const char* UNREACHABLE = "Can't reach the server";
// The most room a Content-Length reserves ahead; a larger body grows as it arrives.
constexpr unsigned long long RESERVE_HINT = 8u << 20;
// The shortest limit curl gets for a whole exchange, even with no time left.
constexpr long SHORTEST_LIMIT_MS = 50;

const diagnostics::Logger& log() {
  static const diagnostics::Logger logger("velora.cloud");
  return logger;
}

// ASCII letters only, whatever the locale; the bytes of a UTF-8 character pass through unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The reserved domain no name under which ever resolves (RFC 6761).
bool is_reserved_invalid(std::string_view host) {
  while (!host.empty() && host.back() == '.') host.remove_suffix(1);
  // The dot in the suffix matters: "a.invalid" matches but "notinvalid" does not. Trailing dots
  // are gone by now, so "a.invalid." matches too.
  return host == "invalid" || host.ends_with(".invalid");
}

// Whether `scheme` is one entry of a comma-separated list such as "https,file", compared whole and
// without case, so "http" does not match an "https" entry.
bool protocol_asked(std::string_view protocols, std::string_view scheme) {
  while (!protocols.empty()) {
    const auto comma = protocols.find(',');
    if (same_name(trimmed(protocols.substr(0, comma)), scheme)) return true;
    if (comma == std::string_view::npos) break;
    protocols.remove_prefix(comma + 1);
  }
  return false;
}

// One part of a parsed address, or an empty string when it has none, as with a port that was not
// written. curl allocates the text, so it is copied and then given back with curl_free.
std::string url_part(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return {};
  std::string out(value);
  curl_free(value);
  return out;
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the two callbacks gather during one transfer. `watch` is a reference, so the caller's
// function has to outlive the transfer.
struct Sink {
  std::size_t limit;
  const BodyWatch& watch;
  Answer answer;
  bool headers_done = false;
  bool too_big = false;
  bool cut = false;  // an error body stopped at ERROR_BODY_BYTES

  bool success() const { return answer.status >= 200 && answer.status <= 299; }
};

// curl calls this with one header line at a time. Returning anything but the byte count makes curl
// end the transfer with a write error, which is how an oversized answer is refused before its
// body.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  const HeadLine line = read_head_line(std::string_view(data, bytes));
  switch (line.kind) {
    case HeadLine::Kind::Status:
      // A new answer (an interim one, or a hop): only the last one's headers count.
      sink.answer = Answer{};
      // Without this, a connection that broke in the middle of the final headers would look
      // complete because an earlier answer's headers had ended.
      sink.headers_done = false;
      sink.answer.status = line.status;
      return bytes;
    case HeadLine::Kind::End: sink.headers_done = true; return bytes;
    case HeadLine::Kind::Continuation:
      // A folded header line belongs to the field before it and is joined to it with one space;
      // with no field before it, it is dropped.
      if (!sink.answer.headers.empty()) sink.answer.headers.back().second.append(" ").append(line.value);
      return bytes;
    case HeadLine::Kind::Other: return bytes;
    case HeadLine::Kind::Field: break;
  }
  // Only a success is judged by its announced length: an error body is cut at ERROR_BODY_BYTES
  // however long it claims to be.
  if (sink.success() && same_name(line.name, "content-length") && all_digits(line.value)) {
    if (declared_length_exceeds(line.value, sink.limit)) {
      sink.too_big = true;
      return 0;
    }
    // Room for what is announced, within reason: a lie costs no more than the hint.
    unsigned long long announced = 0;
    // This can't overflow: a number too large for the type already counted as past the limit.
    std::from_chars(line.value.data(), line.value.data() + line.value.size(), announced);
    sink.answer.body.reserve(static_cast<std::size_t>(std::min<unsigned long long>(announced, RESERVE_HINT)));
  }
  sink.answer.headers.emplace_back(std::string(line.name), std::string(line.value));
  return bytes;
}

// Takes one piece of the body. A success is kept whole or refused, while an error answer keeps its
// first ERROR_BODY_BYTES, enough for the server's message.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  std::string& body = sink.answer.body;
  if (sink.success()) {
    // Subtracting avoids an overflowing sum, and can't wrap because body never grows past the
    // limit. With a limit of 10 and 8 bytes held, a piece of 3 is refused and one of 2 fits.
    if (bytes > sink.limit - body.size()) {
      sink.too_big = true;
      return 0;
    }
    make_room(body, bytes, sink.limit);
    body.append(data, bytes);
    // The watch runs after the append, so the answer it sees already holds this piece as well as
    // the headers.
    if (sink.watch && !sink.watch(sink.answer, std::string_view(data, bytes))) {
      sink.answer.stopped = true;
      return 0;
    }
    return bytes;
  }
  // body is still shorter than ERROR_BODY_BYTES here, since reaching that size ends the transfer
  // below.
  const std::size_t take = std::min(bytes, ERROR_BODY_BYTES - body.size());
  body.append(data, take);
  if (body.size() >= ERROR_BODY_BYTES) {
    // Enough of an error answer: the rest is not waited for.
    sink.cut = true;
    return 0;
  }
  return bytes;
}

}  // namespace

// The moment `seconds` from now. NaN counts as no time at all, and the clamp to 100 years keeps
// the conversion to clock ticks in range: on a nanosecond clock that is about 3.2e18, under the
// signed 64-bit maximum of 9.2e18.
std::chrono::steady_clock::time_point time_up_after(double seconds) {
  constexpr double longest = 100.0 * 365 * 24 * 3600;
  const double allowed = std::isnan(seconds) ? 0.0 : std::clamp(seconds, -longest, longest);
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(allowed));
}

// The milliseconds left until `at`, rounded up and held between 50 and 1e9. The floor matters
// because curl reads 0 as no limit: a moment already past gives 50, not an endless transfer. The
// ceiling keeps the value inside a 32-bit long.
long limit_ms(std::chrono::steady_clock::time_point at) {
  const double left_ms =
      std::ceil(std::chrono::duration<double, std::milli>(at - std::chrono::steady_clock::now()).count());
  return std::max(SHORTEST_LIMIT_MS, static_cast<long>(std::min(left_ms, 1e9)));
}

bool is_web_address(const std::string& url) {
  // c_str() would end at the NUL, and curl would then judge only the part before it.
  if (url.find('\0') != std::string::npos) return false;
  global_init();
  const std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  const std::string scheme = lowered(url_part(parsed.get(), CURLUPART_SCHEME));
  const std::string host = lowered(url_part(parsed.get(), CURLUPART_HOST));
  if (host.empty()) return false;
  // The same rule for plain http as in Handle's constructor, answered here without throwing.
  return scheme == "https" || (scheme == "http" && is_loopback(host));
}

// Sorts one raw header line by its form. The name and value are views into `raw`, so they must be
// copied before curl reuses its buffer, as on_header does.
HeadLine read_head_line(std::string_view raw) {
  HeadLine out;
  std::string_view line = raw;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    out.kind = HeadLine::Kind::Status;
    const auto space = line.find(' ');
    if (space != std::string_view::npos) {
      // "HTTP/1.1 404 Not Found" gives "404". When the space ends the line the code is empty, and
      // from_chars leaves the status as it was.
      const std::string_view code = line.substr(space + 1, 3);
      std::from_chars(code.data(), code.data() + code.size(), out.status);
    }
    return out;
  }
  // The empty line that closes a header block has to be caught before front() is called below.
  if (line.empty()) {
    out.kind = HeadLine::Kind::End;
    return out;
  }
  if (line.front() == ' ' || line.front() == '\t') {
    out.kind = HeadLine::Kind::Continuation;
    out.value = trimmed(line);
    return out;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return out;
  out.kind = HeadLine::Kind::Field;
  out.name = line.substr(0, colon);
  out.value = trimmed(line.substr(colon + 1));
  return out;
}

// Several worker threads may arrive here first together; call_once lets one do curl's process-wide
// setup while the others wait for it.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void append(Slist& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) throw std::bad_alloc();
  // On a list that has entries, curl returns the same head it was given, so reset alone would free
  // the list just extended. When the append fails, the throw above leaves the old list still
  // owned.
  list.release();
  list.reset(grown);
}

// Whether a Content-Length value is over the limit. A value equal to the limit passes, and digits
// too many for the type count as over it. Text that is not a plain number gives false, leaving the
// decision to the bytes counted in on_body.
bool declared_length_exceeds(std::string_view value, std::size_t limit) {
  const std::string_view digits = trimmed(value);
  if (!all_digits(digits)) return false;
  unsigned long long number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error == std::errc::result_out_of_range) return true;
  return end == digits.data() + digits.size() && number > limit;
}

// Expects the host in lower case, an IPv6 address in its brackets: "localhost", "[::1]" and the
// whole 127.x.x.x range pass. Names are not looked up, so another name that resolves to this
// machine is refused.
bool is_loopback(std::string_view host) {
  if (host == "localhost") return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    in6_addr v6{};
    const std::string inner(host.substr(1, host.size() - 2));
    return inet_pton(AF_INET6, inner.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
  }
  in_addr v4{};
  const std::string text(host);
  return inet_pton(AF_INET, text.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

bool same_name(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads as many bytes of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Grows the capacity for `more` bytes, doubling so that many small pieces don't each cause a copy.
// The caller makes sure that size plus `more` is within `ceiling`. With 900 bytes held, a capacity
// of 1000, 200 more and a ceiling of 1500, 1100 are needed, doubling would give 2000, and 1500 are
// reserved.
void make_room(std::string& text, std::size_t more, std::size_t ceiling) {
  const std::size_t needed = text.size() + more;
  if (needed <= text.capacity()) return;
  // A fresh string reserves exactly what it is asked; a grown one may double past the ceiling.
  std::string bigger;
  bigger.reserve(std::min(ceiling, std::max(needed, text.capacity() * 2)));
  bigger.append(text);
  text.swap(bigger);
}

// An address that can't be used raises std::invalid_argument, a caller's mistake; a well-formed
// one that may not or can't be reached raises CloudError, like a network failure. Both come before
// anything is sent.
Handle::Handle(const std::string& url, HandleOptions options) : options_(std::move(options)) {
  if (url.find('\0') != std::string::npos) throw std::invalid_argument("the address holds a NUL character");
  // The address is read once, and curl connects to what was checked here.
  url_.reset(curl_url());
  if (!url_) throw std::bad_alloc();
  const CURLUcode read = curl_url_set(url_.get(), CURLUPART_URL, url.c_str(), 0);
  const std::string scheme = lowered(url_part(url_.get(), CURLUPART_SCHEME));
  const std::string host = lowered(url_part(url_.get(), CURLUPART_HOST));
  const std::string port = url_part(url_.get(), CURLUPART_PORT);
  // A file: address (a local feed named by the environment or the build) has no host.
  if (read != CURLUE_OK || (host.empty() && scheme != "file")) {
    throw std::invalid_argument(std::string("not an address the client can use: ") + curl_url_strerror(read));
  }
  if (!protocol_asked(options_.protocols, scheme)) {
    throw std::invalid_argument("the address's scheme is not one this call may use: " + scheme);
  }
  origin_ = scheme + "://" + host + (port.empty() ? "" : ":" + port);
  if (scheme == "http" && !is_loopback(host)) {
    log().warning("refused plain http to " + origin_ + ": only a loopback host is reached without TLS");
    throw CloudError(UNREACHABLE);
  }
  if (is_reserved_invalid(host)) {
    log().warning("no such host " + origin_ + ": the .invalid domain never resolves");
    throw CloudError(UNREACHABLE);
  }

  global_init();
  curl_.reset(curl_easy_init());
  if (!curl_) throw std::bad_alloc();
  CURL* c = curl_.get();
  // curl works from this parsed address instead of a copy, so url_ has to live as long as the
  // transfer.
  curl_easy_setopt(c, CURLOPT_CURLU, url_.get());
  // Without this curl may use signals to time out name lookups, which does not work in a program
  // with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, options_.protocols.c_str());
  // Even a call that starts at a loopback http address can be redirected to https only.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, options_.redirects > 0 ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, options_.redirects);
  // Bodies arrive as sent; a caller that asks for a compressed answer unpacks it itself.
  curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // Seconds to milliseconds, 25.0 giving 25000. It stays at least 1 because curl reads 0 as its
  // own default connect timeout.
  const long limit_ms = std::max(1L, static_cast<long>(options_.timeout * 1000.0));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limit_ms);
  // curl leaves the progress callback off by default; without this line neither silence nor a stop
  // request would end a transfer.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Handle::progress);
  // curl keeps this object's address, so the Handle must stay where it is while a transfer runs.
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
  // Only a TLS connection needs the trust list, whose first reading parses every certificate:
  // a local file never opens one, nor plain http unless it may be redirected to https.
  if (scheme == "https" || (scheme == "http" && options_.redirects > 0)) use_trust(c);
}

// curl calls this repeatedly during a transfer, and a non-zero return aborts it. The limits are
// therefore noticed at the next call, not at the exact moment they pass.
int Handle::progress(void* self, curl_off_t /*dltotal*/, curl_off_t dlnow, curl_off_t /*ultotal*/,
                     curl_off_t ulnow) {
  Handle& h = *static_cast<Handle*>(self);
  // Headers count as movement too: an answer that sends its headers and then nothing is silent
  // from then on, and a request sent after a slow connect starts a fresh wait.
  long request_bytes = 0;
  long header_bytes = 0;
  curl_easy_getinfo(h.curl_.get(), CURLINFO_REQUEST_SIZE, &request_bytes);
  curl_easy_getinfo(h.curl_.get(), CURLINFO_HEADER_SIZE, &header_bytes);
  const curl_off_t moved = dlnow + ulnow + request_bytes + header_bytes;
  const auto now = std::chrono::steady_clock::now();
  // Tested before movement, so an answer that keeps trickling in can't outlast the deadline.
  if (now >= h.due_) {
    h.late_ = true;
    return 1;
  }
  // Any change in the total restarts the silence clock: with a timeout of 25 s and the last byte
  // at 20 s, the first call after 45 s ends the transfer.
  if (moved != h.moved_) {
    h.moved_ = moved;
    h.last_move_ = now;
  } else if (std::chrono::duration<double>(now - h.last_move_).count() > h.options_.timeout) {
    h.timed_out_ = true;
    return 1;
  }
  // The caller's stop is optional, and calling an empty std::function would throw.
  if (workers::stop_requested() || (h.options_.stop && h.options_.stop())) {
    h.stopped_ = true;
    return 1;
  }
  return 0;
}

// Runs the transfer after clearing what an earlier run left, so that why never reports an old
// cause and the silence clock starts now.
CURLcode Handle::perform() {
  error_[0] = '\0';
  moved_ = 0;
  last_move_ = std::chrono::steady_clock::now();
  timed_out_ = false;
  late_ = false;
  stopped_ = false;
  // The whole exchange's limit, as curl's own and as the progress check's.
  due_ = options_.deadline ? time_up_after(*options_.deadline) : std::chrono::steady_clock::time_point::max();
  // With no deadline, 0 turns curl's own limit off, and due_ at the clock's maximum does the same
  // for progress.
  curl_easy_setopt(curl_.get(), CURLOPT_TIMEOUT_MS, options_.deadline ? limit_ms(due_) : 0L);
  return curl_easy_perform(curl_.get());
}

std::string Handle::why(CURLcode code) const {
  // curl gives the same timeout code for a slow connect and for the whole limit, so the clock
  // decides which it was. Reading *options_.deadline is valid here because due_ is only ever
  // reached when a deadline was given.
  if (late_ || (code == CURLE_OPERATION_TIMEDOUT && std::chrono::steady_clock::now() >= due_)) {
    return "the exchange took longer than " + std::to_string(*options_.deadline) + " s";
  }
  if (timed_out_) return "nothing arrived for " + std::to_string(options_.timeout) + " s";
  if (stopped_) return "stopped";
  return std::string(error_[0] != '\0' ? error_ : curl_easy_strerror(code));
}

// Performs the exchange and returns its answer, error statuses included. The caller has to look at
// both `status` and `stopped`, since a body refused by the watch is returned, not thrown.
Answer read_capped(Handle& handle, std::size_t limit, const BodyWatch& watch) {
  Sink sink{limit, watch};
  // A file read has no status line: the file is the whole answer.
  if (handle.origin().rfind("file://", 0) == 0) sink.answer.status = 200;
  curl_easy_setopt(handle.get(), CURLOPT_HEADERFUNCTION, &on_header);
  // The sink ends with this call, so a later run of the same handle has to come through
  // read_capped again, which sets a new one.
  curl_easy_setopt(handle.get(), CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
  const CURLcode code = handle.perform();
  // Checked before the code, because curl reports this refusal as a plain write error, the same as
  // a cut or stopped body.
  if (sink.too_big) {
    log().warning("refused an answer of more than " + std::to_string(limit) + " bytes from " + handle.origin());
    throw CloudError("The server sent more than expected", 502);
  }
  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && (sink.cut || sink.answer.stopped))) {
    return std::move(sink.answer);
  }
  // A refusal whose body broke off, or a redirect that may not be followed, still is that answer.
  if (sink.headers_done && sink.answer.status >= 300) return std::move(sink.answer);
  log().warning("can't reach " + handle.origin() + ": " + handle.why(code));
  throw CloudError(UNREACHABLE);
}

// The first entry of that name wins. A missing header and one with an empty value both give an
// empty string.
std::string header_value(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return {};
}

}  // namespace cloud::http
