// Calendar addresses: whether a text is a usable address, and the one form imports are
// stored, compared and given their ids under.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.h"

namespace orvane {

struct NormalizedUrl {
  std::string url;
  std::string host;  // lower case, at most 255 characters
};

inline constexpr std::string_view kFeedIdNamespace = "ee1df4db-c288-4f40-a164-690d641f4438";

// The error texts never repeat the address: it may hold a private token.
Result<NormalizedUrl> feeds_normalize_url(std::string_view text);
// The name-based id of a normalised address.
std::string feeds_url_id(std::string_view normalized_url);

}  // namespace orvane
