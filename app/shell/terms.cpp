#include "shell/terms.h"

#include "system/site.h"

namespace terms {

std::string terms_url() { return site::page("/terms.html"); }
std::string ssp_eu_url() { return site::page("/terms.html#rid-ar"); }
std::string privacy_url() { return site::page("/privacy.html"); }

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
