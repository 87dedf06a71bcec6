/*
 * Checks a typed calendar address and rewrites it to one https form, from which the import's id is
 * made. The checks run from the whole text down to scheme, user part, port and host, and the first
 * that fails picks the message.
 */
#include "core/feeds/feeds_address.h"

#include "core/base/text_trim.h"
#include "core/base/uuid.h"
#include "core/ical/ical_time.h"
#include "core/base/text_limits.h"

namespace orvane {

Result<NormalizedUrl> feeds_normalize_url(std::string_view text) {
  std::string_view t = text_trim_unicode(text);
  if (t.empty()) return core_error_value("Calendar address is required");
  // White space is looked for before control characters, so a tab or line break inside the address
  // gets the message about spaces.
  for (std::size_t i = 0; i < t.size();)
    if (text_is_unicode_white_space(text_next_code_point(t, i)))
      return core_error_value("The calendar address can't contain spaces");
  for (std::size_t i = 0; i < t.size();) {
    const char32_t c = text_next_code_point(t, i);
    if (c < 0x21 || c == 0x7F)
      return core_error_value("The calendar address has characters that can't be in an address");
  }
  std::string lower = ical_lower_ascii(t);
  static constexpr std::string_view kSchemes[] = {"https://", "webcal://", "webcals://"};
  std::string_view rest;
  bool matched = false;
  for (std::string_view scheme : kSchemes) {
    if (std::string_view(lower).substr(0, scheme.size()) == scheme) {
      // The lower-case copy serves only to match the scheme. The rest is cut from the original
      // text, because paths and queries can be case-sensitive.
      rest = t.substr(scheme.size());
      matched = true;
      break;
    }
  }
  if (!matched) return core_error_value("The calendar address must start with https://");
  // The authority ends at the first of these three characters, so an '@' or ':' in the path or
  // query isn't taken for a user name or a port.
  std::size_t cut = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, cut);
  std::string_view remainder = cut == std::string_view::npos ? std::string_view() : rest.substr(cut);
  if (authority.find('@') != std::string_view::npos)
    return core_error_value("The calendar address can't contain a user name or password");
  std::size_t colon = authority.find(':');
  if (colon != std::string_view::npos) {
    std::string_view port = authority.substr(colon + 1);
    bool ok = !port.empty() && port.size() <= 5;
    long value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') {
        ok = false;
        break;
      }
      value = value * 10 + (c - '0');
    }
    if (!ok || value < 1 || value > 65535)
      return core_error_value("That calendar address has a port that can't be right");
  }
  std::string host = ical_lower_ascii(authority.substr(0, colon));
  // A host needs a dot inside it, "localhost" excepted: "calendar", ".a.b" and "a..b" are all
  // refused.
  bool host_ok = !host.empty() && host.front() != '.' && host.back() != '.' && host.find("..") == std::string::npos &&
                 (host.find('.') != std::string::npos || host == "localhost");
  if (!host_ok) return core_error_value("That calendar address has no host");
  NormalizedUrl out;
  // The authority "Cal.Test:8443" with the remainder "/A" becomes "cal.test:8443/A" after the
  // scheme, and the host is "cal.test". Changing this form changes the ids made from it.
  out.url = "https://" + ical_lower_ascii(authority) + std::string(remainder);
  // The limit is measured on the rewritten address, not on the text as typed.
  ORV_TRY(limits_too_long_message(out.url, 2000, "Calendar address"));
  out.host = limits_truncate_chars(host, 255);
  return out;
}

std::string feeds_url_id(std::string_view normalized_url) { return uuid_v5_text(kFeedIdNamespace, normalized_url); }

}  // namespace orvane
