// The download state and calendar text that each calendar feed caches in meta.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/base/sql.h"

namespace orvane {

struct Library;

struct FetchState {
  std::optional<std::string> fetched_at;
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  std::optional<std::string> error;
  std::optional<std::string> error_at;
  std::optional<std::string> ics_hash;
  std::optional<std::string> zone;
  std::optional<std::string> ics;  // an older form kept the text here; read, never written
};

// 64-bit FNV-1a of the bytes as 16 lower-case hex digits.
std::string text_fnv1a_hex(std::string_view text);

Result<FetchState> feeds_fetch_state_get(Connection& conn, std::string_view feed_id);
Status feeds_fetch_state_put(Connection& conn, std::string_view feed_id, const FetchState& state);
Result<std::optional<std::string>> feeds_cached_ics_get(Connection& conn, std::string_view feed_id,
                                                        const FetchState& state);
// Whether the import has a usable calendar text.
Result<bool> feeds_cached_ics_is_text(Connection& conn, std::string_view feed_id, const FetchState& state);

// The calendar body of a command: `ics` text, else lenient Base64 in `ics_base64`.
Result<std::optional<std::string>> args_ics(const Json& args);

// Deletes the import's two meta entries with secure deletion on, then its parse cache entry.
Status feeds_drop_cache(Library& lib, std::string_view feed_id);
// Deletes cached feed keys whose feed is gone; answers how many rows went.
Result<int> feeds_prune_orphan_cache(Connection& conn);
// Changes an import's address so that the old one is overwritten in the file.
Result<int> feeds_set_url_secure(Connection& conn, std::string_view feed_id, std::string_view url);

}  // namespace orvane
