// Taking in one downloaded (or unchanged) calendar for an import: the stored text and
// download state, the changes followed into linked tasks, and the import's items view.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/feeds/feeds_records.h"
#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

struct RefreshOutcome {
  Json view;  // the items view with `updated` and `moved`
  int updated = 0;
  int changed_links = 0;
};

// The caller empties the undo stacks after its commit when anything changed.
Result<RefreshOutcome> feeds_sync_feed(Library& lib, const FeedRow& feed, const std::string& text, const Json& args,
                                       const AwareTime& now);
std::vector<std::string_view> feeds_sync_events(int updated, int changed_links);
// The items view of an import from its cached calendar, without writing anything.
Result<Json> feeds_items_view(Library& lib, const FeedRow& feed, const Json& args, const AwareTime& now);
// The same view in brief, as text (feeds_reconcile_brief_text).
Result<std::string> feeds_items_brief_text(Library& lib, const FeedRow& feed, const Json& args, const AwareTime& now);
// The `feeds.sync` command with its own transaction.
Result<Reply> feeds_cmd_sync(Library& lib, const Json& args);

}  // namespace orvane
