// The ids of imports and of links, made from their address or their item.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

inline constexpr std::string_view kLinkIdNamespace = "dae5dd9c-afed-433d-ab63-521172a580c9";

// The id of the n-th candidate for an address (n = 1 is the address alone).
std::string feeds_feed_id_candidate(std::string_view normalized_url, int n);
std::string feeds_link_id(std::string_view kind, std::string_view source, std::string_view item_key);

}  // namespace orvane
