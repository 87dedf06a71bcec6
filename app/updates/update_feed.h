// The update feed `latest.json`: its address marked past the storage caches, the fetch of one
// entry on a worker thread, and the writer for the publishing side.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "updates/feed_document.h"
#include "updates/update_info.h"

namespace updates {

struct FetchOptions {
  double timeout = 8.0;  // seconds: the connect and each silence
  std::stop_token stop;  // a requested stop ends the fetch with no entry
};

// An entry, or why a read of the feed gave none.
struct FeedAnswer {
  std::optional<UpdateInfo> entry;
  FeedMiss miss = FeedMiss::Unreachable;  // read only without an entry
};

// The entry of the feed at `feed_url` (resolve_feed_url() when none or empty), marked past the
// caches, or why there is none: every network, status, size, encoding and JSON failure is a
// miss, nothing logged here. An empty address is Unreachable without any request. The first
// address may be http, https or file; redirects go to https only, five at most. FeedError for an
// address without a scheme and a document that is no object.
FeedAnswer read_update_feed(std::optional<std::string> feed_url = std::nullopt, const FetchOptions& options = {});
// The entry alone: none for every miss.
std::optional<UpdateInfo> fetch_update(std::optional<std::string> feed_url = std::nullopt,
                                       const FetchOptions& options = {});
// The entry a feed document gives (its bytes as fetched from `feed_url`), or NotAFeed for bytes
// that are no document it can read and NoEntry for one without an entry; FeedError for a
// document that is no object.
FeedAnswer read_feed(std::string_view body, const std::string& feed_url);

// An http(s) address with "t=" the number of whole 300-second periods since the epoch, put before
// any "#fragment" (so it is sent), after "&" when the part before holds a "?"; any other address
// unchanged. `now`: seconds since the epoch, the current time when none.
std::string _past_the_cache(std::string_view url, std::optional<double> now = std::nullopt);

struct LatestPayload {
  std::string version;
  std::string notes;
  std::string dmg_url;
  std::string published_at;
  std::string min_os = "13.0";
  std::string windows_url;
  std::string mac_zip_url;
  std::string mac_zip_sha256;
  std::string critical_below;
};

// The feed document, its members in the order readers and people expect.
nlohmann::ordered_json build_latest_payload(const LatestPayload& release);

}  // namespace updates
