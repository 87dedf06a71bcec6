// The update feed `latest.json`: its address marked past the storage caches, and its writer for
// the publishing side. (Reading it over the network builds on these.)
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace updates {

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
