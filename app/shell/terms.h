// Which version of the terms of service this library accepted, and an acceptance the server has
// not stored yet. The record lives in the library, so an accepted library opens offline.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "seam/store.h"

namespace terms {

// The terms this build carries: a date, compared as text with stored versions and never parsed.
inline constexpr std::string_view TERMS_VERSION = "2026-11-30";
// The pages on the product's site; empty when the build names no site.
std::string terms_url();
std::string ssp_eu_url();  // the RID-AR section of the terms page
std::string privacy_url();

inline constexpr std::string_view ACCEPTED_KEY = "terms_accepted";
inline constexpr std::string_view PENDING_KEY = "terms_pending_at";  // the click time, ISO-8601 with offset

// The stored values untouched, "" when absent or empty. A failing store reaches the caller.
std::string accepted_version(store::Store& store);
std::string pending_at(store::Store& store);
// True while the accepted version sorts before the carried one (so when none was accepted).
bool due(store::Store& store);
// Records the carried version, then the click time the server is still to learn of.
void mark_accepted(store::Store& store, const std::string& clicked_at_iso);
// True when `version` is non-empty and sorts after `than` (absent counts as "").
bool is_newer(const std::optional<std::string>& version, const std::optional<std::string>& than);

}  // namespace terms
