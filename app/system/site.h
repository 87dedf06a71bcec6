// The product's web site, as the build names its host (the ORVANE_SITE_HOST build setting, none
// by default). A copy whose build names none links to no page of it: every address is empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace site {

// The site's host, such as "orvane.app"; empty when the build names none.
std::string host();
// "https://" + host() + `path` (which starts with "/"); empty without a host.
std::string page(std::string_view path);

// Puts `given` in force in place of the build's host (none: the build's again) and returns the
// one it replaces. For tests only.
std::optional<std::string> set_host(std::optional<std::string> given);

}  // namespace site
