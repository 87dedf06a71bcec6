/*
 * Turns raw feed bytes into a FeedDocument or a reason there is none. The checks run from the
 * bytes inward: byte-order mark, UTF-8, depth-limited JSON parse, top-level object, then the
 * required members. Malformed bytes come back as a miss, while sound JSON whose top level is no
 * object throws FeedError, so a caller has to handle both.
 */
#include "updates/feed_document.h"

#include <nlohmann/json.hpp>

#include "core/base/json_io.h"
#include "core/base/text_trim.h"

namespace updates {

namespace {

using Json = nlohmann::ordered_json;

// Deeper than any feed: a member's text form is its dump(), which recurses.
constexpr int MAX_DEPTH = 8;

// Thrown out of the parse callback to end the parse at once; returning false there would only drop
// the value and read on.
struct TooDeep {};

std::string trimmed(std::string_view s) { return std::string(orvane::text_trim_unicode(s)); }

// A member's text: a string as it is, another value as JSON writes it, null as "".
std::string text_form(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  return value.dump();
}

std::string member(const Json& doc, const char* key) {
  const auto it = doc.find(key);
  return it == doc.end() ? "" : trimmed(text_form(*it));
}

// Keeps an unset critical_below from turning into text: without this, false would be stored as
// "false" and 0 as "0".
bool false_like(const Json& value) {
  return value.is_null() || (value.is_boolean() && !value.get<bool>()) ||
         (value.is_number() && value == 0) || (value.is_string() && value.get<std::string>().empty()) ||
         ((value.is_array() || value.is_object()) && value.empty());
}

}  // namespace

FeedReading read_feed_bytes(std::string_view body) {
  const FeedReading not_a_feed{std::nullopt, FeedMiss::NotAFeed};
  // A byte-order mark is no part of the format (the JSON reader would skip it).
  if (body.substr(0, 3) == "\xEF\xBB\xBF") return not_a_feed;
  if (!orvane::utf8_valid(body)) return not_a_feed;
  Json doc;
  try {
    doc = Json::parse(body, [](int depth, Json::parse_event_t, Json&) {
      // The top-level value has depth 0, so a number inside eight nested containers passes and one
      // inside nine is refused.
      if (depth > MAX_DEPTH) throw TooDeep{};
      return true;
    });
  } catch (const TooDeep&) {
    return not_a_feed;
  } catch (const Json::exception&) {
    return not_a_feed;
  }
  if (!doc.is_object()) throw FeedError("The update feed isn't a JSON object.");
  FeedDocument entry{.version = member(doc, "version"),
                     .notes = member(doc, "notes"),
                     .dmg_url = member(doc, "dmg_url"),
                     .published_at = member(doc, "published_at"),
                     .assets = {},
                     .mac_zip_url = member(doc, "mac_zip_url"),
                     .mac_zip_sha256 = member(doc, "mac_zip_sha256"),
                     .critical_below = {}};
  // Both were trimmed by member(), so a version of "  " counts as missing.
  if (entry.version.empty() || entry.dmg_url.empty()) return {std::nullopt, FeedMiss::NoEntry};
  // Addresses are kept untrimmed and in document order; a null one is stored as "", and an
  // `assets` that is no object leaves the list empty.
  if (const auto it = doc.find("assets"); it != doc.end() && it->is_object())
    for (const auto& [platform, address] : it->items()) entry.assets.emplace_back(platform, text_form(address));
  if (const auto it = doc.find("critical_below"); it != doc.end() && !false_like(*it))
    entry.critical_below = trimmed(text_form(*it));
  return {std::move(entry), FeedMiss::NoEntry};
}

std::optional<FeedDocument> read_feed_document(std::string_view body) { return read_feed_bytes(body).document; }

}  // namespace updates
