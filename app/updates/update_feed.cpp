/*
 * Fetches the feed and turns its bytes into one entry or a reason for having none;
 * build_latest_payload goes the other way, from release data to JSON. read_update_feed chooses and
 * marks the address, reads the answer under a size cap and gives the body to read_feed, and
 * fetch_update keeps just the entry. Ordinary failures come back as a FeedMiss, while a malformed
 * address throws.
 */
#include "updates/update_feed.h"

#include <curl/curl.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "cloud/cloud_error.h"
#include "cloud/http/http.h"
#include "cloud/http/http_handle.h"
#include "core/base/text_trim.h"
#include "updates/release_config.h"
#include "updates/versions.h"

namespace updates {

namespace {

// Some text before the first colon, with no slash in it, counts as a scheme: "file:/x" has one,
// "/a:b" and ":x" have none. Whether the scheme is a supported one is left to the handle.
bool has_scheme(std::string_view url) {
  const std::size_t colon = url.find(':');
  return colon != std::string_view::npos && colon > 0 && url.substr(0, colon).find('/') == std::string_view::npos;
}

bool is_http(std::string_view url) {
  const std::string lower = cloud::http::lowered(url.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace

FeedAnswer read_feed(std::string_view body, const std::string& feed_url) {
  FeedReading read = read_feed_bytes(body);
  if (!read.document) return {std::nullopt, read.miss};
  FeedDocument& doc = *read.document;
  // The document's texts are moved out, so `doc` must not be read after this. The NoEntry beside
  // the entry is only a filler, as a miss counts only without one.
  return {UpdateInfo(std::move(doc.version), std::move(doc.notes), std::move(doc.dmg_url), std::move(doc.published_at),
                     feed_url, std::move(doc.assets), std::move(doc.mac_zip_url), std::move(doc.mac_zip_sha256),
                     std::move(doc.critical_below)),
          FeedMiss::NoEntry};
}

FeedAnswer read_update_feed(std::optional<std::string> feed_url, const FetchOptions& options) {
  // The default address replaces a missing or empty one before trimming. Blanks alone are not
  // empty, so they trim to "" and end as Unreachable rather than falling back.
  const std::string address(
      orvane::text_trim_unicode(feed_url && !feed_url->empty() ? *feed_url : resolve_feed_url()));
  if (address.empty()) return {std::nullopt, FeedMiss::Unreachable};
  const std::string marked = _past_the_cache(address);
  if (!has_scheme(marked)) throw FeedError("The update feed's address has no scheme.");
  try {
    const std::stop_token stop = options.stop;
    cloud::http::Handle handle(marked, {.protocols = "http,https,file",
                                        .redirects = 5,
                                        .timeout = options.timeout,
                                        .stop = [stop] { return stop.stop_requested(); }});
    // libcurl keeps a pointer to this list instead of copying it, so the list must live until the
    // read below is done.
    cloud::http::Slist headers;
    cloud::http::append(headers, "Accept: application/json");
    curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle.get(), CURLOPT_USERAGENT, user_agent().c_str());
    const cloud::http::Answer answer = cloud::http::read_capped(handle, cloud::http::MAX_JSON_BYTES);
    // Only http(s) answers carry a status to judge; a file address would fail this range test even
    // when it was read well.
    if (is_http(marked) && (answer.status < 200 || answer.status > 299)) return {std::nullopt, FeedMiss::Refused};
    return read_feed(answer.body, marked);
  } catch (const cloud::CloudError& error) {
    // The capped read's refusal is the one CloudError that an answer caused.
    return {std::nullopt, error.offline() ? FeedMiss::Unreachable : FeedMiss::TooLarge};
  } catch (const std::invalid_argument&) {
    // A scheme the handle doesn't take.
    return {std::nullopt, FeedMiss::Unreachable};
  }
}

std::optional<UpdateInfo> fetch_update(std::optional<std::string> feed_url, const FetchOptions& options) {
  return read_update_feed(std::move(feed_url), options).entry;
}

std::string _past_the_cache(std::string_view url, std::optional<double> now) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return std::string(url);
  const double seconds =
      now ? *now : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // At 1000 seconds, 1000 / 300 floors to 3, and every time from 900 up to 1200 gives the same 3.
  // Requests within one period therefore share an address and may share a cached copy; the next
  // period asks anew.
  const auto bucket = static_cast<long long>(std::floor(seconds / 300.0));
  // A fragment is never sent: the marker goes before it.
  const std::size_t hash = url.find('#');
  // The "?" is looked for only before the fragment: "latest.json#a?b" becomes
  // "latest.json?t=3#a?b". Without a "#", substr takes the whole address.
  const std::string_view address = url.substr(0, hash);
  std::string out(address);
  out += address.find('?') != std::string_view::npos ? "&t=" : "?t=";
  out += std::to_string(bucket);
  if (hash != std::string_view::npos) out += url.substr(hash);
  return out;
}

nlohmann::ordered_json build_latest_payload(const LatestPayload& release) {
  nlohmann::ordered_json assets = nlohmann::ordered_json::object();
  assets["macos"] = release.dmg_url;
  // Left out rather than written empty, so the list of assets holds no Windows entry without an
  // address.
  if (!release.windows_url.empty()) assets["windows"] = release.windows_url;

  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // Address and digest go in together, since usable_mac_zip needs both.
  if (!release.mac_zip_url.empty()) {
    out["mac_zip_url"] = release.mac_zip_url;
    out["mac_zip_sha256"] = release.mac_zip_sha256;
  }
  std::string_view floor = orvane::text_trim_unicode(release.critical_below);
  // A floor of blanks is left out. " v1.4 " is written as "1.4".
  if (!floor.empty()) {
    while (!floor.empty() && (floor.front() == 'v' || floor.front() == 'V')) floor.remove_prefix(1);
    out["critical_below"] = std::string(floor);
  }
  std::string_view version = release.version;
  while (!version.empty() && version.front() == 'v') version.remove_prefix(1);
  out["version"] = std::string(version);
  out["notes"] = std::string(orvane::text_trim_unicode(release.notes));
  out["dmg_url"] = release.dmg_url;
  out["assets"] = assets;
  out["published_at"] = release.published_at;
  out["min_os"] = release.min_os;
  out["name"] = "Orvane";
  return out;
}

}  // namespace updates
