/*
 * Holds one feed entry and judges it against an AppFacts, by default those of the running copy.
 * The answers build on each other: installs_in_place decides whether this kind of build can
 * replace itself, installable_here adds whether the entry has what that needs, and is_mandatory
 * joins this with the version tests. download_url serves the copies that must fetch an installer
 * by hand. Passing other facts gives answers for another platform or version.
 */
#include "updates/update_info.h"

#include "system/identity.h"
#include "system/paths.h"
#include "updates/versions.h"

#ifndef ORVANE_DOWNLOAD_PAGE
#error "ORVANE_DOWNLOAD_PAGE names the page newer versions are downloaded from (empty for none); the build sets it"
#endif

namespace updates {

const std::string& download_page() {
  static const std::string page = ORVANE_DOWNLOAD_PAGE;
  return page;
}

const AppFacts& AppFacts::running() {
  // Built once, at the first call. The packaging questions are stored as functions, so they are
  // asked at each use and not here.
  static const AppFacts facts{std::string(identity::VERSION), std::string(PLATFORM), [] { return paths::is_frozen(); },
                              [] { return paths::is_store_package(); }, updates::download_page()};
  return facts;
}

UpdateInfo::UpdateInfo(std::string version, std::string notes, std::string dmg_url, std::string published_at,
                       std::string feed_url, std::vector<Asset> assets, std::string mac_zip_url,
                       std::string mac_zip_sha256, std::string critical_below)
    : version_(std::move(version)),
      notes_(std::move(notes)),
      dmg_url_(std::move(dmg_url)),
      published_at_(std::move(published_at)),
      feed_url_(std::move(feed_url)),
      assets_(std::move(assets)),
      mac_zip_url_(std::move(mac_zip_url)),
      mac_zip_sha256_(std::move(mac_zip_sha256)),
      critical_below_(std::move(critical_below)) {}

bool is_https(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  if (address.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = address[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

bool usable_mac_zip(const UpdateInfo& info) {
  const std::string& digest = info.mac_zip_sha256();
  // 64 digits are the 32 bytes of a SHA-256. Either case is accepted, because download() lowers
  // the text before comparing.
  if (digest.size() != 64) return false;
  for (char c : digest)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return is_https(info.mac_zip_url());
}

std::string UpdateInfo::download_url(const AppFacts& facts) const {
  // An asset for this platform that isn't https is passed over and the search goes on, so a later
  // one or the fallbacks below can still answer.
  for (const auto& [platform, address] : assets_)
    if (platform == facts.platform && is_https(address)) return address;
  // Only the Mac falls back to the disk image older feeds carry.
  if (facts.platform == "macos" && is_https(dmg_url_)) return dmg_url_;
  return is_https(facts.download_page) ? facts.download_page : std::string();
}

bool installs_in_place(const AppFacts& facts) {
  // An unset is_frozen counts as not packaged, and an unset is_store_package below as no store
  // package. The second is asked only of packaged builds.
  if (!facts.is_frozen || !facts.is_frozen()) return false;
  if (facts.is_store_package && facts.is_store_package()) return false;
  return facts.platform == "macos" || facts.platform == "windows";
}

bool UpdateInfo::installable_here(const AppFacts& facts) const {
  if (!installs_in_place(facts)) return false;
  // A disk image alone isn't enough on the Mac: such an entry can be downloaded but not installed
  // in place.
  if (facts.platform == "macos") return usable_mac_zip(*this);
  if (facts.platform == "windows") {
    for (const auto& [platform, address] : assets_)
      if (platform == "windows" && !address.empty()) return true;
  }
  return false;
}

bool UpdateInfo::reachable_here(const AppFacts& facts) const {
  return installable_here(facts) || !download_url(facts).empty();
}

// Looks at the floor alone, not at whether the entry is newer; is_mandatory adds that.
bool UpdateInfo::below_floor(const AppFacts& facts) const { return is_mandatory_for(facts.version, critical_below_); }

bool UpdateInfo::is_desktop() const { return is_desktop_version(version_); }

bool UpdateInfo::is_newer(const AppFacts& facts) const {
  // The platform suffix is tested first because compare_versions ignores it: "1.9.0-android" has
  // higher numbers than 1.8.0 but is not newer here.
  return is_desktop() && compare_versions(version_, facts.version) == 1;
}

bool UpdateInfo::is_mandatory(const AppFacts& facts) const {
  // With a copy at 1.3, an entry 1.5 and a floor of 1.4, the update is mandatory if it installs in
  // place. A Linux copy is never forced, as it couldn't carry the update out.
  return is_newer(facts) && below_floor(facts) && installable_here(facts);
}

// Hashes the same fields that the defaulted operator== compares, so equal entries hash alike. A
// field hashed here but not compared would break that rule.
size_t qHash(const UpdateInfo& info, size_t seed) {
  QtPrivate::QHashCombine combine;
  // The view takes the length along, so the content is hashed in full, even past a NUL.
  auto text = [](const std::string& s) { return QByteArrayView(s.data(), static_cast<qsizetype>(s.size())); };
  for (const std::string* field : {&info.version(), &info.notes(), &info.dmg_url(), &info.published_at(),
                                   &info.feed_url(), &info.mac_zip_url(), &info.mac_zip_sha256(),
                                   &info.critical_below()})
    seed = combine(seed, ::qHash(text(*field)));
  for (const auto& [platform, address] : info.assets()) {
    seed = combine(seed, ::qHash(text(platform)));
    seed = combine(seed, ::qHash(text(address)));
  }
  return seed;
}

}  // namespace updates
