// Feeds arbitrary bytes to the update feed's reader and to the version rules: neither may crash
// or read past the text, an entry always has its version and installer page, and the comparison
// of two versions is an order (each against itself equal, the two ways opposite).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "updates/feed_document.h"
#include "updates/versions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace updates;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    if (const auto entry = read_feed_document(text); entry && (entry->version.empty() || entry->dmg_url.empty()))
      std::abort();
  } catch (const FeedError&) {
  }
  const std::size_t cut = text.find('\n');
  const std::string_view left = text.substr(0, cut);
  const std::string_view right = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  if (compare_versions(left, left) != 0) std::abort();
  if (compare_versions(left, right) != -compare_versions(right, left)) std::abort();
  if (parse_version(left).numbers.empty()) std::abort();
  (void)version_platform(left);
  (void)is_desktop_version(left);
  (void)is_mandatory_for(left, right);
  return 0;
}
