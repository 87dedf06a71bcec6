#include "updates/update_feed.h"

#include <chrono>
#include <cmath>

#include "core/base/text_trim.h"

namespace updates {

std::string _past_the_cache(std::string_view url, std::optional<double> now) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return std::string(url);
  const double seconds =
      now ? *now : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const auto bucket = static_cast<long long>(std::floor(seconds / 300.0));
  // A fragment is never sent: the marker goes before it.
  const std::size_t hash = url.find('#');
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
  if (!release.windows_url.empty()) assets["windows"] = release.windows_url;

  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (!release.mac_zip_url.empty()) {
    out["mac_zip_url"] = release.mac_zip_url;
    out["mac_zip_sha256"] = release.mac_zip_sha256;
  }
  std::string_view floor = orvane::text_trim_unicode(release.critical_below);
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
