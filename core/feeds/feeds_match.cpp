/*
 * Finds the import whose item keys overlap a new calendar's by at least half on both sides, taking
 * the first that qualifies in the order given.
 */
#include "core/feeds/feeds_match.h"

#include "core/feeds/feed_parse.h"

namespace orvane {

Result<std::optional<FeedRow>> feeds_match_existing_calendar(Library& lib, const std::vector<FeedRow>& imports,
                                                             std::string_view source,
                                                             const std::unordered_set<std::string>& new_keys,
                                                             const AwareTime& now, const CalendarZone& zone) {
  if (new_keys.empty()) return std::optional<FeedRow>();
  for (const FeedRow& candidate : imports) {
    if (candidate.source != source) continue;
    ORV_ASSIGN(Statement st,
               lib.conn.prepare("SELECT item_key FROM feed_links WHERE feed_id = ? AND deleted_at IS NULL"));
    ORV_TRY(st.bind(1, sql_text(candidate.id)));
    ORV_ASSIGN(std::vector<std::string> keys, feeds_collect_rows(st));
    // Keys from feed_links are joined with those of the loaded items, so an import without a
    // parsed calendar can still match through its rows. The set counts a key once.
    std::unordered_set<std::string> gathered(keys.begin(), keys.end());
    ORV_ASSIGN(LoadedItems loaded, feeds_load_items(lib, candidate.id, now, zone));
    if (loaded.parsed)
      for (const FeedItem& item : loaded.parsed->items) gathered.emplace(item.key);
    std::size_t common = 0;
    for (const std::string& key : gathered) common += new_keys.count(key);
    // With 4 new and 6 gathered keys, 3 in common pass, since 6 reaches both sizes; a seventh
    // gathered key would fail the last test.
    if (common >= 1 && 2 * common >= new_keys.size() && 2 * common >= gathered.size())
      return std::optional<FeedRow>(candidate);
  }
  return std::optional<FeedRow>();
}

}  // namespace orvane
