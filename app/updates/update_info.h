// One entry of the update feed as an immutable value, and what it means for this copy: newer or
// not, installable in place, mandatory, and where its installer is.
#pragma once

#include <QHash>
#include <QMetaType>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace updates {

// The page newer versions are downloaded from, the ORVANE_DOWNLOAD_PAGE build setting (an https
// address): the installer of last resort. "" when the build names none.
const std::string& download_page();

// What an entry is judged against: this copy's version and platform word, the two packaging
// questions (asked only when needed, in that order) and the download page ("" for none).
struct AppFacts {
  std::string version;
  std::string platform;
  std::function<bool()> is_frozen;
  std::function<bool()> is_store_package;
  std::string download_page{};
  static const AppFacts& running();
};

// Whether this copy replaces itself with an update: a packaged build, not a store package, on a
// platform whose builds do (the Mac and Windows). A Linux copy never does: it offers a download.
bool installs_in_place(const AppFacts& facts = AppFacts::running());

class UpdateInfo {
 public:
  using Asset = std::pair<std::string, std::string>;  // platform word, installer address

  UpdateInfo() = default;
  UpdateInfo(std::string version, std::string notes, std::string dmg_url, std::string published_at = {},
             std::string feed_url = {}, std::vector<Asset> assets = {}, std::string mac_zip_url = {},
             std::string mac_zip_sha256 = {}, std::string critical_below = {});

  const std::string& version() const { return version_; }
  const std::string& notes() const { return notes_; }
  const std::string& dmg_url() const { return dmg_url_; }
  const std::string& published_at() const { return published_at_; }
  const std::string& feed_url() const { return feed_url_; }
  const std::vector<Asset>& assets() const { return assets_; }
  const std::string& mac_zip_url() const { return mac_zip_url_; }
  const std::string& mac_zip_sha256() const { return mac_zip_sha256_; }
  const std::string& critical_below() const { return critical_below_; }

  // The installer for this copy, an https address: the platform's own asset, on the Mac the disk
  // image, else the facts' download page; "" when there is none of them.
  std::string download_url(const AppFacts& facts = AppFacts::running()) const;
  // A packaged build (not a store package) with something it can install by itself.
  bool installable_here(const AppFacts& facts = AppFacts::running()) const;
  // Something this copy can do with the entry: install it in place or download it. An entry
  // without either is not offered.
  bool reachable_here(const AppFacts& facts = AppFacts::running()) const;
  bool below_floor(const AppFacts& facts = AppFacts::running()) const;
  bool is_desktop() const;
  bool is_newer(const AppFacts& facts = AppFacts::running()) const;
  bool is_mandatory(const AppFacts& facts = AppFacts::running()) const;

  bool operator==(const UpdateInfo&) const = default;

 private:
  std::string version_, notes_, dmg_url_, published_at_, feed_url_;
  std::vector<Asset> assets_;
  std::string mac_zip_url_, mac_zip_sha256_, critical_below_;
};

// A Mac entry the in-place update can take: an https zip and a digest of 64 hex digits.
bool usable_mac_zip(const UpdateInfo& info);
// An address the browser may open: https only.
bool is_https(std::string_view address);

size_t qHash(const UpdateInfo& info, size_t seed = 0);

}  // namespace updates

Q_DECLARE_METATYPE(updates::UpdateInfo)
Q_DECLARE_METATYPE(std::optional<updates::UpdateInfo>)
