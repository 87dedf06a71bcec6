/*
 * Derives name-based ids, so the same input gives the same id on every device and run.
 */
#include "core/feeds/feed_ids.h"

#include "core/base/uuid.h"
#include "core/feeds/feeds_address.h"

namespace orvane {

std::string feeds_feed_id_candidate(std::string_view normalized_url, int n) {
  if (n <= 1) return feeds_url_id(normalized_url);
  // For n = 2 the name is the address, a line feed and "2". A normalised address holds no line
  // feed, so a numbered name can't equal another address.
  return uuid_v5_text(kFeedIdNamespace, std::string(normalized_url) + "\n" + std::to_string(n));
}

std::string feeds_link_id(std::string_view kind, std::string_view source, std::string_view item_key) {
  std::string name;
  name.reserve(kind.size() + source.size() + item_key.size() + 2);
  name.append(kind).append("\n").append(source).append("\n").append(item_key);
  return uuid_v5_text(kLinkIdNamespace, name);
}

}  // namespace orvane
