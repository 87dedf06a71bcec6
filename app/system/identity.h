// Who the application says it is: version, name, bundle identifier, description and the
// update-feed override from the environment.
#pragma once

#include <string>
#include <string_view>

namespace identity {

inline constexpr std::string_view VERSION = ORVANE_APP_VERSION;
inline constexpr std::string_view APP_NAME = "Orvane";
inline constexpr std::string_view BUNDLE_ID = "app.orvane.Orvane";
inline constexpr std::string_view DESCRIPTION = "Orvane - a time-weighted task manager for macOS.";

// ORVANE_UPDATE_FEED when set and not empty, else VELORA_UPDATE_FEED when set and not empty,
// else ""; trimmed after the choice, so a first variable of blanks yields "". Reads the
// environment now.
std::string update_feed_from_environment();
// The same, read once for the life of the process.
const std::string& default_update_feed();

}  // namespace identity
