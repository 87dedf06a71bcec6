/*
 * Reads version texts in two separate ways. parse_version takes the numbers and ignores suffixes,
 * and compare_versions orders two texts by them; version_platform takes the suffix alone, and
 * is_desktop_version judges it. is_mandatory_for needs both, as a floor must be meant for desktops
 * and lie above the current version. Numbers stay as digit strings throughout, so none can
 * overflow.
 */
#include "updates/versions.h"

#include <QtGlobal>

#include <algorithm>

#include "core/base/text_trim.h"
#include "system/identity.h"

namespace updates {

namespace {

// ASCII only, whatever the locale; unlike std::isdigit it also takes negative char values.
bool digit(char c) { return c >= '0' && c <= '9'; }
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The digits without leading zeros ("0" for zeros alone).
std::string number(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

std::strong_ordering compare_numbers(const std::string& a, const std::string& b) {
  // Without leading zeros the longer number is the larger one: "10" beats "9" by length, though as
  // text it sorts first. Both sides must have gone through number().
  if (a.size() != b.size()) return a.size() <=> b.size();
  const int c = a.compare(b);
  return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace

#if defined(Q_OS_MACOS)
const std::string_view PLATFORM = "macos";
#elif defined(Q_OS_WIN)
const std::string_view PLATFORM = "windows";
#else
// Any other system gets this word too, so installs_in_place answers no there.
const std::string_view PLATFORM = "linux";
#endif

bool is_desktop_platform(std::string_view suffix) {
  return suffix.empty() || suffix == "macos" || suffix == "desktop" || suffix == "windows";
}

const std::string& user_agent() {
  static const std::string agent =
      "Orvane/" + std::string(identity::VERSION) + " (+" + std::string(PLATFORM) + "-desktop)";
  return agent;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
  const std::size_t n = std::min(numbers.size(), other.numbers.size());
  for (std::size_t i = 0; i < n; ++i)
    if (const auto c = compare_numbers(numbers[i], other.numbers[i]); c != 0) return c;
  // With all shared numbers equal, the shorter list is less: {1, 4} comes before {1, 4, 0}.
  // compare_versions pads first, so there the two are equal.
  return numbers.size() <=> other.numbers.size();
}

// ^v?\d+(?:\.\d+)*-([A-Za-z][A-Za-z0-9]*)$, read by hand.
std::string version_platform(std::string_view value) {
  // For "v1.4.1-Android" the digits and dots are passed, "-" is found, and the rest is returned as
  // "android". A text that doesn't fit, such as "1." or "1.4-rc.1", gives "", the same as no
  // suffix, and so counts as desktop.
  const std::string_view text = orvane::text_trim_unicode(value);
  std::size_t i = 0;
  if (i < text.size() && text[i] == 'v') ++i;
  const std::size_t start = i;
  while (i < text.size() && digit(text[i])) ++i;
  if (i == start) return "";
  while (i < text.size() && text[i] == '.') {
    const std::size_t group = ++i;
    while (i < text.size() && digit(text[i])) ++i;
    if (i == group) return "";
  }
  if (i >= text.size() || text[i] != '-') return "";
  const std::size_t suffix = ++i;
  if (i >= text.size() || !letter(text[i])) return "";
  while (i < text.size() && (letter(text[i]) || digit(text[i]))) ++i;
  if (i != text.size()) return "";
  return lower(text.substr(suffix));
}

bool is_desktop_version(std::string_view value) { return is_desktop_platform(version_platform(value)); }

Version parse_version(std::string_view value) {
  std::string_view text = orvane::text_trim_unicode(value);
  while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  Version out;
  std::size_t i = 0;
  // The bound includes size(), where the part is empty and the loop ends. "v1.04.2rc1-android"
  // gives 1, 4 and 2: "04" loses its zero, "2rc1" keeps its leading digits, and "android" stops
  // the reading.
  while (i <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(".+_-", i), text.size());
    const std::string_view part = text.substr(i, end - i);
    i = end + 1;
    // Doubled separators are skipped, so "1..2" reads as 1, 2.
    if (part.empty()) continue;
    std::size_t run = 0;
    while (run < part.size() && digit(part[run])) ++run;
    if (run == 0) break;
    out.numbers.push_back(number(part.substr(0, run)));
  }
  if (out.numbers.empty()) out.numbers.push_back("0");
  return out;
}

int compare_versions(std::string_view left, std::string_view right) {
  Version a = parse_version(left), b = parse_version(right);
  const std::size_t n = std::max(a.numbers.size(), b.numbers.size());
  // Missing places count as zero, which makes "1.4" equal to "1.4.0".
  a.numbers.resize(n, "0");
  b.numbers.resize(n, "0");
  const auto c = a <=> b;
  return c > 0 ? 1 : c < 0 ? -1 : 0;
}

bool is_mandatory_for(std::string_view current, std::string_view critical_below) {
  const std::string_view floor = orvane::text_trim_unicode(critical_below);
  if (floor.empty() || !is_desktop_version(floor)) return false;
  // is_desktop_version also accepts texts that are no version, so the floor must itself start with
  // a digit, or one "v" and a digit. "vv1.5" binds nobody, though parse_version would read 1.5
  // from it.
  const bool numeric = digit(floor[0]) || (floor[0] == 'v' && floor.size() > 1 && digit(floor[1]));
  // Strictly below: with a floor of 1.5, a copy at 1.4.9 is bound and one at 1.5 is not.
  return numeric && compare_versions(current, floor) == -1;
}

}  // namespace updates
