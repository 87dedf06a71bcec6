// The build's `release.toml` (one `key = value` a line, a small subset of TOML) and the choice of
// the update feed's address: the environment, then the build's file, then the backend's bucket.
// A copy that names none of them has no feed and checks for no update.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace updates {

// A `release.toml` that exists but can't be read as UTF-8 text.
class ReleaseConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using ReleaseConfig = std::map<std::string, std::string>;

// Keys and values of the lines that hold "=": trimmed, values stripped of quotes at both ends;
// the later of two equal keys wins. Nothing else of TOML means anything.
ReleaseConfig _parse_toml_simple(std::string_view text);

// The places `release.toml` is looked for, in order: the resources folder, then the source tree.
std::vector<std::filesystem::path> release_config_places();
// The first of `places` that exists, laid over {"update_feed_url": ""}; throws
// ReleaseConfigError for one that exists but can't be read or isn't UTF-8.
ReleaseConfig load_release_config(const std::vector<std::filesystem::path>& places = release_config_places());

// The feed's address: `environment` (the trimmed ORVANE_UPDATE_FEED, else VELORA_UPDATE_FEED)
// when set, else the build's `update_feed_url`, else `bucket()` (the backend's "releases" bucket,
// empty without a backend); "" when none names one. Each is asked only when those before it name
// nothing: the file is read afresh each time, and the backend's settings (which a test backend
// must precede) only when nothing else settles it.
std::string resolve_feed_url(const std::string& environment, const std::vector<std::filesystem::path>& places,
                             const std::function<std::string()>& bucket);
// The process's address (a test's answer, when it gave one), trimmed.
std::string resolve_feed_url();

// Whether this copy checks for updates: it names a feed, or has a release.toml that can't be
// read (a check then says why). What shows or offers a check asks this; a check itself reads the
// address and starts nothing when it is "".
bool has_update_feed();

}  // namespace updates
