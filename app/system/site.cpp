/*
 * Answers with the site's host and page addresses: a host put in force by set_host() wins over the
 * build's ORVANE_SITE_HOST, and one mutex guards it.
 */
#include "system/site.h"

#include <mutex>
#include <utility>

#ifndef ORVANE_SITE_HOST
#error "ORVANE_SITE_HOST names the product's web site's host (empty for none); the build sets it"
#endif

namespace site {

namespace {

std::mutex given_mutex;
std::optional<std::string>& given_host() {
  static std::optional<std::string> given;
  return given;
}

}  // namespace

std::string host() {
  std::lock_guard lock(given_mutex);
  return given_host().value_or(ORVANE_SITE_HOST);
}

std::string page(std::string_view path) {
  const std::string named = host();
  if (named.empty()) return {};
  return "https://" + named + std::string(path);
}

std::optional<std::string> set_host(std::optional<std::string> given) {
  std::lock_guard lock(given_mutex);
  // Afterwards `given` holds the replaced value, which a caller can hand back to restore it.
  std::swap(given_host(), given);
  return given;
}

}  // namespace site
