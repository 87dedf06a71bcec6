/*
 * Downloads a calendar over https, following redirects by hand so that each target is judged
 * before it is requested. fetch_feed checks the address and starts one deadline that all hops
 * share; walk then sends a request per hop, carrying the current address, the validators and the
 * redirecting host along in a Walk. The loop ends with a body, with a result without one when the
 * server says nothing changed, or with a FeedFetchError whose sentence names a host.
 */
#include "imports/feed_fetch.h"

#include <algorithm>
#include <utility>

#include "cloud/http/http.h"
#include "cloud/http/http_handle.h"

namespace feed_fetch {

namespace {

// A validator worth sending: not empty, and nothing that could end its header line.
std::optional<std::string> sendable(const std::optional<std::string>& value) {
  // The length is given because a view made from the literal alone would end at its NUL and leave
  // that character out of the search.
  if (!value || value->empty() || value->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> non_empty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

int port_of(const SplitAddress& parts) {
  std::optional<int> port;
  // The result can be ignored: the parts come from check_https or _redirect_target, which refuse a
  // port that can't be read. None given means 443.
  parts.read_port(port);
  return port.value_or(443);
}

bool is_redirect(long status) { return std::find(REDIRECTS.begin(), REDIRECTS.end(), status) != REDIRECTS.end(); }

// Where the download stands between hops.
struct Walk {
  SplitAddress parts;
  // The name used in messages; kept apart from parts, and replaced on a redirect only by a name
  // that isn't empty.
  std::string host;
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  std::optional<std::string> redirected_by;
};

HopAnswer request(const Walk& at, Deadline& deadline, const FetchOptions& options) {
  HopRequest hop;
  hop.host = at.parts.hostname.value_or("");
  hop.port = port_of(at.parts);
  hop.target = at.parts.path.empty() ? "/" : at.parts.path;
  if (!at.parts.query.empty()) hop.target += "?" + at.parts.query;
  hop.headers = {{"User-Agent", cloud::http::user_agent()},
                 {"Accept", "text/calendar, */*;q=0.5"},
                 {"Accept-Encoding", "gzip"}};
  if (at.etag) hop.headers.emplace_back("If-None-Match", *at.etag);
  if (at.last_modified) hop.headers.emplace_back("If-Modified-Since", *at.last_modified);
  hop.redirected_by = at.redirected_by;
  hop.max_bytes = options.max_bytes;
  hop.transport = options.transport;
  return run_hop(hop, deadline);
}

FetchResult walk(Walk at, Deadline& deadline, const FetchOptions& options) {
  // The first request is not a redirect, so the bound is inclusive: up to MAX_REDIRECTS + 1
  // requests go out.
  for (int hop = 0; hop <= MAX_REDIRECTS; ++hop) {
    const bool conditional = at.etag || at.last_modified;
    HopAnswer answer = request(at, deadline, options);
    if (is_redirect(answer.status)) {
      const std::optional<std::string> location = answer.header("Location");
      if (!location || location->empty()) throw FeedFetchError(at.host + " answered with a redirect that leads nowhere.");
      SplitAddress next = _redirect_target(at.parts, *location, at.host);
      const std::string next_host = next.hostname.value_or("");
      // Validators are the first server's; another host or port never sees them, even on the
      // way back.
      if (cloud::http::lowered(next_host) != cloud::http::lowered(at.parts.hostname.value_or("")) ||
          port_of(next) != port_of(at.parts)) {
        at.etag.reset();
        at.last_modified.reset();
      }
      // Must come before host is replaced, since it names the server that sent the redirect.
      at.redirected_by = at.host;
      if (!next_host.empty()) at.host = next_host;
      at.parts = std::move(next);
      continue;
    }
    // A 304 counts as "unchanged" only if this hop sent a validator. Otherwise, as after a
    // redirect to another host, it falls through to the error below.
    if (answer.status == 304 && conditional) return FetchResult{std::nullopt, at.etag, at.last_modified};
    if (answer.status != 200) throw FeedFetchError(_status_message(at.host, answer.status));
    return FetchResult{std::move(answer.body), non_empty(answer.header("ETag")),
                       non_empty(answer.header("Last-Modified"))};
  }
  throw FeedFetchError(at.host + " redirected too many times.");
}

}  // namespace

std::string _status_message(std::string_view host, long status) {
  const std::string h(host);
  const std::string code = std::to_string(status);
  // Begins with the bracket that closes "(HTTP 404" in the sentences it is added to.
  const std::string hint = "). If you reset the feed link, use Change URL with the new one.";
  if (status == 401 || status == 403) return h + " refused to share this calendar (HTTP " + code + hint;
  if (status == 404 || status == 410) return h + " couldn't find this calendar (HTTP " + code + hint;
  if (status == 304) return h + " answered without sending the calendar. Try again.";
  if (status >= 500 && status <= 599) return h + " had a problem (HTTP " + code + "). Try again later.";
  return h + " answered with an error (HTTP " + code + ").";
}

FetchResult fetch_feed(std::string_view url, const FetchOptions& options) {
  SplitAddress parts = check_https(url);
  std::string host = parts.hostname.value_or("");
  Deadline deadline(options.timeout);
  // host is copied into the walk, so the first host's name is still here for the message about
  // time running out.
  Walk start{std::move(parts), host, sendable(options.etag), sendable(options.last_modified), std::nullopt};
  try {
    FetchResult result = walk(std::move(start), deadline, options);
    deadline.cancel();
    return result;
  } catch (const FeedFetchError&) {
    deadline.cancel();
    // Whatever failed once the time was up failed because it was: the first host is named,
    // even when the time ran out at a redirect's target.
    if (deadline.expired.load()) throw FeedFetchError(_too_slow(host));
    throw;
  }
}

}  // namespace feed_fetch
