#include "shell/terms.h"

#ifndef ORVANE_SITE_HOST
#error "ORVANE_SITE_HOST names the product's web site; the build sets it"
#endif

namespace terms {

const std::string_view TERMS_URL = "https://" ORVANE_SITE_HOST "/terms.html";
const std::string_view SSP_EU_URL = "https://" ORVANE_SITE_HOST "/terms.html#rid-ar";
const std::string_view PRIVACY_URL = "https://" ORVANE_SITE_HOST "/privacy.html";

std::string accepted_version(store::Store& store) { return store.get_meta(std::string(ACCEPTED_KEY)).value_or(""); }

std::string pending_at(store::Store& store) { return store.get_meta(std::string(PENDING_KEY)).value_or(""); }

// Versions compare byte by byte: std::string orders its chars as unsigned.
bool due(store::Store& store) { return accepted_version(store) < TERMS_VERSION; }

void mark_accepted(store::Store& store, const std::string& clicked_at_iso) {
  // The version first: from then on the library counts as accepted even if the second write fails.
  store.set_meta(std::string(ACCEPTED_KEY), std::string(TERMS_VERSION));
  store.set_meta(std::string(PENDING_KEY), clicked_at_iso);
}

bool is_newer(const std::optional<std::string>& version, const std::optional<std::string>& than) {
  if (!version || version->empty()) return false;
  return *version > than.value_or("");
}

}  // namespace terms
