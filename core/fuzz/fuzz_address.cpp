// Feeds arbitrary text to the address normaliser; an accepted address must normalise to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/feeds/feeds_address.h"
#include "core/base/json_io.h"
#include "core/base/text_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Addresses arrive as JSON strings, which are always valid UTF-8.
  if (!utf8_valid(text)) return 0;
  auto first = feeds_normalize_url(text);
  if (!first.ok()) return 0;
  auto again = feeds_normalize_url(first->url);
  if (!again.ok() || again->url != first->url || again->host != first->host) std::abort();
  if (first->url.rfind("https://", 0) != 0 || utf8_char_count(first->host) > 255) std::abort();
  (void)feeds_url_id(first->url);
  return 0;
}
