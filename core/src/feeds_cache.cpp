/*
 * Clears cached meta rows of feeds that are missing or marked deleted.
 */
#include "feeds_cache.h"

namespace orvane {

Result<int> feeds_prune_orphan_cache(Connection& conn) {
  // The id is everything after the first colon: 'feed_ics:ab' gives 'ab'.
  return conn.run(
      "DELETE FROM meta WHERE (key GLOB 'feed_fetch:*' OR key GLOB 'feed_ics:*')\n"
      "         AND substr(key, instr(key, ':') + 1) NOT IN (SELECT id FROM feeds WHERE deleted_at IS NULL)");
}

}  // namespace orvane
