/*
 * Settles the update feed's address from layered sources, one of which is the release.toml it
 * parses. The resolve_feed_url() without arguments gathers the process's real sources and passes
 * them to the overload that picks the first non-empty one. has_update_feed() takes the same route,
 * so it agrees with what a check would find.
 */
#include "updates/release_config.h"

#include <fstream>
#include <sstream>

#include "cloud/config.h"
#include "core/base/json_io.h"
#include "core/base/text_trim.h"
#include "system/identity.h"
#include "system/paths.h"

#ifndef ORVANE_SOURCE_RELEASE_TOML
#define ORVANE_SOURCE_RELEASE_TOML ""
#endif

namespace updates {

namespace {

// Removes every quote at each end, not one matched pair: "'a'" in double quotes gives a. The
// result is a view into the caller's text, so that text must outlive it.
std::string_view strip_quotes(std::string_view value) {
  while (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
  return value;
}

}  // namespace

ReleaseConfig _parse_toml_simple(std::string_view text) {
  ReleaseConfig out;
  std::size_t start = 0;
  // The `<=` allows a last pass with start at the very end, where substr() is still valid and
  // gives an empty line. After a last line without a break, start is size + 1 and the loop ends.
  while (start <= text.size()) {
    // Either character ends a line, so CRLF makes an extra empty line, which is skipped below.
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = orvane::text_trim_unicode(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    // Only the first "=" splits, so `k = "a=b"` gives k the value a=b.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = orvane::text_trim_unicode(line.substr(0, equals));
    const std::string_view value = strip_quotes(orvane::text_trim_unicode(line.substr(equals + 1)));
    out[std::string(key)] = std::string(value);
  }
  return out;
}

std::vector<std::filesystem::path> release_config_places() {
  std::vector<std::filesystem::path> places{paths::resource_path("release.toml")};
  if (std::string_view(ORVANE_SOURCE_RELEASE_TOML).size()) places.emplace_back(ORVANE_SOURCE_RELEASE_TOML);
  return places;
}

ReleaseConfig load_release_config(const std::vector<std::filesystem::path>& places) {
  // The seeded key lets resolve_feed_url() use at() without throwing when no file exists or the
  // file doesn't name a feed.
  ReleaseConfig table{{"update_feed_url", ""}};
  for (const auto& place : places) {
    std::error_code ec;
    if (!std::filesystem::exists(place, ec)) continue;
    if (!std::filesystem::is_regular_file(place, ec))
      throw ReleaseConfigError("release.toml can't be read: it isn't a file");
    std::ifstream in(place, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that couldn't be opened also ends here, as it sets the fail bit without end-of-file;
    // an empty file passes and leaves the seeded table.
    if (!in && !in.eof()) throw ReleaseConfigError("release.toml can't be read");
    const std::string content = text.str();
    if (!orvane::utf8_valid(content)) throw ReleaseConfigError("release.toml isn't UTF-8 text");
    for (auto& [key, value] : _parse_toml_simple(content)) table[key] = value;
    return table;
  }
  return table;
}

std::string resolve_feed_url(const std::string& environment, const std::vector<std::filesystem::path>& places,
                             const std::function<std::string()>& bucket) {
  if (!environment.empty()) return environment;
  const std::string from_build = load_release_config(places).at("update_feed_url");
  if (!from_build.empty()) return from_build;
  return bucket();
}

std::string resolve_feed_url() {
  // A given answer is final even when blank: it returns "" and the other sources aren't asked.
  if (const std::optional<std::string> given = cloud::config::answers().update_feed)
    return std::string(orvane::text_trim_unicode(*given));
  const std::string address = resolve_feed_url(identity::default_update_feed(), release_config_places(),
                                               [] { return cloud::config::settings().update_feed_url; });
  return std::string(orvane::text_trim_unicode(address));
}

bool has_update_feed() {
  try {
    return !resolve_feed_url().empty();
  } catch (const ReleaseConfigError&) {
    return true;
  }
}

}  // namespace updates
