/*
 * Works out how many calendar imports may be active and which ones are held back. The limit comes
 * from the arguments or the stored setting; the rows are then ranked and those past the limit form
 * the held set. That set is worked out afresh on each call, so it follows changes to the limit,
 * the order or the server state.
 */
#include "core/feeds/feed_limits.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/base/json_values.h"
#include "core/store/meta.h"
#include "core/base/text_limits.h"

namespace orvane {

namespace {

constexpr std::int64_t kDefaultFeedMax = 2;

}  // namespace

Result<std::int64_t> limits_feed_max(Connection& conn, const Json* args) {
  if (args && args->is_object()) {
    auto it = args->find("max_feeds");
    if (it != args->end()) {
      // A negative number counts as 0, so -3 holds back every import. An unsigned one too big for
      // 64 signed bits, a fraction or a string is passed over, and the stored limit decides.
      if (it->is_number_integer() && !it->is_number_unsigned())
        return std::max<std::int64_t>(0, it->get<std::int64_t>());
      if (it->is_number_unsigned() &&
          it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return it->get<std::int64_t>();
    }
  }
  ORV_ASSIGN(auto stored, meta_get(conn, "feed_max"));
  if (!stored) return kDefaultFeedMax;
  // Trimmed, an optional sign and digits fitting 64 bits: the shared lenient integer rule.
  auto v = json_int_lenient(Json(*stored));
  if (!v) return kDefaultFeedMax;
  return std::max<std::int64_t>(0, *v);
}

Result<HeldIds> limits_held_back(Connection& conn, std::int64_t limit) {
  ORV_ASSIGN(std::vector<FeedRow> rows, feeds_list_rows(conn));
  if (limit < 0) limit = 0;
  HeldIds held;
  if (static_cast<std::int64_t>(rows.size()) <= limit) return held;
  // Live ones on the server come first, then the lower sort_order, then the id, which makes the
  // order total. With a limit of 1, a live import at sort_order 5 stays active and one at
  // sort_order 1 that isn't live is held.
  std::sort(rows.begin(), rows.end(), [](const FeedRow& a, const FeedRow& b) {
    bool la = a.server_state && *a.server_state == "live";
    bool lb = b.server_state && *b.server_state == "live";
    if (la != lb) return la;
    if (a.sort_order != b.sort_order) return a.sort_order < b.sort_order;
    return a.id < b.id;
  });
  for (std::size_t i = static_cast<std::size_t>(limit); i < rows.size(); ++i) held.insert(rows[i].id);
  return held;
}

Status limits_feed_is_held_back(Connection& conn, std::string_view feed_id) {
  // No arguments are passed, so a `max_feeds` given to the calling command has no say here.
  ORV_ASSIGN(std::int64_t limit, limits_feed_max(conn, nullptr));
  ORV_ASSIGN(HeldIds held, limits_held_back(conn, limit));
  if (held.count(std::string(feed_id))) return core_error_value(feeds_held_reason(limit));
  return {};
}

bool limits_at_most_64_chars(std::string_view text) { return utf8_char_count(text) <= 64; }

Result<Json> feeds_feed_entry(Connection& conn, const FeedRow& row) {
  ORV_ASSIGN(std::int64_t limit, limits_feed_max(conn, nullptr));
  ORV_ASSIGN(HeldIds held, limits_held_back(conn, limit));
  return feeds_feed_json(conn, row, held, limit);
}

}  // namespace orvane
