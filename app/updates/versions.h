// The one way the program reads and compares version texts: numbers only, and a release whose
// platform suffix is not a desktop one ("1.9.0-android") is neither offered nor obeyed here.
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <vector>

namespace updates {

// This copy's platform word: "macos", "windows", else "linux".
extern const std::string_view PLATFORM;
// The suffixes that count as desktop builds: none, "macos", "desktop" and "windows".
bool is_desktop_platform(std::string_view suffix);

// "Orvane/<version> (+<platform>-desktop)", the User-Agent of the feed and of update downloads.
const std::string& user_agent();

// The numbers of a version text, each as its decimal digits without leading zeros, so a number
// of any length compares right. Ordered element by element, a shorter prefix first.
struct Version {
  std::vector<std::string> numbers;
  std::strong_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const = default;
};

// The lower-case platform suffix of "1.4.1-android" ("android"), or "" for any text that is not
// digits, dots and one suffix.
std::string version_platform(std::string_view value);
bool is_desktop_version(std::string_view value);
// The numbers of a version: leading "v"s dropped, split at ". + _ -", each part's leading digits,
// stopping at the first part without; the single number 0 when none. Never fails.
Version parse_version(std::string_view value);
// 1, -1 or 0, by the numbers padded with zeros to the same length.
int compare_versions(std::string_view left, std::string_view right);
// True when `current` lies below a desktop, numeric floor; an empty floor binds nobody.
bool is_mandatory_for(std::string_view current, std::string_view critical_below);

}  // namespace updates
